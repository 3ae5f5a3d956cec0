#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs them.
#
#   fuzz/run.sh                  every target for 10 minutes (FUZZ_SECONDS=n to change)
#   fuzz/run.sh --short          every target for a few seconds: what ./test.sh runs
#   fuzz/run.sh sheet_form ...   only the targets named (import_text, import_file,
#                                leading_number, block_items, sheet_form)
#   fuzz/run.sh --merge          folds what the runs found into the seeds in fuzz/corpus/,
#                                keeping only inputs that reach new code
#
# The seeds in fuzz/corpus/<target> are read, never written: what a run finds goes to
# build-fuzz/corpus/<target>, and an input that breaks a target to build-fuzz/crashes/
# (run the target on that file to see it again: build-fuzz/fuzz_<target> FILE).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

ALL_TARGETS=(import_text import_file leading_number block_items sheet_form)
mode=long
targets=()
for arg in "$@"; do
  case "$arg" in
    --short) mode=short ;;
    --merge) mode=merge ;;
    -*) echo "unknown option: $arg" >&2; exit 2 ;;
    *) targets+=("$arg") ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=("${ALL_TARGETS[@]}")

CXX_FOR_FUZZ=${CXX_FOR_FUZZ:-clang++-14}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
if [ ! -f build-fuzz/build.ninja ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER="$CXX_FOR_FUZZ" "${launcher[@]}" >/dev/null
fi
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}"

# Any report ends the run: a memory fault, undefined behaviour, a leak, a broken check.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

mkdir -p build-fuzz/crashes
failed=0
for t in "${targets[@]}"; do
  seeds=fuzz/corpus/$t
  found=build-fuzz/corpus/$t
  mkdir -p "$seeds" "$found"
  options=(-artifact_prefix=build-fuzz/crashes/"$t"- -print_final_stats=0 -rss_limit_mb=4096)
  # Words the inputs are made of, so that the fuzzer need not guess them byte by byte.
  case "$t" in
    import_*) options+=(-dict=fuzz/import.dict) ;;
    *) options+=(-dict=fuzz/number.dict) ;;
  esac
  case "$mode" in
    short)
      # Bounded both ways: a few seconds on a slow machine, a fixed number of inputs on a fast one.
      # A fixed seed makes the same inputs on every run, so a red test run names a fault that
      # comes again, not a lucky find; finding new faults is the long run's work.
      options+=(-max_total_time=5 -runs=300000 -seed=1)
      ;;
    long)
      options+=(-max_total_time="${FUZZ_SECONDS:-600}")
      ;;
    merge)
      echo "== $t: merging into $seeds"
      build-fuzz/fuzz_$t -merge=1 "${options[@]}" "$seeds" "$found" 2>&1 | tail -n 1
      continue
      ;;
  esac
  echo "== fuzz_$t ($mode)"
  log=build-fuzz/fuzz_$t.log
  if build-fuzz/fuzz_$t "${options[@]}" "$found" "$seeds" >"$log" 2>&1; then
    grep -E "^(Done|INFO: Seed|#[0-9]+ +DONE)" "$log" | tail -n 1 || true
  else
    failed=1
    echo "fuzz_$t found a fault; its report:" >&2
    tail -n 60 "$log" >&2
  fi
done
exit $failed
