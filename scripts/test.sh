#!/usr/bin/env bash
# Installs whatever the tests need and is missing (Debian packages), builds,
# and runs every test. The packages it installs stay; nothing else of the
# machine's changes: the locales the tests read are made in build/locales,
# and the ARM C libraries, with their dpkg architectures, are there
# for the run only (see docs/development.md).
set -euo pipefail
cd "$(dirname "$0")/.."

# Build tools, GoogleTest (with its sources, for the cross builds), libfiu
# for fault injection, clang for libFuzzer with llvm's symbolizer for the
# sanitizers' suppressions, mingw-w64 and Wine for the Windows
# programs, the s390x, i686, arm64 and armhf cross compilers and qemu-user
# for the big-endian, 32-bit and ARM programs (its static build runs the
# portable ARM programs from an empty root), mandoc and xxd, dpkg-dev, lintian,
# rpm, rpmlint and cpio for the manual pages and the packages, clang-format
# for the layout check, Python for the terminal tests, inotify-tools and
# strace to watch the programs from outside.
. scripts/install_missing.sh
install_missing cmake ninja-build g++ libgtest-dev googletest fiu-utils clang-14 libclang-rt-14-dev llvm-14 \
  g++-mingw-w64-x86-64 wine64 wine g++-s390x-linux-gnu g++-i686-linux-gnu \
  g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user qemu-user-static \
  mandoc xxd dpkg-dev lintian rpm rpmlint cpio clang-format python3 inotify-tools strace

# localedef makes the tests' locales from the sources in the locales
# package. Where that is not installed, its sources are unpacked under
# build/ instead (I18NPATH): installing it would make the machine's locale
# archive anew, without any locale made there by hand.
if ! dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q 'ok installed'; then
  rm -rf build/locale-sources && mkdir -p build/locale-sources
  as_root apt-get update -qq
  (cd build/locale-sources && apt-get download -qq locales 2>/dev/null && dpkg-deb -x locales_*.deb .)
  export I18NPATH=$PWD/build/locale-sources/usr/share/i18n
fi

log=build/test-logs
rm -rf "$log"
mkdir -p "$log"
# Nothing of the run outside build/: temporary files go there, and Python
# keeps no bytecode beside the scripts (the tests' own environment, set by
# the build, says the same for each test).
mkdir -p build/tmp
export TMPDIR=$PWD/build/tmp PYTHONDONTWRITEBYTECODE=1

# The ARM packages take their Depends from the symbols files of the ARM C
# libraries, installed for this run only.
arm_libraries_for_this_run

# Every suite runs, whatever the one before it did; each ends in a line of
# the summary, and the last line is the verdict, in suites:
# "test.sh: N passed, N failed". The exit status is 1 when any failed.
results=()
failed=0

# suite NAME COMMAND...: runs one suite, its output shown as it comes, and
# notes how it ended, with ctest's counts where it printed them. A suite
# that passed still fails when something in it was skipped that
# tests/skips_by_design.txt does not list: here everything is installed,
# and a skip would hide a check that never ran. The one exception is a skip
# that the machine forces, which tests/skips_forced_by_the_machine.txt lists
# with a probe: it is counted apart when that probe fails here too.
suite() {
  local name=$1 status=0 counts unexpected forced
  shift
  echo "== $name"
  "$@" 2>&1 | tee "$log/$name.log" || status=$?
  counts=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\? failed out of \([0-9]*\)$/\2 tests, \1 failed/p' \
    "$log/$name.log" | tail -1)
  skips "$name" >"$log/$name.skips"
  unexpected_skips tests/skips_by_design.txt <"$log/$name.skips" >"$log/$name.not-by-design"
  forced_skips <"$log/$name.not-by-design" >"$log/$name.forced"
  unexpected=$(unexpected_skips "$log/$name.forced" <"$log/$name.not-by-design")
  if ((status == 0)) && [ -n "$unexpected" ]; then
    echo "$unexpected" | sed 's/^/skipped, not by design: /'
    status=skips
  fi
  forced=$(sed 's/^/skipped, forced by the machine: /' "$log/$name.forced")
  [ -z "$forced" ] || { echo "$forced" && forced_lines+=("$forced"); }
  if [ "$status" = 0 ]; then
    results+=("passed  $name${counts:+ ($counts)}$(skip_count "$log/$name")")
  else
    results+=("FAILED  $name${counts:+ ($counts)} (status $status; log: $log/$name.log)")
    failed=$((failed + 1))
  fi
}
skip_count() {
  local by_design forced
  by_design=$(($(wc -l <"$1.skips") - $(wc -l <"$1.not-by-design")))
  forced=$(wc -l <"$1.forced")
  ((by_design == 0)) || printf ', %d skipped by design' "$by_design"
  ((forced == 0)) || printf ', %d forced by the machine' "$forced"
}
forced_lines=()

