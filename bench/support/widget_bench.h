#pragma once
// The application a window benchmark runs in: headless (offscreen) unless QT_QPA_PLATFORM says
// otherwise, with the trainer's fonts (its interface font too when KEYVORA_PROGRAM_DIR names a
// built program folder), so that text is laid out and drawn as in the trainer.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "ui/common/fonts.h"

class BenchApplication {
public:
    // The platform must be chosen before the application is made.
    BenchApplication(int& argc, char** argv) : app_((offscreenUnlessChosen(), argc), argv)
    {
        const QString programDir = qEnvironmentVariable("KEYVORA_PROGRAM_DIR");
        InstallFontSubstitutions(programDir.isEmpty() ? QString() : programDir + QStringLiteral("/image"));
        benchmark::Initialize(&argc, argv);
    }

private:
    static void offscreenUnlessChosen()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app_;
};

// main() of a window benchmark that needs nothing set up beyond the application.
#define KEYVORA_WIDGET_BENCHMARK_MAIN()                  \
    int main(int argc, char** argv)                      \
    {                                                    \
        BenchApplication app(argc, argv);                \
        benchmark::RunSpecifiedBenchmarks();             \
        benchmark::Shutdown();                           \
        return 0;                                        \
    }
