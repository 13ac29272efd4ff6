#!/usr/bin/env bash
# The version is stated once, in CMakeLists.txt's project(VERSION): every
# other place that names it agrees (NEWS, the packages' changelogs, the
# downloads' names in the README and docs/install.md). Prints each place
# that disagrees.
# usage: version_agrees.sh SOURCE_DIR
src=$1
TOOL=(none)
. "$(dirname "$0")/lib.sh"

version=$(sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' "$src/CMakeLists.txt" | head -1)
echo "project(VERSION): $version"
# agrees TITLE FOUND: FOUND, a line of versions, holds the project's alone.
agrees() {
  local title=$1 found
  found=$(tr ' ' '\n' <<<"$2" | sort -u | grep . | tr '\n' ' ')
  echo "  $title: ${found:-none found}"
  [ "$found" = "$version " ]
}
check "NEWS begins with it" \
  agrees NEWS "$(grep -m1 -o '^gametools [0-9.]*' "$src/NEWS" | cut -d' ' -f2)"
check "the Debian changelog begins with it" \
  agrees changelog "$(head -1 "$src/packaging/changelog" | sed -n 's/^gametools (\([0-9.]*\)).*/\1/p')"
check "the RPM changelog begins with it" \
  agrees rpm-changelog "$(head -1 "$src/packaging/rpm-changelog" | sed -n 's/.* - \([0-9.]*\)-[0-9]*$/\1/p')"
for doc in README.md docs/install.md; do
  check "the downloads in $doc are named by it" agrees "$doc" "$(grep -o \
    'gametools[_-][0-9][0-9.]*[0-9]' "$src/$doc" | sed 's/^gametools[_-]//' | tr '\n' ' ')"
done
finish
