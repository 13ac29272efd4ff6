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

case $arch in
  "") workflow=package deb_arch=$(dpkg --print-architecture) rpm_arch=$(uname -m) run=() ;;
  arm64)
    workflow=package-arm64 deb_arch=arm64 rpm_arch=aarch64
    run=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
    ;;
  armhf)
    workflow=package-armhf deb_arch=armhf rpm_arch=armv7hl
    run=(qemu-arm -L /usr/arm-linux-gnueabihf)
    ;;
  *) echo "unknown architecture: $arch" && exit 2 ;;
esac

# Reproducible builds take their time stamps from here.
SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct 2>/dev/null || echo 1800000000)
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

check "the .deb is for $deb_arch, the .rpm for $rpm_arch" test \
  "$(dpkg-deb -f "$deb" Architecture) $(rpm -qp --qf '%{ARCH}' "$rpm" 2>/dev/null)" = "$deb_arch $rpm_arch"
# The C library of the target distribution, by the name its own packages give
# it: no architecture qualifier, no cross-compiler package.
depends=$(dpkg-deb -f "$deb" Depends)
echo "  Depends: $depends"
check "the .deb depends on libc6 (>= ...), and on no cross-compiler package" \
  bash -c '[[ "$1" =~ ^libc6\ \(\>=\ 2\.[0-9]+\) && "$1" != *:* && "$1" != *-cross* ]]' _ "$depends"

lintian -I "$deb" 2>/dev/null | tee "$WORK/lintian"
check "lintian: no error, no warning, no hardening tag" \
  bash -c '! grep -E "^[EW]: |hardening" "$1"' _ "$WORK/lintian"
rpmlint "$rpm" 2>/dev/null | grep -E '^gametools' | tee "$WORK/rpmlint"
check "rpmlint: no error but the missing signature, the distributor's to add" \
  bash -c '! grep ": E: " "$1" | grep -v ": E: no-signature"' _ "$WORK/rpmlint"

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
    "$(printf '%5d. ID: %5d (%c) [%2d %s] %-16s %9dg %9db' 1 1001 M 27 Wa Aldric 15320 250000)"$'\n' \
    "" -- "${run[@]}" "$bin/rosterlist" "$WORK/players"
  expect "$root: postcheck answers" 0 "" "" -- "${run[@]}" "$bin/postcheck" "$WORK/mail" Aldric
done
finish
