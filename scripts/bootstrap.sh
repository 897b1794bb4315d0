#!/usr/bin/env bash
# Installs, from Debian packages, everything the builds and the tests need.
# Quick when all is there already; uses sudo only when not root.
set -e
packages=(cmake g++ make g++-mingw-w64-i686 wine wine32:i386 xvfb xauth
          googletest python3-olefile fonts-liberation fonts-dejavu-core strace
          fp-utils libchm-bin   # chmcmd builds help.chm; libchm-bin reads it back in a test
          help2man dpkg-dev man-db   # the Debian package of salvadoc-repair and its man page
          nsis                       # makensis builds the setup program
          clang libclang-rt-14-dev)  # the fuzz build: libFuzzer and the sanitizers' runtimes
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "Installing: ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
