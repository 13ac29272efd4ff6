#!/usr/bin/env bash
# A build of the programs needs only CMake, a C and C++20 compiler and gzip:
# in a fresh copy of the source, with GoogleTest hidden, `cmake -B build`
# (no build type, no preset), a build and an install succeed; the configure
# says that the unit tests are left out and that the build is Release; the
# install holds the programs, their pages and the licence, nothing of
# Debian's or RPM's. And where GoogleTest is found, the same plain build
# makes the unit tests too, and prints no compiler or linker warning.
# usage: plain_build.sh SOURCE_DIR
src=$1
TOOL=(rosterlist)
. "$(dirname "$0")/../lib.sh"
. "$TESTS/lib/packages.sh"

source_copy "$src" "$WORK/source"
cd "$WORK/source" || exit 1
steps_pass() {
  clean_environment cmake -B build -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$WORK/configure.log" 2>&1 &&
    clean_environment cmake --build build >"$WORK/build.log" 2>&1 &&
    clean_environment cmake --install build --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1
}
check "configure, build and install succeed without GoogleTest" steps_pass
check "the configure says the unit tests are left out" \
  grep -q "GoogleTest not found (Debian libgtest-dev): the unit tests are left out" "$WORK/configure.log"
check "and that the build is Release" \
  grep -q "No CMAKE_BUILD_TYPE given: building Release (optimised)" "$WORK/configure.log"
(cd "$WORK/prefix" && find . -type f | sort) >"$WORK/files"
printf './%s\n' bin/postcheck bin/rosterlist share/doc/gametools/LICENSE \
  share/man/man1/postcheck.1.gz share/man/man1/rosterlist.1.gz share/man/man5/gametools-mail.5.gz \
  share/man/man5/gametools-players.5.gz >"$WORK/expected-files"
check "the install holds the programs, their pages and the licence" \
  cmp -s "$WORK/files" "$WORK/expected-files"
check "the installed manifest lists what to remove to uninstall" \
  cmp -s <(sort build/install_manifest.txt | sed "s|^$WORK/prefix|.|") "$WORK/expected-files"

cd "$WORK" && source_copy "$src" "$WORK/with-tests" && cd "$WORK/with-tests" || exit 1
clean_environment cmake -B build >"$WORK/configure-tests.log" 2>&1
if grep -q "GoogleTest not found" "$WORK/configure-tests.log"; then
  skip "a plain build with the unit tests prints no warning" "needs GoogleTest (Debian libgtest-dev)"
else
  no_warnings() {
    clean_environment CMAKE_BUILD_PARALLEL_LEVEL=2 cmake --build build >"$WORK/build-tests.log" 2>&1 ||
      { tail -20 "$WORK/build-tests.log"; return 1; }
    ! grep -i "warning:" "$WORK/build-tests.log" | head -5 | grep .
  }
  check "a plain build with the unit tests prints no warning" no_warnings
fi
finish
