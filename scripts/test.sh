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

# The whole suite, in the normal build (warnings as errors), again under
# AddressSanitizer and UBSan, on a big-endian (s390x, under qemu) and a
# 32-bit (i686) host, and on the ARM hosts (arm64 and armhf, under qemu).
for preset in ci asan s390x i686 arm64 armhf; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "== windows (under Wine)"
cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows

echo "== fuzz"
bash fuzz/run.sh
