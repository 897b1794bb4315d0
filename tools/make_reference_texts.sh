#!/usr/bin/env bash
# Makes the reference texts in tests/fixtures/texts/: what a reference word
# processor (LibreOffice Writer, headless) reads as the text of each sound
# document the text reader is measured on, saved as UTF-8 plain text.
# The test run never needs the word processor: the texts are committed.
#
#   tools/make_reference_texts.sh
#
# The documents: tests/fixtures/*.doc (made by tools/make_fixtures.sh) and
# tests/fixtures/intact/*.doc (public projects' test data). Each text is
# named after its document, with .txt for .doc.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$here/..
texts=$root/tests/fixtures/texts

work=$(mktemp -d "${TMPDIR:-/tmp}/salvadoc-texts.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$texts"
for doc in "$root"/tests/fixtures/*.doc "$root"/tests/fixtures/intact/*.doc; do
  name=$(basename "$doc" .doc)
  # A private profile, so a running office or the user's settings play no part.
  soffice -env:UserInstallation="file://$work/profile" --headless \
    --convert-to 'txt:Text (encoded):UTF8' --outdir "$work/out" "$doc" >/dev/null 2>&1 || true
  if [ -f "$work/out/$name.txt" ]; then
    mv "$work/out/$name.txt" "$texts/$name.txt"
  else
    echo "make_reference_texts: no text for $doc" >&2
  fi
done
