# shellcheck shell=bash
# salvadoc_virtual_display <command> [<argument>...]
# Runs a command in a virtual display of its own (Xvfb): 1280x1024 in
# 24-bit colour, the screen the window tests and the captures are made on.
salvadoc_virtual_display() {
  xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
}
