#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless; then the same tests again
# in a build with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), and a short
# run of every fuzz target (build-fuzz/, see fuzz/run.sh). Any failure or report fails it.
# The server tests share one throwaway PostgreSQL 15 server (scripts/test_server.sh).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
# One throwaway PostgreSQL server for every server test of both builds, stopped however the
# run ends.
source scripts/test_server.sh
trap stop_test_server EXIT
start_test_server
ctest --test-dir build --output-on-failure -j2

# The sanitizer build: memory faults, leaks and undefined behaviour anywhere in the program's
# own code end the test that met them. Its program folder lies inside it, apart from the
# trainer's. No benchmarks and no fuzzers in it.
if [ ! -f build-asan/build.ninja ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEYVORA_SANITIZE=ON \
        -DKEYVORA_PROGRAM_DIR="$PWD/build-asan/program"
fi
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
# The PDF module's drawing libraries keep caches for the life of the process (tests/lsan.supp).
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure -j2

bash fuzz/run.sh --short
