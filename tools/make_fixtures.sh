#!/usr/bin/env bash
# Makes the real-document fixtures in tests/fixtures/ with LibreOffice:
# a one-page letter, a long report with a table, and two documents with
# large noisy pictures whose FAT spans many sectors. Then derives
# samples/damaged.doc, a copy of the letter with a damaged header.
#
#   tools/make_fixtures.sh
#
# The word processor stamps times into the documents, so every run gives
# new bytes; the committed files are the reference, rerun only on purpose.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$here/..
fixtures=$root/tests/fixtures

work=$(mktemp -d "${TMPDIR:-/tmp}/salvadoc-fixtures.XXXXXX")
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 "$here/make_fixture_html.py" "$work"
# A private profile, so a running office or the user's settings play no part.
soffice -env:UserInstallation="file://$work/profile" --headless \
  --convert-to 'doc:MS Word 97' --outdir "$work/out" \
  "$work/letter.html" "$work/report.html" "$work/picture.html" "$work/gallery.html" >/dev/null 2>&1

mkdir -p "$fixtures" "$root/samples"
for name in letter report picture gallery; do
  if [ ! -s "$work/out/$name.doc" ]; then
    echo "make_fixtures: soffice made no $name.doc" >&2
    exit 1
  fi
  cp "$work/out/$name.doc" "$fixtures/$name.doc"
done
/usr/bin/python3 "$here/damage_sample.py" "$fixtures/letter.doc" "$root/samples/damaged.doc"
ls -l "$fixtures"/*.doc "$root/samples/damaged.doc"
