#!/usr/bin/env bash
# Sets up the machine, builds every build and the release and runs every
# test: the native tests, the same under the sanitizers, the fuzz targets,
# and the Windows tests under Wine in a virtual display. Exits non-zero when
# anything fails.
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/wine-env.sh
source scripts/lib/virtual-display.sh
scripts/bootstrap.sh || exit 1
scripts/build.sh native native-asan win32 || exit 1
status=0
# The release from the same builds: every artefact in build/release/.
scripts/release.sh || status=1
ctest --preset native -j "$(nproc)" || status=1
ctest --preset native-asan -j "$(nproc)" || status=1
# The fuzz targets, about 20 s each, from their seed corpus.
{ scripts/build.sh fuzz && scripts/fuzz.sh; } || status=1
scripts/wine-prefix || exit 1
# One wineserver for the whole run saves its start per test. Wine's own
# services (services.exe, winedevice.exe, ...) start with the first program
# of a session and live as long as the server; started by a test, they
# would keep that test's output pipe open and CTest would wait for it until
# the test's time-out. So they are started first, writing nowhere.
salvadoc_virtual_display bash -c '
  wineserver -p
  wine cmd /c exit >/dev/null 2>&1 </dev/null
  ctest --preset win32 -j 2
  rc=$?
  wineserver -k 2>/dev/null
  exit $rc' || status=1
exit $status
