#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Telvora need, where a
# machine lacks them: as root directly, otherwise through sudo; without either it names the
# packages to install and fails.
set -euo pipefail

packages=(
  cmake g++ make            # the build
  libncurses-dev            # ncursesw, the terminal
  libcups2-dev cups-client  # libcups, the printer stream, and lpstat for the tests
  cups                      # a private print scheduler for the printing test
  libgtest-dev              # unit tests
  libbenchmark-dev          # benchmarks
  tmux python3              # end-to-end tests in a real terminal
)
if [ "${TELVORA_WITH_CLANG:-0}" = 1 ] || [ "${CI:-}" = true ]; then
  packages+=(clang libclang-rt-14-dev)  # the fuzz targets (libFuzzer)
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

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
