#!/usr/bin/env bash
# The Debian package and the RPM as `cmake --workflow --preset package` makes
# them from a clean copy of the source: lintian and rpmlint pass them, they
# hold what they should, their programs run, and two builds of the .deb in
# different folders are byte for byte the same.
# usage: packages.sh SOURCE_DIR
src=$1
TOOL=(rosterlist)
. "$(dirname "$0")/../lib.sh"

# Reproducible builds take their time stamps from here.
SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct 2>/dev/null || echo 1800000000)
export SOURCE_DATE_EPOCH

# build_copy NAME: the workflow in a fresh copy of the source at $WORK/NAME.
build_copy() {
  mkdir -p "$WORK/$1"
  tar --exclude=./build --exclude=./.git -C "$src" -cf - . | tar -C "$WORK/$1" -xf -
  (cd "$WORK/$1" && cmake --workflow --preset package) >"$WORK/$1.log" 2>&1 ||
    { tail -30 "$WORK/$1.log"; echo "FAIL the package workflow"; exit 1; }
}
build_copy first
build_copy second-elsewhere
packages=$WORK/first/build/packages
deb=$(echo "$packages"/gametools_*.deb)
rpm=$(echo "$packages"/gametools-*.rpm)
check "two builds of the .deb in different folders are the same" \
  cmp "$deb" "$WORK/second-elsewhere/build/packages/$(basename "$deb")"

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
    "" -- "$bin/rosterlist" "$WORK/players"
  expect "$root: postcheck answers" 0 "" "" -- "$bin/postcheck" "$WORK/mail" Aldric
done
finish
