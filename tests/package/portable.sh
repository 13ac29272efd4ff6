#!/usr/bin/env bash
# The portable archive as `cmake --workflow --preset portable` (or
# portable-arm64, portable-armhf) makes it: what it holds; that its programs
# need no shared library (no NEEDED entry) and run from an empty root, which
# has no C library, no locale data and no NSS, only the programs, the data
# files and /dev/null (for ARM, with Debian's static qemu-user in the root,
# as this machine registers no binfmt handler); and that rosterlist shows
# names on a terminal by the locale's name alone: UTF-8, the C locale's rule,
# or, for any other set, no C1 byte.
# The empty root is entered in a namespace of the test's own (unshare -rm),
# with the null device bound into it: no root is needed.
# usage: portable.sh SOURCE_DIR [arm64|armhf]
src=$1 arch=${2:-}
TOOL=(rosterlist)
. "$(dirname "$0")/../lib.sh"
. "$TESTS/lib/packages.sh"

case $arch in
  "") workflow=portable name=x86_64 emulator="" ;;
  arm64) workflow=portable-arm64 name=aarch64 emulator=qemu-aarch64-static ;;
  armhf) workflow=portable-armhf name=armhf emulator=qemu-arm-static ;;
  *) echo "unknown architecture: $arch" && exit 2 ;;
esac
require unshare util-linux
require readelf binutils
case $arch in
  arm64) require aarch64-linux-gnu-g++ g++-aarch64-linux-gnu ;;
  armhf) require arm-linux-gnueabihf-g++ g++-arm-linux-gnueabihf ;;
esac
[ -z "$emulator" ] || require "$emulator" qemu-user-static
if ! unshare -rm true 2>/dev/null; then
  echo "skip: needs a user namespace of its own (unshare -rm), which this machine refuses"
  exit 77
fi

workflow_in_copy "$src" "$WORK/source" "$workflow"
version=$(sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' "$src/CMakeLists.txt")
top=gametools-$version-linux-$name
archive=$WORK/source/build/packages/$top.tar.gz
check "the workflow makes $top.tar.gz" test -f "$archive"
tar -tzf "$archive" | grep -v '/$' | sort >"$WORK/files"
printf "$top/%s\n" LICENSE README.md bin/postcheck bin/rosterlist share/man/man1/postcheck.1.gz \
  share/man/man1/rosterlist.1.gz share/man/man5/gametools-mail.5.gz \
  share/man/man5/gametools-players.5.gz >"$WORK/expected-files"
check "it holds both programs, their pages, the README and the licence" \
  cmp -s "$WORK/files" "$WORK/expected-files"
tar -xzf "$archive" -C "$WORK"
for program in postcheck rosterlist; do
  no_needed() { ! readelf -d "$WORK/$top/bin/$1" | grep -q NEEDED; }
  check "$program needs no shared library (no NEEDED entry)" no_needed "$program"
done

# The empty root, and a way in: a namespace of its own, in which the null
# device is bound over an empty file of the root.
root=$WORK/root
mkdir -p "$root/dev"
: >"$root/dev/null"
cp "$WORK/$top/bin/postcheck" "$WORK/$top/bin/rosterlist" "$root/"
run=()
if [ -n "$emulator" ]; then
  cp "$(command -v "$emulator")" "$root/"
  run=("/$emulator")
fi
unshared=$WORK/in-root
cat >"$unshared" <<'SCRIPT'
#!/bin/bash
# in-root ROOT COMMAND...: COMMAND in ROOT, in a namespace of its own.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
exec unshare -rm bash -c 'mount --bind /dev/null "$1/dev/null" && exec chroot "$@"' _ "$@"
SCRIPT
chmod +x "$unshared"
in_root() { "$unshared" "$root" "$@"; }
player_record 1 4 27 15320 250000 1001 Aldric >"$root/players"
player_record 2 1 31 820 1200000 1002 Brenna >>"$root/players"
{ mail_record 0 Corwin; mail_record -1 Brenna; } >"$root/mail"
expect "from an empty root, rosterlist lists" 0 \
  "$(listing_line 1 1001 M 27 Wa Aldric 15320 250000
    listing_line 2 1002 F 31 Mu Brenna 820 1200000)"$'\n' "" -- \
  in_root "${run[@]}" /rosterlist /players
expect "from an empty root, postcheck answers 0 for mail waiting" 0 "" "" -- \
  in_root "${run[@]}" /postcheck /mail Brenna
expect "and 1 for none" 1 "" "" -- in_root "${run[@]}" /postcheck /mail Corwin
expect "and an error report for a missing file" 1 "" \
  "Error opening mail file for read: No such file or directory"$'\n' -- \
  in_root "${run[@]}" /postcheck /nothing Brenna

# On a terminal: in a UTF-8 locale, UTF-8 names whole and padded to their
# columns, and controls as '?'; in the C locale (or any other), the C
# locale's rule: the same controls, padding by bytes. The locale is named
# only: the root has no locale data.
names=(Anna $'\xe6\x97\xa5\xe6\x9c\xac' $'Zoe\xcc\x88' $'Evil\e[2J\xc2\x9b' $'A\x7fB')
shown=(Anna $'\xe6\x97\xa5\xe6\x9c\xac' $'Zoe\xcc\x88' 'Evil?[2J?' 'A?B')
columns=(4 4 3 9 3)
named_players names >"$root/names"
shown_listing shown columns >"$WORK/utf8-shown"
stored_listing shown >"$WORK/c-shown"
on_terminal=$TESTS/on_terminal.py
# env -i clears PATH too: both by their whole paths. Python would set
# LC_CTYPE=C.UTF-8 for its children in the C locale (PEP 538), but for
# PYTHONCOERCECLOCALE=0.
python=$(PATH=/usr/bin:/bin command -v python3 || command -v python3)
for locale in C.UTF-8 en_US.utf8; do
  expect "on a terminal in $locale: UTF-8 names by their columns" 0 "file:$WORK/utf8-shown" "" -- \
    env -i PYTHONCOERCECLOCALE=0 LANG="$locale" "$python" "$on_terminal" stdout "$unshared" "$root" "${run[@]}" /rosterlist /names
done
expect "on a terminal, LC_ALL=C before LANG: the C locale's rule, padded by bytes" 0 \
  "file:$WORK/c-shown" "" -- \
  env -i PYTHONCOERCECLOCALE=0 LC_ALL=C LANG=C.UTF-8 "$python" "$on_terminal" stdout "$unshared" "$root" "${run[@]}" /rosterlist /names
expect "on a terminal, no locale at all: the C locale's rule" 0 "file:$WORK/c-shown" "" -- \
  env -i PYTHONCOERCECLOCALE=0 "$python" "$on_terminal" stdout "$unshared" "$root" "${run[@]}" /rosterlist /names
# Every rule that a locale's name gives, on the program as it was unpacked.
check "on a terminal, the rule of each locale's name (locale_names.py)" \
  python3 "$TESTS/rosterlist/locale_names.py" --static ${emulator:+"$emulator"} "$WORK/$top/bin/rosterlist"
finish
