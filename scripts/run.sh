#!/usr/bin/env bash
# Installs what is missing, builds Tarvo in Release (in build-release/) and opens it in a window.
#   scripts/run.sh [tarvo options]      e.g. scripts/run.sh --help
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVO_BENCH=OFF >/dev/null
cmake --build build-release -j "${TARVO_JOBS:-$(nproc 2>/dev/null || echo 2)}" --target tarvo
exec build-release/app/tarvo "$@"
