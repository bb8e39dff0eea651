#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, and nothing that is
# already there. Safe to run again.
set -euo pipefail

packages=(
  # toolchain
  g++ g++-multilib clang libclang-rt-14-dev cmake ninja-build pkg-config
  # the formatting check
  clang-format
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the workstation (Qt 6 Widgets and Charts; Charts needs the OpenGL module)
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev libxkbcommon-dev
  # the result archive: Qt SQL drivers, and a PostgreSQL server for the
  # tests that start a throw-away cluster
  libqt6sql6-sqlite libqt6sql6-psql postgresql
  # Qt's own dialogs (file, print, message) in Russian
  qt6-translations-l10n
  # a display for the workstation where there is none, screenshots, fonts
  xvfb xauth fonts-dejavu-core
  # talking to pseudo-terminals from scripts
  socat
  # the protocol: a headless office and its C++ SDK (arm_calc)
  libreoffice-calc-nogui libreoffice-dev
  # the Debian package (cpack): dpkg-shlibdeps works out its library
  # dependencies; the package test installs it with apt-get, which finds
  # every dependency above already there
  dpkg-dev
  # the protocol's pages as pictures (pdftoppm), for looking at them
  poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
