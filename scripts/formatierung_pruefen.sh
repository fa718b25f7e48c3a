#!/usr/bin/env bash
# Checks that every C++ file of the repository is formatted as .clang-format says (clang-format -i
# FILE fixes one), that the page's script, the shell's page object, the page tests and the
# benchmarks pass ESLint's rules (eslint.config.mjs), and that they and the page's style sheets are
# formatted as Prettier says (node_modules/.bin/prettier --write FILE fixes one). Names the files
# that are not.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/einrichten.sh
git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --dry-run --Werror
node_modules/.bin/eslint --max-warnings 0 ui app/seitenobjekt tests/ui scripts eslint.config.mjs
node_modules/.bin/prettier --check "ui/**/*.{js,css}" "app/seitenobjekt/**/*.js" "tests/ui/**/*.mjs" \
  "scripts/**/*.mjs" eslint.config.mjs
