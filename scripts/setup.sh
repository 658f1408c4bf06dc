#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config python3
  # the formatting check of CI
  clang-format
  libcurl4-openssl-dev libxerces-c-dev libsqlite3-dev libssl-dev
  libtorrent-rasterbar-dev libwxgtk3.2-dev libwxgtk-webview3.2-dev
  # the web view's own settings (scripts and plug-ins off for the program's pages)
  libwebkit2gtk-4.0-dev
  libgtest-dev libgmock-dev libcpp-httplib-dev libmpdclient-dev mpd
  zlib1g-dev libx11-dev
  # the tray tests: a tray host on the virtual display, a window manager that minimises as a title
  # bar does, and clicks through the X test extension
  trayer openbox libxtst-dev
  xvfb xauth openssl ca-certificates
  # reference programs the benchmarks time against
  curl newsboat
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
