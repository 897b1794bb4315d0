#!/usr/bin/env bash
# Sets up the machine, builds the Windows program, gives it its settings
# key with first values when it has none, and opens Salvadoc under
# Wine. Without a display it starts a virtual one, waits for the window,
# saves a capture of it to build/start-capture.bmp, says so and closes the
# program again.
set -eu
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/wine-env.sh
source scripts/lib/virtual-display.sh
top=$PWD
exe=$top/build/win32/app/Salvadoc.exe
capture_tool=$top/build/win32/tools/capture/salvadoc_capture.exe
capture=$top/build/start-capture.bmp
# Help opens help.chm in the current folder; the program starts where the
# build puts the help file, as the installed program's shortcut starts it
# beside its own.
help_folder=$top/build/win32/help

# Inside the virtual display: start, capture, close.
if [ "${1:-}" = "--capture" ]; then
  # The window's title, as the build names the release (res/Product.h.in).
  title=$(sed -n 's/^#define SALVADOC_TITLE "\(.*\)"$/\1/p' "$top/build/win32/product/Product.h")
  # Closing asks the shell to open the maker's web page; with nobody to
  # read it, Wine's browser launcher stays off in this run.
  export WINEDLLOVERRIDES="mscoree,mshtml,winebrowser.exe="
  rm -f "$capture"
  log=$top/build/start-capture.log
  (cd "$help_folder" && exec "$top/scripts/wine-run" "$exe") >"$log" 2>&1 &
  pid=$!
  status=0
  # Wine's drive Z: is the Unix root. Wine's own chatter (and that of its
  # desktop process when the virtual display goes) stays in the log.
  scripts/wine-run "$capture_tool" "$title" "Z:${capture//\//\\}" \
    --wait 60 --settle 3000 --close 2>>"$log" || status=$?
  [ $status -eq 0 ] || cat "$log" >&2
  # Give the program a moment to close as a user closes it, then make sure.
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exit $status
fi

scripts/bootstrap.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j 2 --target Salvadoc salvadoc_help salvadoc_capture
scripts/wine-prefix
scripts/first-settings
# Wine's processes of that step end before the window's session starts, so
# that it begins with the display it is given.
wineserver -w || true

if [ -n "${DISPLAY:-}" ]; then
  echo "Opening Salvadoc under Wine on display $DISPLAY (close its window to end)."
  cd "$help_folder"
  exec "$top/scripts/wine-run" "$exe"
fi

echo "There is no display (DISPLAY is not set): starting a virtual one to open Salvadoc in."
if salvadoc_virtual_display "$0" --capture && [ -s "$capture" ]; then
  echo "Salvadoc started; a capture of its window is saved in ${capture#$top/}."
  echo "With a display (an X session, or ssh -X) scripts/start.sh opens the window itself."
else
  echo "Salvadoc did not show its window in the virtual display; no capture was saved." >&2
  exit 1
fi
