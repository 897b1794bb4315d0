# shellcheck shell=bash
# The project's Wine environment, sourced by every script that runs Wine:
# the private prefix (SALVADOC_WINEPREFIX when a test brings its own),
# Wine's debug output off, and no .NET or HTML engine to install. What the
# caller has set already is kept.
salvadoc_wine_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export WINEPREFIX=${SALVADOC_WINEPREFIX:-$salvadoc_wine_top/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
unset salvadoc_wine_top
