#!/usr/bin/env bash
# Whole-process timings of both tools against `cat FILE >/dev/null` of the
# same file, side by side in one hyperfine run each, with a warm page cache.
# Prints median wall-time ratios, the growth from 1x to 4x the file size, and
# peak memory.
#
# BENCH_RUNS (default 30) runs per command; BENCH_DATA (default
# build/bench-data) holds the generated files, about 1.8 GB, kept between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${BENCH_RUNS:-30}
data=${BENCH_DATA:-build/bench-data}
for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench needs $tool (Debian: hyperfine, time)"; exit 1; }
done

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
bin=build/release
mkdir -p "$data"

# generate FILE GENDATA-ARGS...: generate once; keep gendata's count of
# waiting messages beside a mail file.
generate() {
  local file=$data/$1
  shift
  if [ ! -e "$file" ]; then
    "$bin/tools/gendata" "$1" "$file" "${@:2}" >"$file.summary"
  fi
}
generate players-200k players 200000
generate players-800k players 800000
generate mail-1m-10 mail 1000000 10 70
generate mail-4m-10 mail 4000000 10 70
generate mail-1m-1000 mail 1000000 1000 70
: >"$data/empty"

# median COMMAND-NAME CSV: hyperfine's median for one command, in seconds.
median() { awk -F, -v name="$1" '$1 == name { print $4 }' "$2"; }

# versus_cat TITLE FILE COMMAND...: tool against cat on FILE; prints and keeps
# the ratio of medians in $ratio and the tool's median in $tool_median.
versus_cat() {
  local title=$1 file=$2
  shift 2
  local csv
  csv=$(mktemp)
  cat "$file" >/dev/null # into the page cache
  hyperfine -N --style none --warmup 3 --runs "$runs" --export-csv "$csv" \
    -n cat "cat $file" -n tool "$*" >/dev/null
  local cat_median
  cat_median=$(median cat "$csv")
  tool_median=$(median tool "$csv")
  ratio=$(awk -v t="$tool_median" -v c="$cat_median" 'BEGIN { printf "%.2f", t / c }')
  printf '%-44s cat %7.1f ms   tool %7.1f ms   ratio %5sx\n' "$title" \
    "$(awk -v s="$cat_median" 'BEGIN { print s * 1000 }')" \
    "$(awk -v s="$tool_median" 'BEGIN { print s * 1000 }')" "$ratio"
  rm -f "$csv"
}

growth() {
  awk -v a="$1" -v b="$2" 'BEGIN { printf "%-44s 4x the file takes %.2fx the time\n", "  growth", b / a }'
}

peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

echo "== rosterlist, output to /dev/null"
versus_cat "rosterlist 200,000 records" "$data/players-200k" \
  "$bin/rosterlist/rosterlist $data/players-200k"
small=$tool_median
versus_cat "rosterlist 800,000 records" "$data/players-800k" \
  "$bin/rosterlist/rosterlist $data/players-800k"
growth "$small" "$tool_median"
echo "  peak memory: $(peak_kib "$bin/rosterlist/rosterlist" "$data/empty") KiB (empty file)," \
  "$(peak_kib "$bin/rosterlist/rosterlist" "$data/players-200k") KiB (200,000)," \
  "$(peak_kib "$bin/rosterlist/rosterlist" "$data/players-800k") KiB (800,000)"

echo "== postcheck"
versus_cat "postcheck 1,000,000 records, 10 names" "$data/mail-1m-10" \
  "$bin/postcheck/postcheck $data/mail-1m-10 Alal0"
small=$tool_median
versus_cat "postcheck 4,000,000 records, 10 names" "$data/mail-4m-10" \
  "$bin/postcheck/postcheck $data/mail-4m-10 Alal0"
growth "$small" "$tool_median"
versus_cat "postcheck 1,000,000 records, 1,000 names" "$data/mail-1m-1000" \
  "$bin/postcheck/postcheck $data/mail-1m-1000 Alal0"

empty_kib=$(peak_kib "$bin/postcheck/postcheck" "$data/empty" Alal0 || true)
for file in mail-1m-10 mail-1m-1000 mail-4m-10; do
  full_kib=$(peak_kib "$bin/postcheck/postcheck" "$data/$file" Alal0)
  waiting=$(awk '{ print $3 }' "$data/$file.summary")
  awk -v f="$full_kib" -v e="$empty_kib" -v w="$waiting" -v name="$file" 'BEGIN {
    printf "  peak memory %-14s %6d KiB, %6d KiB above an empty file: %.1f bytes per waiting message (%d)\n",
           name, f, f - e, (f - e) * 1024 / w, w }'
done
