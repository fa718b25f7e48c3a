#!/usr/bin/env bash
# Builds the core and the program under ThreadSanitizer and runs the core's and the program's
# tests (kern_tests, app_tests; the window tests need an instrumented GTK and stay out).
# Every process of the run, the test host's included, writes its reports into one folder; any
# report fails the check, also one from a child whose test passed.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/einrichten.sh
ordner=build/pruefen-faeden
cmake -S . -B "$ordner" -G Ninja -DZARVIK_THREAD_SANITIZER=ON -DZARVIK_WARNUNGEN_ALS_FEHLER=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$ordner" --target kern_tests app_tests zarvik zarvik-pruefstand
berichte="$PWD/$ordner/tsan-berichte"
rm -rf "$berichte"
mkdir -p "$berichte"
export TSAN_OPTIONS="${TSAN_OPTIONS:-suppressions=$PWD/tests/tsan.supp:second_deadlock_stack=1:log_path=$berichte/bericht}"
status=0
ctest --test-dir "$ordner" --output-on-failure -L '^(kern|app)$' -j "$(nproc)" "$@" || status=$?
if [ -n "$(ls -A "$berichte")" ]; then
  echo "ThreadSanitizer reports:"
  cat "$berichte"/*
  status=1
fi
exit "$status"
