#!/usr/bin/env bash
# Runs every benchmark and prints its figures: the Google Benchmark programs (headless),
# then start-up as a whole process against an empty Qt window (and TIPP10 when it is
# installed) on a private Xvfb display. Build first (./test.sh or ./run.sh does).
#   bench/run.sh            all of it
#   bench/run.sh startup    start-up only
#   bench/run.sh drills     the in-process benchmarks only
#   bench/run.sh server     the class server against the practice file (a throwaway server)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
ROUNDS=${ROUNDS:-15}
what=${1:-all}
export KEYVORA_PROGRAM_DIR="$PWD/program"

if [ "$what" = all ] || [ "$what" = drills ]; then
  for b in "$BUILD"/bench/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy "$b" --benchmark_min_time=0.3 2>&1 | grep -v '^\*\*\*'
  done
fi

if [ "$what" = all ] || [ "$what" = startup ]; then
  command -v Xvfb >/dev/null || { echo "start-up needs Xvfb (apt-get install xvfb)"; exit 1; }
  [ -f program/db/StCkDb.vqd ] || "$BUILD"/tools/keyvora-make-db program
  display=:$((90 + RANDOM % 9))
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null' EXIT
  sleep 1
  peers=()
  [ -x /usr/bin/tipp10 ] && peers+=("tipp10=/usr/bin/tipp10")
  echo "== start-up: $ROUNDS interleaved rounds, medians (launch -> first window mapped / painted; peak RSS after 3 s idle)"
  DISPLAY=$display SDL_AUDIODRIVER=dummy "$BUILD"/bench/keyvora-startup-bench --rounds "$ROUNDS" \
    keyvora="$PWD/program/keyvora" empty-window="$PWD/$BUILD/bench/keyvora-empty-window" "${peers[@]}" 2>&1 |
    grep -v XDG_RUNTIME_DIR
fi

if [ "$what" = all ] || [ "$what" = server ]; then
  source scripts/test_server.sh
  trap 'stop_test_server; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null' EXIT
  start_test_server
  echo "== class server against the practice file"
  QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy "$BUILD"/bench/keyvora-server-bench
  stop_test_server
fi
