#!/usr/bin/env bash
# scripts/first-settings, the start command's step that gives Salvadoc its
# settings key: made with the first values when it is missing, left exactly
# as it is when it exists. Runs on a key of its own in the project's Wine
# prefix, never on the program's.
set -u
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$top/scripts/lib/wine-env.sh"
export SALVADOC_WINEPREFIX=$WINEPREFIX
key="Software\\Kelvaro\\Salvadoc tests\\first-settings-$$"
export SALVADOC_SETTINGS_KEY=$key

cleanup() { wine reg delete "HKCU\\$key" /f >/dev/null 2>&1; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# The text of a REG_SZ value of the key, or nothing.
value() {
  wine reg query "HKCU\\$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_SZ *//p"
}

# Missing: made, with the user's Documents folder and "_repaired".
"$top/scripts/first-settings" >/dev/null || fail "first-settings failed on a missing key"
folder=$(value SaveFolder)
documents=$(wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' /v Personal \
            | tr -d '\r' | sed -n 's/^ *Personal *REG_SZ *//p')
[ -n "$documents" ] || fail "the prefix has no Documents folder to compare with"
[ "$folder" = "$documents\\" ] || fail "SaveFolder is '$folder', not the Documents folder '$documents\\'"
[ -d "$(winepath -u "$folder" 2>/dev/null)" ] || fail "SaveFolder '$folder' is not an existing folder"
[ "$(value Suffix)" = "_repaired" ] || fail "Suffix is '$(value Suffix)'"

# Existing: kept as the user left it, even with a value missing.
wine reg add "HKCU\\$key" /v Suffix /t REG_SZ /d "_mine" /f >/dev/null 2>&1
wine reg delete "HKCU\\$key" /v SaveFolder /f >/dev/null 2>&1
"$top/scripts/first-settings" >/dev/null || fail "first-settings failed on an existing key"
[ "$(value Suffix)" = "_mine" ] || fail "an existing Suffix was changed to '$(value Suffix)'"
[ -z "$(value SaveFolder)" ] || fail "a value was added to an existing key"
echo "first-settings: made a missing key with its first values, kept an existing one"
