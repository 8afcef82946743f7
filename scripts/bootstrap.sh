#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Telvora need, where a
# machine lacks them: as root directly, otherwise through sudo; without either it names the
# packages to install and fails.
#
#   bootstrap.sh        everything: the build, the tests, the benchmarks, the package
#   bootstrap.sh run    only what building and running the program need (scripts/start.sh)
#   bootstrap.sh package  that and what making the Debian package needs (scripts/package.sh)
set -euo pipefail

# libicu-dev: ICU's headers, and the libicu the import loads to romanise names.
run_packages=(cmake g++ make libncurses-dev libcups2-dev libicu-dev)
# cpack's Debian package: dpkg-shlibdeps for its dependencies, file to find the programs.
package_packages=("${run_packages[@]}" dpkg-dev file)

packages=(
  cmake g++ make            # the build
  libncurses-dev            # the terminfo library (libtinfo) and its headers
  libcups2-dev cups-client  # libcups, the printer stream, and lpstat for the tests
  libicu-dev                # ICU: names in other scripts romanised by the import
  cups                      # a private print scheduler for the printing tests
  cups-filters              # a queue with a driver (Generic PDF Printer) for them
  python3-fonttools         # reads back the text of that queue's PDF
  libgtest-dev              # unit tests
  libbenchmark-dev          # benchmarks (optional for the build)
  tmux python3              # end-to-end tests in a real terminal
  python3-vobject           # reads the exported vCards back
  khard abook               # other address books: read our vCards, write vCards we import
  radicale vdirsyncer       # a private CardDAV server and the sync engine for the sync tests
  python3-pyte              # a terminal emulator: counts what the screen writer sends
  xvfb xdotool imagemagick x11-utils fonts-dejavu  # real terminal emulators under a private
  xterm rxvt-unicode stterm pterm                  # X server: keys, screenshots, their font
  dpkg-dev file lintian     # the Debian package (dpkg-shlibdeps) and its test
)
fuzzing=0
if [ "${1:-}" = run ]; then
  packages=("${run_packages[@]}")
elif [ "${1:-}" = package ]; then
  packages=("${package_packages[@]}")
elif [ "${TELVORA_WITH_CLANG:-0}" = 1 ] || [ "${CI:-}" = true ]; then
  fuzzing=1
  packages+=(clang)  # the fuzz targets (libFuzzer)
fi

# Installs those of the given packages that are missing.
install_missing() {
  local missing=() package status
  for package in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "bootstrap: installing ${missing[*]}" >&2
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo apt-get update -qq
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "bootstrap: please install these Debian packages first:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
}

install_missing "${packages[@]}"
if [ $fuzzing = 1 ]; then
  # libFuzzer's runtime comes in the package of the clang version that is installed.
  clang_major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
  install_missing "libclang-rt-${clang_major}-dev"
fi
