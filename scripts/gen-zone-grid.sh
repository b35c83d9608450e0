#!/usr/bin/env bash
# Makes assets/zones/timezones.bin, the zone grid behind the time zone of a coordinate, from the
# boundaries of the npm package geo-tz (code MIT; the boundary data is timezone-boundary-builder's,
# from OpenStreetMap, under the ODbL). The package version and its checksum are pinned, so the same
# input always gives the same file. Needs npm and node; the program itself needs neither.
#
#   scripts/gen-zone-grid.sh [output file]
#   scripts/gen-zone-grid.sh --seal [grid file]
#
# --seal only brings a grid of the earlier format (no checksum) to the current one, offline; its
# content stays as it is (see gen-zone-grid.mjs).
set -euo pipefail

readonly PACKAGE="geo-tz@8.1.10"
readonly SHA256="5eedfd93a1541d87d1944c53cb0abbdd6d006f6156a8dbc421731d1c3137bf19"

here="$(cd "$(dirname "$0")" && pwd)"
if [[ "${1:-}" == "--seal" ]]; then
    exec node "$here/gen-zone-grid.mjs" --seal "${2:-$here/../assets/zones/timezones.bin}"
fi
out="${1:-$here/../assets/zones/timezones.bin}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "$PACKAGE" >/dev/null)
tarball="$(ls "$work"/*.tgz)"
echo "$SHA256  $tarball" | sha256sum --check --quiet -
tar -xzf "$tarball" -C "$work"
mkdir -p "$(dirname "$out")"
node "$here/gen-zone-grid.mjs" "$work/package" "$out"
