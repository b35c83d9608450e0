#!/usr/bin/env bash
# Installs what is missing, builds Tarvo in Release (in build/, the folder
# scripts/test.sh also uses, so running both builds once) and opens it in a window.
#   scripts/run.sh [tarvo options]      e.g. scripts/run.sh --help
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
source scripts/release-config.sh
cmake -S . -B "$release_dir" -G Ninja "${release_args[@]}" >/dev/null
cmake --build "$release_dir" -j "${TARVO_JOBS:-$(nproc 2>/dev/null || echo 2)}" --target tarvo
exec "$release_dir/app/tarvo" "$@"
