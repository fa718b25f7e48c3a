#!/usr/bin/env bash
# Checks that every C++ file of the repository is formatted as .clang-format says; names the
# files that are not (clang-format -i fixes them).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/einrichten.sh
git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --dry-run --Werror
