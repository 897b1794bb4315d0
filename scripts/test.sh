#!/usr/bin/env bash
# Sets up the machine, builds every build and runs every test: the native
# tests, the same under the sanitizers, and the Windows tests under Wine in
# a virtual display. Exits non-zero when anything fails.
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/bootstrap.sh || exit 1
scripts/build.sh native native-asan win32 || exit 1
status=0
ctest --preset native -j "$(nproc)" || status=1
ctest --preset native-asan -j "$(nproc)" || status=1
scripts/wine-prefix || exit 1
# One persistent wineserver for the whole run saves its start per test.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  export WINEPREFIX=$PWD/build/wineprefix WINEDEBUG=-all
  wineserver -p 30
  ctest --preset win32 -j 2
  rc=$?
  wineserver -k 2>/dev/null
  exit $rc' || status=1
exit $status
