#!/usr/bin/env bash
# Makes the locales that the tests read names in (tests/locales.txt) with
# localedef, into DIR (default build/locales), where the tests find them
# through LOCPATH. The machine's own locales are not touched, and no root is
# needed. A locale already there is left as it is. localedef reads the
# sources of the locales package: where I18NPATH names them, else where the
# package installs them, else where scripts/test.sh unpacks them
# (build/locale-sources) when the package is not installed. Ends with a line
# for each locale that could not be made, and status 1 if any; with status 77
# and a line saying what is missing when localedef or the sources are.
# usage: make_locales.sh [DIR]
set -uo pipefail
cd "$(dirname "$0")/.."
dir=$(realpath -m "${1:-build/locales}")
if ! command -v localedef >/dev/null; then
  echo "make_locales.sh: needs localedef (Debian libc-bin, with the sources in locales)"
  exit 77
fi
if [ -z "${I18NPATH:-}" ] && [ ! -d /usr/share/i18n/locales ] &&
  [ -d build/locale-sources/usr/share/i18n/locales ]; then
  export I18NPATH=$PWD/build/locale-sources/usr/share/i18n
fi
if [ ! -d "${I18NPATH:-/usr/share/i18n}/locales" ]; then
  echo "make_locales.sh: needs the locales' sources (Debian locales), or I18NPATH naming a copy;" \
    "each test that reads a locale says so and is skipped"
  exit 77
fi
mkdir -p "$dir"
failed=()
made=0
while read -r name charset _; do
  case $name in "" | "#"*) continue ;; esac
  # The C library has C.UTF-8 built in.
  [ "$name" = C.UTF-8 ] && continue
  if [ "$(LOCPATH=$dir LC_ALL=$name locale charmap 2>/dev/null)" = "$charset" ]; then
    continue
  fi
  # Some sets' sources draw warnings (-c goes on past them); the check after
  # it tells whether the locale came out.
  localedef -c -i "${name%.*}" -f "$charset" "$dir/$name" >/dev/null 2>&1
  if [ "$(LOCPATH=$dir LC_ALL=$name locale charmap 2>/dev/null)" = "$charset" ]; then
    made=$((made + 1))
  else
    failed+=("$name")
  fi
done <tests/locales.txt
echo "make_locales.sh: $made made in $dir${failed:+; could not make: ${failed[*]}}"
((${#failed[@]} == 0))
