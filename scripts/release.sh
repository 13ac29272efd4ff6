#!/usr/bin/env bash
# Makes every download into build/downloads, with a SHA256SUMS file for all
# of them: the .deb and .rpm for x86-64, arm64 and armhf, the portable
# archives (static programs) for the same three, and the Windows .zip. Each
# is made by its workflow preset in the source tree's build/ folders.
# Installs what it needs and is missing (Debian packages), as scripts/test.sh
# does, with apt-get, as root or through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/install_missing.sh
install_missing cmake ninja-build g++ gzip dpkg-dev rpm file mandoc g++-mingw-w64-x86-64 \
  g++-aarch64-linux-gnu g++-arm-linux-gnueabihf \
  libc6:arm64 libstdc++6:arm64 libgcc-s1:arm64 libc6:armhf libstdc++6:armhf libgcc-s1:armhf

rm -rf build/packages
downloads=build/downloads
rm -rf "$downloads" && mkdir -p "$downloads"
for workflow in package package-arm64 package-armhf portable portable-arm64 portable-armhf \
  windows-package; do
  echo "== $workflow"
  cmake --workflow --preset "$workflow" >"build/release-$workflow.log" 2>&1 ||
    { tail -30 "build/release-$workflow.log"; echo "release.sh: $workflow failed"; exit 1; }
done
cp build/packages/*.deb build/packages/*.rpm build/packages/*.tar.gz build/packages/*.zip \
  "$downloads/"
(cd "$downloads" && sha256sum -- * >SHA256SUMS)
echo "== $downloads"
(cd "$downloads" && ls -l && sha256sum -c SHA256SUMS)
