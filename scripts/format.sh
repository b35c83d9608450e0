#!/usr/bin/env bash
# Formats every C++ file git tracks with the project's .clang-format (Debian's clang-format).
#   scripts/format.sh          rewrites the files in place
#   scripts/format.sh --check  changes nothing; fails and names the files that are not formatted
# The generated coefficient tables keep their own column layout.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v -x -e astronomy/MeeusLunarTables.h -e astronomy/SeasonTables.h)
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
