#!/usr/bin/env bash
# Installs whatever the tests need and is missing (Debian packages), builds,
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

# Build tools, GoogleTest (with its sources, for the cross builds), libfiu
# for fault injection, clang for libFuzzer, mingw-w64 and Wine for the Windows
# programs, the s390x, i686, arm64 and armhf cross compilers and qemu-user
# for the big-endian, 32-bit and ARM programs (its static build runs the
# portable ARM programs from an empty root), mandoc, dpkg-dev, lintian,
# rpm, rpmlint and cpio for the manual pages and the packages, clang-format
# for the layout check, Python and locales for the terminal tests,
# inotify-tools and strace to watch the programs from outside. The ARM
# packages take their Depends from the symbols files of the ARM C and C++
# libraries, installed beside the build machine's own (multiarch).
. scripts/install_missing.sh
install_missing cmake ninja-build g++ libgtest-dev googletest fiu-utils clang-14 libclang-rt-14-dev \
  g++-mingw-w64-x86-64 wine64 wine g++-s390x-linux-gnu g++-i686-linux-gnu \
  g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user qemu-user-static \
  libc6:arm64 libstdc++6:arm64 libgcc-s1:arm64 libc6:armhf libstdc++6:armhf libgcc-s1:armhf \
  mandoc dpkg-dev lintian rpm rpmlint cpio clang-format python3 inotify-tools strace locales locales-all

# The locales the terminal tests read names in: locales-all has one for each
# character set of the system's supported list; localedef makes the rest, a
# few in sets the list leaves out (-c: their sources draw warnings), and
# ISO-8859-1 under the name the tests use, which also gives Wine code page
# 1252 (ja_JP.UTF-8 gives it 932).
for locale in en_US.ISO-8859-1 ru_RU.KOI8-R ja_JP.EUC-JP ja_JP.UTF-8 vi_VN.CP1258 \
  vi_VN.TCVN5712-1 vi_VN.VISCII ta_IN.TSCII; do
  name=${locale%.*} charset=${locale#*.}
  if ! locale -a | grep -qix "$name.$(echo "$charset" | tr -d -- - | tr A-Z a-z)"; then
    echo "Making the locale $locale"
    as_root localedef -c -i "$name" -f "$charset" "$locale" >/dev/null 2>&1 ||
      echo "localedef $locale: status $? (warnings in its sources), checked below"
    locale -a | grep -qix "$name.$(echo "$charset" | tr -d -- - | tr A-Z a-z)"
  fi
done

# Every suite runs, whatever the one before it did; each ends in a line of
# the summary, and the last line is the verdict, in suites:
# "test.sh: N passed, N failed". The exit status is 1 when any failed.
results=()
failed=0
log=build/test-logs
mkdir -p "$log"

# suite NAME COMMAND...: runs one suite, its output shown as it comes, and
# notes how it ended, with ctest's counts where it printed them.
suite() {
  local name=$1 status=0 counts
  shift
  echo "== $name"
  "$@" 2>&1 | tee "$log/$name.log" || status=$?
  counts=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\? failed out of \([0-9]*\)$/\2 tests, \1 failed/p' \
    "$log/$name.log" | tail -1)
  if ((status == 0)); then
    results+=("passed  $name${counts:+ ($counts)}")
  else
    results+=("FAILED  $name${counts:+ ($counts)} (status $status; log: $log/$name.log)")
    failed=$((failed + 1))
  fi
}

# Linking a test program statically against glibc draws a warning for each
# call that would load a library at run time (getaddrinfo, in GoogleTest's
# streaming of results, which the tests never use). It is said once here
# rather than each time.
quiet_static_warnings() {
  grep -v "in statically linked applications requires at runtime the shared libraries" || true
}

# build_and_test PRESET: configure, build and run the preset's tests.
build_and_test() {
  cmake --preset "$1" >/dev/null &&
    cmake --build --preset "$1" 2>&1 | quiet_static_warnings &&
    ctest --preset "$1"
}

# The whole suite, in the normal build (warnings as errors), again under
# AddressSanitizer and UBSan, on a big-endian (s390x, under qemu) and a
# 32-bit (i686) host, and on the ARM hosts (arm64 and armhf, under qemu);
# the Windows programs under Wine; and a minute of fuzzing per target.
echo "test.sh: the static test programs of s390x, i686, arm64 and armhf link GoogleTest, whose" \
  "getaddrinfo draws a linker warning about static programs; it is harmless here and left out."
for preset in ci asan s390x i686 arm64 armhf windows; do
  suite "$preset" build_and_test "$preset"
done
suite fuzz bash fuzz/run.sh

echo "== summary"
printf '%s\n' "${results[@]}"
echo "test.sh: $((${#results[@]} - failed)) passed, $failed failed"
((failed == 0))
