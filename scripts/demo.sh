#!/usr/bin/env bash
# Builds both tools and shows them at work on a small mail file and player
# file that the project's own generator makes. Installs what the build needs
# and is missing (Debian packages: cmake, g++, ninja-build), with apt-get, as
# root or through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/install_missing.sh
install_missing cmake g++ ninja-build

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
bin=build/release
samples=$bin/samples
mkdir -p "$samples"
"$bin/tools/gendata" samples "$samples"

run() {
  printf '$ %s\n' "$*"
  local status=0
  "$@" || status=$?
  printf '[exit status %d]\n\n' "$status"
}
run "$bin/rosterlist/rosterlist" "$samples/players.dat"
run "$bin/postcheck/postcheck" "$samples/mail.dat" Brenna
run "$bin/postcheck/postcheck" "$samples/mail.dat" Corwin
