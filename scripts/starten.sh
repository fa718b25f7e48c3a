#!/usr/bin/env bash
# Builds the program and opens its window. Arguments are passed on (--lang en, --theme dark).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/einrichten.sh
ordner=build/programm
cmake -S . -B "$ordner" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARVIK_TESTS=OFF
cmake --build "$ordner"
exec "$ordner/app/zarvik" "$@"
