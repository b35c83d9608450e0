#!/usr/bin/env bash
# Installs what is missing, builds Tarvo and runs every test headless.
#   scripts/test.sh                 Release build in build/ (the same folder scripts/run.sh uses)
#   TARVO_SANITIZE=1 scripts/test.sh   AddressSanitizer + UBSan build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

source scripts/release-config.sh
jobs=$(nproc 2>/dev/null || echo 2)
if [ "${TARVO_SANITIZE:-0}" = "1" ]; then
  dir=build-asan
  # Line tables only: a quicker build, and the sanitizers' stacks keep their files and lines.
  extra=(-DTARVO_WERROR=ON -DTARVO_SANITIZE=ON -DTARVO_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1")
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
  dir=$release_dir
  extra=("${release_args[@]}")
fi

cmake -S . -B "$dir" -G Ninja "${extra[@]}"
cmake --build "$dir" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
