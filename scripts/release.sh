#!/usr/bin/env bash
# Makes every download into build/downloads, with a SHA256SUMS file for all
# of them: the source tarball, the .deb and .rpm for x86-64, arm64 and
# armhf, the portable archives (static programs) for the same three, and the
# Windows .zip.
#
# The downloads are reproducible: every time stamp in them is the commit's
# (SOURCE_DATE_EPOCH), so that the same commit gives the same bytes in any
# clone, folder or hour, and anyone can build one again to compare it.
#
# What is released is the last commit, never the working tree: it is
# exported into build/release-tree/source and built there by the workflow
# presets, in build folders of its own, so that neither an uncommitted
# change nor a cache left by development can slip into a download. A tree
# with changes is built all the same, from its commit, and the script says
# so. The sums are written where the downloads are made and checked on
# their copies in build/downloads.
#
# Installs what it needs and is missing (Debian packages), as
# scripts/test.sh does, with apt-get, as root or through sudo; the ARM C
# libraries for this run only.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/install_missing.sh
install_missing git cmake ninja-build g++ gzip tar dpkg-dev rpm file mandoc g++-mingw-w64-x86-64 \
  g++-aarch64-linux-gnu g++-arm-linux-gnueabihf
arm_libraries_for_this_run

commit=$(git rev-parse --verify HEAD)
changes=$(git status --porcelain)
if [ -n "$changes" ]; then
  echo "release.sh: the working tree has changes that are not committed; they are left out:"
  echo "$changes" | sed 's/^/  /'
fi
echo "release.sh: releasing commit $commit"

SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH
version=$(git show "$commit:CMakeLists.txt" | sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' | head -1)

release=build/release-tree
rm -rf "$release"
mkdir -p "$release/source"
made=$release/source/build/packages
mkdir -p "$made"
# The source tarball, as git makes it of the commit: its files' times are
# the commit's, and gzip keeps no name or time of its own.
git archive --format=tar --prefix="gametools-$version/" "$commit" | gzip -9n \
  >"$made/gametools-$version.tar.gz"
tar -xzf "$made/gametools-$version.tar.gz" -C "$release/source" --strip-components=1
for workflow in package package-arm64 package-armhf portable portable-arm64 portable-armhf \
  windows-package; do
  echo "== $workflow"
  (cd "$release/source" && cmake --workflow --preset "$workflow") >"$release/$workflow.log" 2>&1 ||
    { tail -30 "$release/$workflow.log"; echo "release.sh: $workflow failed"; exit 1; }
done

# The sums over the downloads where they were made; then both copied, and
# the copies checked against them.
(cd "$made" && sha256sum -- "gametools-$version.tar.gz" *.deb *.rpm *-linux-*.tar.gz *.zip >SHA256SUMS)
downloads=$PWD/build/downloads
rm -rf "$downloads" && mkdir -p "$downloads"
# shellcheck disable=SC2046 # the names hold no blank
(cd "$made" && cp -- $(awk '{ print $2 }' SHA256SUMS) SHA256SUMS "$downloads/")
echo "== build/downloads, from commit $commit"
(cd "$downloads" && ls -l && sha256sum -c SHA256SUMS)
remove_arm_libraries
