#!/usr/bin/env bash
# Builds the fuzz targets, replays every saved regression input, then fuzzes
# each target for FUZZ_SECONDS (default 60) from a seed corpus that the
# project's own generator makes. Any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}

# The listing target reads names in the locales of the terminal's modes,
# made (once) into build/locales, where the C library finds them through
# LOCPATH.
bash scripts/make_locales.sh
export LOCPATH=$PWD/build/locales
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}
# LeakSanitizer matches its suppressions against function names, which it
# has only from a symbolizer: without one, the C library's own allocation
# for LOCPATH would be reported as a leak of ours.
symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
if [ -z "$symbolizer" ]; then
  echo "fuzz/run.sh: needs llvm-symbolizer (Debian llvm-14), for the sanitizers' suppressions"
  exit 1
fi
export ASAN_SYMBOLIZER_PATH=$symbolizer

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
bin=build/fuzz
work=$bin/fuzz-work
rm -rf "$work/seeds"
mkdir -p "$work/seeds/mail" "$work/seeds/listing" "$work/corpus/mail" "$work/corpus/listing"

"$bin/tools/gendata" samples "$work"
"$bin/tools/gendata" mail "$work/mail-small.dat" 40 5 70
"$bin/tools/gendata" players "$work/players-small.dat" 3
head -c 2500 "$work/players-small.dat" >"$work/players-partial.dat"

# Mail seeds: the sample files, and a few bytes that grow into thousands of
# records (fuzz/mail_seeds.py).
python3 fuzz/mail_seeds.py "$work/seeds/mail" "$work/mail.dat" "$work/mail-small.dat"
# Listing seeds: four bytes choosing the sequence number, then the file.
n=0
for sequence in '\001\000\000\000' '\237\206\001\000' '\376\377\377\177'; do
  for players in "$work/players.dat" "$work/players-small.dat" "$work/players-partial.dat"; do
    { printf "$sequence"; cat "$players"; } >"$work/seeds/listing/$((n += 1))"
  done
done

for target in mail listing; do
  echo "== $target: saved regression inputs"
  regressions=(fuzz/regressions/$target/*)
  if [ -e "${regressions[0]}" ]; then
    "$bin/fuzz/${target}_fuzz" "${regressions[@]}" >"$work/$target-replay.log" 2>&1 ||
      { tail -40 "$work/$target-replay.log"; echo "a saved $target input fails again"; exit 1; }
    echo "replayed ${#regressions[@]} inputs, all pass"
  else
    echo "none saved: no finding of this target has needed one"
  fi
  echo "== $target: fuzzing for $seconds s"
  "$bin/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=12000 -print_final_stats=1 -artifact_prefix="$work/$target-" \
    "$work/corpus/$target" "$work/seeds/$target" 2>"$work/$target.log" ||
    { tail -40 "$work/$target.log"; echo "fuzz target $target found a failure"; exit 1; }
  grep -E 'stat::number_of_executed_units|stat::new_units_added' "$work/$target.log"
done