# skips SUITE: what the suite's tests skipped, a line each, as
# "SUITE/TEST: LINE", where LINE is the test's own word on it: "skip ..."
# from the scripts, or GoogleTest's reason for a GTEST_SKIP. A test that
# ctest counts as skipped but that said nothing is a line too, so that it
# cannot go unseen.
skips() {
  local suite=$1 last=build/$1/Testing/Temporary/LastTest.log
  [ -f "$last" ] || return 0
  awk -v suite="$suite" '
    /^[0-9]+\/[0-9]+ Test: / { test = $3; gtest_reason = 0; next }
    test == "" { next }
    gtest_reason { print suite "/" test ": skip (GoogleTest): " $0; said[test] = 1 }
    { gtest_reason = /: Skipped$/ }
    /^skip[ :]/ { print suite "/" test ": " $0; said[test] = 1 }
    END {
      while ((getline line < console) > 0)
        if (match(line, /^[[:space:]]*[0-9]+ - .* \(Skipped\)$/)) {
          sub(/^[[:space:]]*[0-9]+ - /, "", line)
          sub(/ \(Skipped\)$/, "", line)
          if (!(line in said)) print suite "/" line ": skipped, saying nothing"
        }
    }
  ' console="$log/$suite.log" "$last" | sort -u
}

# unexpected_skips FILE: the lines of standard input that no pattern of
# FILE matches (a pattern a line, as in tests/skips_by_design.txt; the
# forced skips' file has a probe after a tab, and exact lines do too).
unexpected_skips() {
  local line pattern patterns=()
  while IFS=$'\t' read -r pattern _; do
    case $pattern in "" | "#"*) continue ;; esac
    patterns+=("$pattern")
  done <"$1"
  while IFS= read -r line; do
    for pattern in "${patterns[@]}"; do
      # shellcheck disable=SC2053 # the pattern is a glob on purpose
      [[ $line == $pattern ]] && continue 2
    done
    echo "$line"
  done
}

# forced_skips: the lines of standard input that a pattern of
# tests/skips_forced_by_the_machine.txt matches and whose probe fails on
# this machine, as the test's own did.
forced_skips() {
  local line pattern probe
  while IFS= read -r line; do
    while IFS=$'\t' read -r pattern probe; do
      case $pattern in "" | "#"*) continue ;; esac
      # shellcheck disable=SC2053 # the pattern is a glob on purpose
      if [[ $line == $pattern ]] && ! bash -c "$probe" >/dev/null 2>&1; then
        echo "$line"
        break
      fi
    done <tests/skips_forced_by_the_machine.txt
  done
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

# The locales the terminal tests read names in, made into build/locales
# (the tests' own fixture would make them too; made first, a locale that
# cannot be made is a line of the summary of its own). Then the whole suite,
# in the normal build (warnings as errors), again under AddressSanitizer and
# UBSan, on a big-endian (s390x, under qemu) and a 32-bit (i686) host, and on
# the ARM hosts (arm64 and armhf, under qemu); the Windows programs under
# Wine; and a minute of fuzzing per target.
suite locales bash scripts/make_locales.sh
echo "test.sh: the static test programs of s390x, i686, arm64 and armhf link GoogleTest, whose" \
  "getaddrinfo draws a linker warning about static programs; it is harmless here and left out."
for preset in ci asan s390x i686 arm64 armhf windows; do
  suite "$preset" build_and_test "$preset"
done
suite fuzz bash fuzz/run.sh

echo "== summary"
printf '%s\n' "${results[@]}"
if ((${#forced_lines[@]} > 0)); then
  echo "What this machine refuses, by the probes of tests/skips_forced_by_the_machine.txt:"
  printf '%s\n' "${forced_lines[@]}"
fi
remove_arm_libraries
echo "test.sh: $((${#results[@]} - failed)) passed, $failed failed"
((failed == 0))
