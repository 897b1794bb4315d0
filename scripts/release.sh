#!/usr/bin/env bash
# Builds the release into one folder, build/release/:
#   SalvadocSetup-<version>.exe              the setup program for Windows
#   Salvadoc.exe, help.chm, salvadoc-repair.exe
#                                            what it installs, for those who copy them by hand
#   salvadoc-repair_<version>_<arch>.deb     the command-line tool for Debian and Ubuntu
#   SHA256SUMS                               their checksums (sha256sum -c SHA256SUMS)
# The programs are those the setup packs: stripped of the debugging
# information the build keeps. The folder is made beside and put in place
# whole, so a failed run never leaves half a release.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/bootstrap.sh
scripts/build.sh native win32
cmake --build --preset native --target package

version=$(sed -n 's/^set(SALVADOC_RELEASE_VERSION \([0-9.]*\))$/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: no SALVADOC_RELEASE_VERSION in CMakeLists.txt" >&2; exit 1; }
deb=salvadoc-repair_${version}_$(dpkg --print-architecture).deb

artefacts=(
  "build/win32/setup/SalvadocSetup-$version.exe"
  build/win32/setup/pack/Salvadoc.exe
  build/win32/help/help.chm
  build/win32/setup/pack/salvadoc-repair.exe
  "build/native/$deb"
)
out=build/release
rm -rf "$out.new"
mkdir -p "$out.new"
for f in "${artefacts[@]}"; do
  [ -s "$f" ] || { echo "release: $f was not built" >&2; exit 1; }
  cp "$f" "$out.new/"
done
(cd "$out.new" && sha256sum -- * > SHA256SUMS && sha256sum --quiet -c SHA256SUMS)
rm -rf "$out"
mv "$out.new" "$out"

echo "Salvadoc $version, in $out:"
(cd "$out" && ls -l --time-style=+ -- * | awk '{ printf "  %-40s %10d bytes\n", $NF, $5 }')
