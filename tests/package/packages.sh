#!/usr/bin/env bash
# The Debian package and the RPM as `cmake --workflow --preset package` (or
# package-arm64, package-armhf) makes them from a clean copy of the source:
# lintian and rpmlint pass them, they hold what they should, their programs
# run (under qemu-user for ARM, with the cross compiler's C library), and two
# builds of the .deb in different folders are byte for byte the same.
# usage: packages.sh SOURCE_DIR [arm64|armhf]
src=$1 arch=${2:-}
TOOL=(rosterlist)
. "$(dirname "$0")/../lib.sh"
. "$TESTS/lib/packages.sh"

require dpkg-deb dpkg
require dpkg-shlibdeps dpkg-dev
require rpmbuild rpm
require rpm2cpio rpm
require cpio cpio
case $arch in
  "") workflow=package deb_arch=$(dpkg --print-architecture) rpm_arch=$(uname -m) run=() ;;
  arm64 | armhf)
    if [ "$arch" = arm64 ]; then
      workflow=package-arm64 deb_arch=arm64 rpm_arch=aarch64 triplet=aarch64-linux-gnu
      run=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
    else
      workflow=package-armhf deb_arch=armhf rpm_arch=armv7hl triplet=arm-linux-gnueabihf
      run=(qemu-arm -L /usr/arm-linux-gnueabihf)
    fi
    require "$triplet-g++" "g++-$triplet"
    require "${run[0]}" qemu-user
    # The Depends come from the symbols of the architecture's own C library,
    # beside the build machine's (multiarch).
    if [ ! -e "/usr/lib/$triplet/libc.so.6" ] || ! dpkg -s "libc6:$arch" >/dev/null 2>&1; then
      echo "skip: needs the $arch C library beside the machine's (libc6:$arch)," \
        "which scripts/test.sh installs for its run"
      exit 77
    fi
    ;;
  *) echo "unknown architecture: $arch" && exit 2 ;;
esac

# Reproducible builds take their time stamps from the source: its commit in
# a clone, packaging/source-date-epoch in a source tarball. The copies below
# are neither, so the time is given to them, as a distribution would.
SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct 2>/dev/null ||
  grep -x '[0-9]\+' "$src/packaging/source-date-epoch" || echo 1800000000)
export SOURCE_DATE_EPOCH

workflow_in_copy "$src" "$WORK/first" "$workflow"
workflow_in_copy "$src" "$WORK/second-elsewhere" "$workflow"
packages=$WORK/first/build/packages
deb=$(echo "$packages"/gametools_*_"$deb_arch".deb)
rpm=$(echo "$packages"/gametools-*.rpm)
check "one .deb of the architecture $deb_arch, and one .rpm" \
  test -f "$deb" -a -f "$rpm" -a "$(ls "$packages" | grep -c '\.deb$\|\.rpm$')" = 2
check "two builds of the .deb in different folders are the same" \
  cmp "$deb" "$WORK/second-elsewhere/build/packages/$(basename "$deb")"
check "and of the .rpm" \
  cmp "$rpm" "$WORK/second-elsewhere/build/packages/$(basename "$rpm")"

check "the .deb is for $deb_arch, the .rpm for $rpm_arch" test \
  "$(dpkg-deb -f "$deb" Architecture) $(rpm -qp --qf '%{ARCH}' "$rpm" 2>/dev/null)" = "$deb_arch $rpm_arch"
# The C library of the target distribution alone, by the name its own
# packages give it: no architecture qualifier, no cross-compiler package, no
# C++ runtime, which the programs do not load.
depends=$(dpkg-deb -f "$deb" Depends)
echo "  Depends: $depends"
check "the .deb depends on libc6 (>= ...) alone" \
  bash -c '[[ "$1" =~ ^libc6\ \(\>=\ 2\.[0-9]+\)$ ]]' _ "$depends"
requires=$(rpm -qp --requires "$rpm" 2>/dev/null)
echo "  Requires: $(echo "$requires" | tr '\n' ' ')"
check "the .rpm requires no C++ runtime" bash -c '! grep -E "libstdc|libgcc" <<<"$1"' _ "$requires"

lintian_clean() {
  lintian -I "$deb" 2>&1 | tee "$WORK/lintian"
  [ "${PIPESTATUS[0]}" -le 1 ] && ! grep -E "^[EW]: |hardening" "$WORK/lintian"
}
title="lintian: no error, no warning, no hardening tag"
if command -v lintian >/dev/null; then
  check "$title" lintian_clean
else
  skip "$title" "needs lintian (Debian lintian)"
fi
rpmlint_clean() {
  rpmlint "$rpm" 2>&1 | tee "$WORK/rpmlint"
  grep -q "^gametools" "$WORK/rpmlint" && ! grep ": E: " "$WORK/rpmlint" | grep -v ": E: no-signature"
}
title="rpmlint: no error but the missing signature, the distributor's to add"
if command -v rpmlint >/dev/null; then
  check "$title" rpmlint_clean
else
  skip "$title" "needs rpmlint (Debian rpmlint)"
fi

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' >"$WORK/deb-files"
cat >"$WORK/expected-deb-files" <<'LIST'
./usr/bin/postcheck
./usr/bin/rosterlist
./usr/share/doc/gametools/changelog.gz
./usr/share/doc/gametools/copyright
./usr/share/man/man1/postcheck.1.gz
./usr/share/man/man1/rosterlist.1.gz
./usr/share/man/man5/gametools-mail.5.gz
./usr/share/man/man5/gametools-players.5.gz
LIST
check "the .deb holds the programs, the gzipped pages, copyright and changelog" \
  cmp -s <(sort "$WORK/deb-files") "$WORK/expected-deb-files"
rpm -qlp "$rpm" 2>/dev/null >"$WORK/rpm-files"
cat >"$WORK/expected-rpm-files" <<'LIST'
/usr/bin/postcheck
/usr/bin/rosterlist
/usr/share/licenses/gametools
/usr/share/licenses/gametools/LICENSE
/usr/share/man/man1/postcheck.1.gz
/usr/share/man/man1/rosterlist.1.gz
/usr/share/man/man5/gametools-mail.5.gz
/usr/share/man/man5/gametools-players.5.gz
LIST
check "the .rpm holds the programs, the gzipped pages and the licence" \
  cmp -s <(sort "$WORK/rpm-files") "$WORK/expected-rpm-files"

# The unpacked programs at work.
mkdir "$WORK/deb-root" "$WORK/rpm-root"
dpkg-deb -x "$deb" "$WORK/deb-root"
rpm2cpio "$rpm" | (cd "$WORK/rpm-root" && cpio -idm --quiet)
player_record 1 4 27 15320 250000 1001 Aldric >"$WORK/players"
mail_record -1 Aldric >"$WORK/mail"
for root in deb-root rpm-root; do
  bin=$WORK/$root/usr/bin
  expect "$root: rosterlist lists" 0 \
    "$(listing_line 1 1001 M 27 Wa Aldric 15320 250000)"$'\n' \
    "" -- "${run[@]}" "$bin/rosterlist" "$WORK/players"
  expect "$root: postcheck answers" 0 "" "" -- "${run[@]}" "$bin/postcheck" "$WORK/mail" Aldric
done
finish
