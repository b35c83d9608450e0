#!/usr/bin/env bash
# Installs every Debian package Tarvo needs to build, test and run. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-positioning-dev
  qt6-sensors-dev qt6-svg-dev qt6-image-formats-plugins
  libqt6svg6 libqt6sql6-sqlite
  libicu-dev libcctz-dev tzdata libc-bin libplist-dev libtimezonemap-data
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-lato fonts-roboto-unhinted
  libsqlite3-dev sqlite3
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
  libexiv2-dev libjpeg-dev
  dbus dbus-x11 xvfb xauth x11-utils imagemagick openbox wmctrl libxdamage-dev
  appstream desktop-file-utils
  valgrind at-spi2-core clang-format
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
