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

gescheitert="$ordner/Testing/Temporary/LastTestsFailed.log"
status=0
zweiter_lauf=()

# Runs the tests CTest selects with the arguments after the first. A failed test whose name
# matches the first gets a second run on its own: the page's and the window's tests, whose media
# pipelines under Xvfb now and then stall for good. A core or program test gets one run.
pruefen() {
  local zweimal=$1
  shift
  rm -f "$gescheitert"
  if ctest --test-dir "$ordner" --output-on-failure "$@"; then return; fi
  if [ ! -s "$gescheitert" ]; then
    status=1 # CTest itself failed
    return
  fi
  local namen name muster
  mapfile -t namen < <(sed 's/^[0-9]*://' "$gescheitert")
  for name in "${namen[@]}"; do
    if [[ ! $name =~ $zweimal ]]; then
      status=1
      continue
    fi
    muster=$(printf '%s' "$name" | sed 's/[][\.*^$()+?{}|]/\\&/g')
    if ctest --test-dir "$ordner" --output-on-failure -R "^${muster}\$"; then
      zweiter_lauf+=("$name")
    else
      status=1
    fi
  done
}

# The real window's tests after the rest, on a machine no longer busy with them.
pruefen '^seite\.' -j "$(nproc)" -LE fenster "$@"
pruefen '.' -L fenster "$@"

if [ "${#zweiter_lauf[@]}" -gt 0 ]; then
  echo
  echo "Passed only on their second run:"
  printf '  %s\n' "${zweiter_lauf[@]}"
fi
if [ "$status" -ne 0 ]; then
  echo
  echo "Some tests failed."
fi
exit "$status"
