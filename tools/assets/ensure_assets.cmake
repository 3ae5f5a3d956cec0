# Runs the asset maker when a file it makes is missing from the program folder (a folder
# that was cleaned while the build directory, and so its stamp, stayed).
foreach(probe "sound/sound18.mid" "sound/chord.wav" "image/MouseMap2.jpg" "image/按钮/F1清空.jpg"
              "icons/hicolor/scalable/apps/keyvora.svg")
  if(NOT EXISTS "${PROGRAM_DIR}/${probe}")
    message(STATUS "Program folder lacks ${probe}: drawing pictures and composing sounds again")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen "${TOOL}" "${PROGRAM_DIR}"
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "keyvora-make-assets failed: ${result}")
    endif()
    break()
  endif()
endforeach()
