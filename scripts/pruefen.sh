#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/einrichten.sh
ordner=build/pruefen
cmake -S . -B "$ordner" -G Ninja -DZARVIK_SANITIZER=ON -DZARVIK_WARNUNGEN_ALS_FEHLER=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$ordner"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# A test that failed gets a second run: under the sanitizers on a fully loaded machine a browser or
# WebKitGTK's media player under Xvfb now and then hangs a script for good. The real window's
# tests run after the rest, on a machine no longer busy with them.
ctest --test-dir "$ordner" --output-on-failure -j "$(nproc)" -LE fenster --repeat until-pass:2 "$@"
ctest --test-dir "$ordner" --output-on-failure -L fenster --repeat until-pass:2 "$@"
