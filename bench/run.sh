#!/usr/bin/env bash
# Whole-process timings of both tools against `cat FILE >/dev/null` of the
# same file, with a warm page cache, and instructions counted beside them.
#
# The method, for every figure: the commands of a row run side by side in
# rounds (bench/interleave.py), each round running every command once in a
# shuffled order, and a command's figure is the fastest of its rounds: the
# work is the same every time, and a shared machine's noise can only slow a
# run down. In the same rounds each tool runs on an empty file too: the
# start-up that every run pays, shown beside the ratios. For postcheck,
# valgrind's callgrind counts the instructions per waiting message (less
# those on the empty file), the same on every run (bench/instructions.py).
#
# Prints the tables, the growth from 1x to 4x the file and peak memory;
# writes every figure to build/bench/results.csv (and those of the other
# builds to build/bench/others.csv, postcheck's instructions on every shape
# of name to build/bench/shapes.csv, and the start-up's to
# build/bench/startup.csv), draws build/bench/bench-size.svg (time
# against file size) and build/bench/bench-names.svg (postcheck's time
# against the number of distinct names) with gnuplot, and runs the
# micro-benchmarks into build/bench/micro.txt. Installs what it needs and is
# missing (Debian packages), with apt-get, as root or through sudo.
#
# Besides the release preset's programs, it builds them the ways users do
# and times each against the release build in the same rounds, case by case:
# the default preset, Debian's flags (dpkg-buildflags, build type None), a
# plain `cmake -B` with no build type, and clang at -O2.
#
# BENCH_RUNS (default 30) rounds per row; BENCH_DATA (default
# build/bench-data) holds the generated files, kept between runs;
# BENCH_BEFORE, folders of other builds, each holding postcheck/postcheck
# and rosterlist/rosterlist, as NAME=DIR (a bare DIR is named "before"),
# times and counts those in the same rounds, a column each; BENCH_DOCS=1
# copies the pictures into docs/, where the performance page shows them.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${BENCH_RUNS:-30}
data=${BENCH_DATA:-build/bench-data}
out=build/bench
# The other builds: names and folders.
before_names=() before_dirs=()
for entry in ${BENCH_BEFORE:-}; do
  case $entry in
    *=*) before_names+=("${entry%%=*}") before_dirs+=("${entry#*=}") ;;
    *) before_names+=(before) before_dirs+=("$entry") ;;
  esac
done
echo "The benchmark writes 5.5 GB of data files into $data, kept for the next run,"
echo "and takes about 30 minutes with $runs rounds per row on a 2-core machine."

. scripts/install_missing.sh
install_missing cmake g++ clang-14 dpkg-dev ninja-build python3 time gnuplot-nox libbenchmark-dev \
  valgrind

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
bin=build/release

# The other builds, programs only, each in build/bench-builds/NAME.
builds=build/bench-builds
other_builds=(default debian plain clang)
build_programs() {
  local name=$1
  shift
  env "$@" >/dev/null
  cmake --build "$builds/$name" --target postcheck rosterlist >/dev/null
}
cmake --preset default >/dev/null
cmake --build --preset default --target postcheck rosterlist >/dev/null
mkdir -p "$builds"
# The micro-benchmarks, with the release preset's flags, in a build of their
# own.
cmake --preset release -B "$builds/micro" -DGAMETOOLS_MICRO_BENCH=ON >/dev/null
cmake --build "$builds/micro" --target micro_bench >/dev/null
ln -sfn "$PWD/build/default" "$builds/default"
# CMake reads CXXFLAGS but not CPPFLAGS: Debian's packaging folds them in.
build_programs debian CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$builds/debian" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF
build_programs plain cmake -S . -B "$builds/plain" -G Ninja -DBUILD_TESTING=OFF
build_programs clang CC=clang-14 CXX=clang++-14 CXXFLAGS=-O2 \
  cmake -S . -B "$builds/clang" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF
# The release build with the index's word form of the group compare, which
# ARM, i686 and s390x run: counted beside the others on crafted names.
build_programs words cmake --preset release -B "$builds/words" -DCMAKE_CXX_FLAGS=-DPOSTCHECK_PORTABLE_KEYS
mkdir -p "$data" "$out/plot"
rm -f "$out"/plot/*.dat
echo "case,tool,file_mb,names,fastest_ms,cat_fastest_ms,ratio,random_fastest_ms,ratio_to_random,startup_ms,instructions_per_message" \
  >"$out/results.csv"
echo "case,build,fastest_ms,instructions_per_message" >"$out/others.csv"

# generate NAME KIND ARGS...: `gendata KIND FILE ARGS...` once, into
# $data/NAME; gendata's count of waiting messages is kept beside it.
generate() {
  local name=$1 kind=$2 file=$data/$1
  shift 2
  if [ ! -e "$file" ]; then
    "$bin/tools/gendata" "$kind" "$file.tmp" "$@" >"$file.summary"
    mv "$file.tmp" "$file"
  fi
}
generate players-200k players 200000
generate players-400k players 400000
generate players-800k players 800000
generate mail-1m-10 mail 1000000 10 70
generate mail-2m-10 mail 2000000 10 70
generate mail-4m-10 mail 4000000 10 70
for names in 100 1000 10000; do
  generate "mail-1m-$names" mail 1000000 "$names" 70
done
generate mail-160k-long mail 160000 1 100 1 50
for names in 1000 3000 10000 30000 100000; do
  generate "distinct-$names" distinct "$names"
done
# The shapes of name that games give (numbered, tagged, titled, guests
# among others, shared suffixes, syllables), and names over two or three
# letters, where a byte tells little (gendata's NAME_SHAPES).
shapes=(random syllables numbered five-digits leading-digits inner-digits clan title middle suffix
  mixed mixed-short trap two-letters three-letters case il-pairs)
counts=(10 100 1000)
for shape in "${shapes[@]}"; do
  generate "shape-1m-$shape" shaped "$shape" 1000000 1000 70
  for names in "${counts[@]}"; do
    generate "shape-200k-$shape-$names" shaped "$shape" 200000 "$names" 70
  done
  # At most 2,028 names of the trap's shape are distinct.
  [ "$shape" = trap ] || generate "distinct-8000-$shape" distinct 8000 "$shape"
done
for shape in random numbered two-letters three-letters; do
  generate "distinct-50000-$shape" distinct 50000 "$shape"
done
# Fewer than 100,000 names over two letters are 15 letters or shorter.
for shape in random numbered three-letters; do
  generate "distinct-100000-$shape" distinct 100000 "$shape"
done
# Names made against the index by someone who reads its code (gendata's
# last shapes), beside random names and names over few letters.
crafted=(sample-trap moving late-shift)
for names in 1000 10000 100000; do
  for shape in random "${crafted[@]}" three-letters two-letters; do
    [ "$shape-$names" = two-letters-100000 ] || generate "distinct-$names-$shape" distinct "$names" "$shape"
  done
done
: >"$data/empty"

megabytes() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1e6 }'; }

# fastest NAME CSV: the fastest of the runs of one command, in milliseconds,
# the figure of the method above (the median swung by 15% between two runs
# of one program in the same rounds).
fastest() { awk -F, -v name="$1" '$1 == name { printf "%.2f", $7 * 1000 }' "$2"; }

# side_by_side CSV -n NAME COMMAND...: the commands timed in the same rounds,
# so that their times share the machine's moments (bench/interleave.py,
# whose CSV has hyperfine's columns), into CSV; their output goes into
# /dev/null, or into a pipe when $output is pipe.
side_by_side() {
  local csv=$1 pairs=()
  shift
  while (($# > 0)); do
    pairs+=("$2" "$3")
    shift 3
  done
  python3 bench/interleave.py "$runs" 3 "${output:-null}" "$csv" "${pairs[@]}"
}

# waiting NAME: the waiting messages in $data/NAME, as gendata counted them.
waiting() { awk 'NR == 1 { print $3 }' "$data/$1.summary"; }

# per_message PROGRAM NAME ARGS...: instructions per waiting message of
# `PROGRAM $data/NAME ARGS...`, less those on the empty file (callgrind).
per_message() {
  local program=$1 name=$2
  shift 2
  python3 bench/instructions.py "$program" "$data/empty" "$data/$name" "$(waiting "$name")" "$@"
}

# befores_text CSV TOOL TITLE NAME ARGS...: the other builds' figures in
# CSV as text for a row, their instructions too for postcheck, and in
# others.csv; NAME is the data file's.
befores_text() {
  local csv=$1 tool=$2 title=$3 name=$4 i text="" ms instructions=""
  shift 4
  for i in "${!before_names[@]}"; do
    ms=$(fastest "${before_names[i]}" "$csv")
    if [ "$tool" = postcheck ]; then
      instructions=$(per_message "${before_dirs[i]}/postcheck/postcheck" "$name" "$@")
    fi
    text+=$(printf '   %s %8.1f ms%s' "${before_names[i]}" "$ms" \
      "${instructions:+, $instructions instructions per message}")
    echo "\"$title\",${before_names[i]},$ms,$instructions" >>"$out/others.csv"
  done
  printf '%s' "$text"
}

# versus_cat CASE TOOL NAME NAMES ARGS...: the tool (and the other builds,
# if any) against cat on the data file NAME, with the tool's start-up on
# the empty file, in the same rounds, their output into /dev/null, or into
# a pipe when $output is pipe. Sets $tool_ms, $cat_ms and $file_mb, prints
# a table row and adds it to the CSV.
versus_cat() {
  local title=$1 tool=$2 name=$3 names=$4
  shift 4
  local file=$data/$name csv i
  csv=$(mktemp)
  local commands=(-n cat "cat $file" -n tool "$bin/$tool/$tool $file $*"
    -n startup "$bin/$tool/$tool $data/empty $*")
  for i in "${!before_names[@]}"; do
    commands+=(-n "${before_names[i]}" "${before_dirs[i]}/$tool/$tool $file $*")
  done
  cat "$file" >/dev/null # into the page cache
  side_by_side "$csv" "${commands[@]}"
  cat_ms=$(fastest cat "$csv")
  tool_ms=$(fastest tool "$csv")
  file_mb=$(megabytes "$file")
  local ratio startup_ms instructions=""
  ratio=$(awk -v t="$tool_ms" -v c="$cat_ms" 'BEGIN { printf "%.2f", t / c }')
  startup_ms=$(fastest startup "$csv")
  if [ "$tool" = postcheck ]; then
    instructions=$(per_message "$bin/postcheck/postcheck" "$name" "$@")
  fi
  printf '%-46s cat %7.1f ms   tool %8.1f ms %6.2fx%s   start-up %5.1f ms%s\n' "$title" \
    "$cat_ms" "$tool_ms" "$ratio" "${instructions:+, $instructions instructions per message}" \
    "$startup_ms" "$(befores_text "$csv" "$tool" "$title" "$name" "$@")"
  echo "\"$title\",$tool,$file_mb,$names,$tool_ms,$cat_ms,$ratio,,,$startup_ms,$instructions" \
    >>"$out/results.csv"
  rm -f "$csv"
}

# query NAME: the name gendata said to ask for in $data/NAME.
query() { sed -n 's/^query: //p' "$data/$1.summary"; }

# versus_random CASE NAME NAMES RANDOM_NAME: postcheck on the data file
# NAME, asked for the name its generator gave, against cat of it and against
# postcheck on RANDOM_NAME, random names of the same counts, in the same
# rounds, with the start-up on the empty file.
versus_random() {
  local title=$1 name=$2 names=$3 random=$4
  local file=$data/$2 csv i
  csv=$(mktemp)
  # interleave.py splits a command as a shell would: the names are quoted, as
  # some hold blanks.
  local commands=(-n cat "cat $file" -n random "$bin/postcheck/postcheck $data/$random '$(query "$random")'"
    -n tool "$bin/postcheck/postcheck $file '$(query "$name")'"
    -n startup "$bin/postcheck/postcheck $data/empty '$(query "$name")'")
  for i in "${!before_names[@]}"; do
    commands+=(-n "${before_names[i]}" "${before_dirs[i]}/postcheck/postcheck $file '$(query "$name")'")
  done
  cat "$file" "$data/$random" >/dev/null
  side_by_side "$csv" "${commands[@]}"
  local cat_ms tool_ms random_ms startup_ms instructions
  cat_ms=$(fastest cat "$csv")
  tool_ms=$(fastest tool "$csv")
  random_ms=$(fastest random "$csv")
  startup_ms=$(fastest startup "$csv")
  instructions=$(per_message "$bin/postcheck/postcheck" "$name" "$(query "$name")")
  awk -v title="$title" -v c="$cat_ms" -v t="$tool_ms" -v r="$random_ms" -v s="$startup_ms" \
    -v i="$instructions" -v extra="$(befores_text "$csv" postcheck "$title" "$name" "$(query "$name")")" \
    'BEGIN { printf "%-46s cat %7.1f ms   tool %8.1f ms %6.2fx, %s instructions per message   random names %8.1f ms, %5.2fx   start-up %5.1f ms%s\n",
             title, c, t, t / c, i, r, t / r, s, extra }'
  awk -v title="$title" -v mb="$(megabytes "$file")" -v n="$names" -v c="$cat_ms" -v t="$tool_ms" \
    -v r="$random_ms" -v s="$startup_ms" -v i="$instructions" \
    'BEGIN { printf "\"%s\",postcheck,%s,%s,%s,%s,%.2f,%s,%.2f,%s,%s\n",
                               title, mb, n, t, c, t / c, r, t / r, s, i }' >>"$out/results.csv"
  rm -f "$csv"
}

growth() {
  awk -v a="$1" -v b="$2" 'BEGIN { printf "%-46s 4x the file takes %.2fx the time\n", "  growth", b / a }'
}

# plot_point SERIES X Y: one point of a picture's series.
plot_point() { echo "$2 $3" >>"$out/plot/$1.dat"; }

peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

echo "== rosterlist, output to /dev/null"
for size in 200k 400k 800k; do
  versus_cat "rosterlist $size records" rosterlist "players-$size" ""
  plot_point rosterlist "$file_mb" "$tool_ms"
  plot_point cat-players "$file_mb" "$cat_ms"
  case $size in 200k) small=$tool_ms ;; 800k) growth "$small" "$tool_ms" ;; esac
done
# Into a pipe, as to a pager or sort: the same path as into /dev/null, with
# the pipe's own cost on both sides.
output=pipe versus_cat "rosterlist 200k records, into a pipe" rosterlist players-200k ""
echo "  peak memory: $(peak_kib "$bin/rosterlist/rosterlist" "$data/empty") KiB (empty file)," \
  "$(peak_kib "$bin/rosterlist/rosterlist" "$data/players-200k") KiB (200k)," \
  "$(peak_kib "$bin/rosterlist/rosterlist" "$data/players-800k") KiB (800k)"

echo "== postcheck, 70% of the records waiting, 10 names"
for size in 1m 2m 4m; do
  versus_cat "postcheck $size records, 10 names" postcheck "mail-$size-10" 10 Alal0
  plot_point postcheck "$file_mb" "$tool_ms"
  plot_point cat-mail "$file_mb" "$cat_ms"
  case $size in 1m) small=$tool_ms ;; 4m) growth "$small" "$tool_ms" ;; esac
done

echo "== postcheck, distinct names"
plot_point names-1m 10 "$small"
for names in 100 1000 10000; do
  versus_cat "postcheck 1m records, $names names" postcheck "mail-1m-$names" "$names" Alal0
  plot_point names-1m "$names" "$tool_ms"
done
for names in 1000 3000 10000 30000 100000; do
  versus_cat "postcheck $names messages, each a name of its own" postcheck \
    "distinct-$names" "$names" Alal0
  plot_point names-distinct "$names" "$tool_ms"
done
versus_cat "postcheck 160k messages, half to a long name" postcheck mail-160k-long 2 Alal0

echo "== postcheck, shapes of name: 1m records, 1,000 names, 70% waiting"
for shape in "${shapes[@]}"; do
  versus_random "postcheck 1m records, $shape names" "shape-1m-$shape" 1000 shape-1m-random
done
echo "== postcheck, shapes of name: messages each to a name of its own"
for shape in random numbered two-letters three-letters; do
  versus_random "postcheck 50000 $shape names, one message each" "distinct-50000-$shape" 50000 \
    distinct-50000-random
done
# At 100,000 this build alone: a rule of the other builds can take minutes
# a run there, and hours under callgrind.
saved_names=("${before_names[@]}") saved_dirs=("${before_dirs[@]}")
before_names=() before_dirs=()
for shape in random numbered three-letters; do
  versus_random "postcheck 100000 $shape names, one message each" "distinct-100000-$shape" 100000 \
    distinct-100000-random
done

echo "== postcheck, crafted names: 100,000 names, a message each"
for shape in "${crafted[@]}"; do
  versus_random "postcheck 100000 $shape names, one message each" "distinct-100000-$shape" 100000 \
    distinct-100000-random
done
before_names=("${saved_names[@]}") before_dirs=("${saved_dirs[@]}")

# The worst case of any file: instructions per waiting message where every
# message is to a name of its own, for names crafted against the index,
# beside random names of the same count (as a ratio), on the release and
# default presets and the word form's release build; into crafted.csv. At
# 100,000 names only these: another rule can take hours under callgrind.
echo "== postcheck, crafted names: instructions per waiting message, and against random names"
printf '%-15s %-10s %18s %18s %18s\n' shape build 1000 10000 100000
echo "shape,build,names,instructions_per_message,random_instructions_per_message" >"$out/crafted.csv"
declare -A random_instructions=()
for shape in random "${crafted[@]}" three-letters two-letters; do
  for build in release default words; do
    program=$bin/postcheck/postcheck
    [ "$build" = release ] || program=$builds/$build/postcheck/postcheck
    row=$(printf '%-15s %-10s' "$shape" "$build")
    for names in 1000 10000 100000; do
      file=distinct-$names-$shape
      if [ ! -e "$data/$file" ]; then
        row+=$(printf ' %18s' -)
        continue
      fi
      instructions=$(per_message "$program" "$file" Nobody)
      [ "$shape" = random ] && random_instructions["$build-$names"]=$instructions
      row+=$(awk -v i="$instructions" -v r="${random_instructions["$build-$names"]}" \
        'BEGIN { printf " %9.0f (%4.2fx)", i, i / r }')
      echo "$shape,$build,$names,$instructions,${random_instructions["$build-$names"]}" >>"$out/crafted.csv"
    done
    echo "$row"
  done
done

# shape_row SHAPE: instructions per waiting message of SHAPE at each count
# of names in 200,000 records, 70% waiting, and with 8,000 names a message
# each, beside random names of the same counts (as a ratio), for this
# build and the others; into shapes.csv.
shape_row() {
  local shape=$1 names file program row build i instructions random
  local programs=("$bin/postcheck/postcheck") builds=(release)
  for i in "${!before_names[@]}"; do
    programs+=("${before_dirs[i]}/postcheck/postcheck") builds+=("${before_names[i]}")
  done
  for i in "${!programs[@]}"; do
    row=$(printf '%-15s %-10s' "$shape" "${builds[i]}")
    for names in "${counts[@]}" 8000; do
      file=shape-200k-$shape-$names random=shape-200k-random-$names
      if [ "$names" = 8000 ]; then
        file=distinct-8000-$shape random=distinct-8000-random
      fi
      if [ ! -e "$data/$file" ]; then
        row+=$(printf ' %15s' -)
        continue
      fi
      instructions=$(per_message "${programs[i]}" "$file" "$(query "$file")")
      random_instructions["${builds[i]}-$names"]=${random_instructions["${builds[i]}-$names"]:-$(
        per_message "${programs[i]}" "$random" "$(query "$random")")}
      row+=$(awk -v i="$instructions" -v r="${random_instructions["${builds[i]}-$names"]}" \
        'BEGIN { printf " %7.0f (%4.2fx)", i, i / r }')
      echo "$shape,${builds[i]},$names,$instructions,${random_instructions["${builds[i]}-$names"]}" \
        >>"$out/shapes.csv"
    done
    echo "$row"
  done
}

echo "== postcheck, shapes of name: instructions per waiting message, and against random names"
echo "   200,000 records, 70% waiting, 10, 100 and 1,000 names; 8,000 names, a message each"
printf '%-15s %-10s %15s %15s %15s %15s\n' shape build 10 100 1000 "8000 distinct"
echo "shape,build,names,instructions_per_message,random_instructions_per_message" >"$out/shapes.csv"
random_instructions=()
for shape in "${shapes[@]}"; do
  shape_row "$shape"
done

# versus_builds CASE TOOL NAME [QUERY]: the tool as each build makes it, on
# the data file NAME (and postcheck asked for QUERY), in the same rounds,
# each against the release build, with postcheck's instructions per waiting
# message beside each.
versus_builds() {
  local title=$1 tool=$2 name=$3 query=("${@:4}")
  local file=$data/$name csv build
  # interleave.py splits a command as a shell would: the query is quoted.
  local argument=${query:+ \'$query\'}
  local commands=(-n release "$bin/$tool/$tool $file$argument")
  csv=$(mktemp)
  for build in "${other_builds[@]}"; do
    commands+=(-n "$build" "$builds/$build/$tool/$tool $file$argument")
  done
  cat "$file" >/dev/null
  side_by_side "$csv" "${commands[@]}"
  local release_ms row instructions=""
  release_ms=$(fastest release "$csv")
  if [ "$tool" = postcheck ]; then
    instructions=", $(per_message "$bin/postcheck/postcheck" "$name" "${query[@]}")"
  fi
  row=$(printf '%-46s release %7.1f ms%s' "$title" "$release_ms" "$instructions")
  for build in "${other_builds[@]}"; do
    if [ "$tool" = postcheck ]; then
      instructions=", $(per_message "$builds/$build/postcheck/postcheck" "$name" "${query[@]}")"
    fi
    row+=$(awk -v n="$build" -v t="$(fastest "$build" "$csv")" -v r="$release_ms" -v i="$instructions" \
      'BEGIN { printf "   %s %5.2fx%s", n, t / r, i }')
  done
  echo "$row"
  rm -f "$csv"
}

# Start-up: what a login's check and a short listing pay before any work,
# for the builds that ship (release: the packages; portable: the static
# archives) and the default preset's, against true and cat. Every command
# runs with an empty environment, as under `env -i`, its output into
# /dev/null; the last row lists onto a terminal in UTF-8, where the
# packaged rosterlist loads the locale. The small files:
#   gendata mail FILE 200 10 70      200 records, 10 names, 70% waiting
#   gendata players FILE 50          50 players
cmake --preset portable >/dev/null
cmake --build --preset portable --target postcheck rosterlist >/dev/null
generate startup-mail mail 200 10 70
generate startup-players players 50
startup_names=(release default portable)
startup_dirs=("$bin" build/default build/portable)
startup_cases=("postcheck, empty file|postcheck/postcheck $data/empty Alal0"
  "postcheck, 200 records|postcheck/postcheck $data/startup-mail Alal0"
  "rosterlist, empty file|rosterlist/rosterlist $data/empty"
  "rosterlist, 50 players|rosterlist/rosterlist $data/startup-players")
echo "case,build,instructions,fastest_ms" >"$out/startup.csv"
# startup_table OUTPUT ENV CASES...: each case ("TITLE|COMMAND", COMMAND
# within a build's folder) in every build, and true and cat, timed in the
# same rounds, and counted; a row each.
startup_table() {
  local output=$1 env=$2 csv n i title words pairs=() terminal=()
  shift 2
  [ "$output" = terminal ] && terminal=(--terminal)
  # Each command goes by a name of its own in the rounds: case n of build i.
  pairs=(true /usr/bin/true cat "/usr/bin/cat $data/startup-mail")
  for ((n = 0; n < $#; n++)); do
    local entry=${*:n+1:1}
    for i in "${!startup_names[@]}"; do
      pairs+=("c$n-$i" "$PWD/${startup_dirs[i]}/${entry#*|}")
    done
  done
  csv=$(mktemp)
  python3 bench/interleave.py "$runs" 3 "$output" "$csv" "--env=$env" "${pairs[@]}"
  startup_cell() {
    local name=$1 build=$2 counted ms
    shift 2
    counted=$(python3 bench/instructions.py --whole "${terminal[@]}" "--env=$env" "$@")
    ms=$(fastest "$name" "$csv")
    printf ' %10d %5.2f ms' "$counted" "$ms"
    echo "\"$title\",$build,$counted,$ms" >>"$out/startup.csv"
  }
  title=true
  echo "$(printf '%-40s' "$title")$(startup_cell true all /usr/bin/true)"
  title="cat, the 200 records"
  echo "$(printf '%-40s' "$title")$(startup_cell cat all /usr/bin/cat "$data/startup-mail")"
  for ((n = 0; n < $#; n++)); do
    local entry=${*:n+1:1} row
    title=${entry%%|*}
    row=$(printf '%-40s' "$title")
    for i in "${!startup_names[@]}"; do
      read -ra words <<<"$PWD/${startup_dirs[i]}/${entry#*|}"
      row+=$(startup_cell "c$n-$i" "${startup_names[i]}" "${words[@]}")
    done
    echo "$row"
  done
  rm -f "$csv"
}
echo "== start-up: instructions (callgrind) and fastest time, empty environment, output to /dev/null"
printf '%-40s %19s %19s %19s\n' "" release default portable
startup_table null "" "${startup_cases[@]}"
echo "== start-up on a terminal, LC_ALL=C.UTF-8"
startup_table terminal "LC_ALL=C.UTF-8" "rosterlist, 50 players, on a terminal|rosterlist/rosterlist $data/startup-players"

echo "== the builds users make, each against the release preset's (instructions per message)"
versus_builds "postcheck 1m records, 1,000 random names" postcheck shape-1m-random \
  "$(query shape-1m-random)"
versus_builds "postcheck 1m records, 10 names" postcheck mail-1m-10 Alal0
versus_builds "rosterlist 200k records" rosterlist players-200k

echo "== postcheck memory"
empty_kib=$(peak_kib "$bin/postcheck/postcheck" "$data/empty" Alal0 || true)
for file in mail-1m-10 mail-1m-1000 mail-4m-10 mail-160k-long; do
  full_kib=$(peak_kib "$bin/postcheck/postcheck" "$data/$file" Alal0 || true)
  waiting=$(awk '{ print $3 }' "$data/$file.summary")
  awk -v f="$full_kib" -v e="$empty_kib" -v w="$waiting" -v name="$file" 'BEGIN {
    printf "  peak memory %-16s %7d KiB, %7d KiB above an empty file: %.1f bytes per waiting message (%d)\n",
           name, f, f - e, (f - e) * 1024 / w, w }'
done

gnuplot -e "data='$out/plot'; pictures='$out'" bench/plot.gp
copied=""
if [ "${BENCH_DOCS:-}" = 1 ]; then
  cp "$out/bench-size.svg" "$out/bench-names.svg" docs/
  copied="; copied the pictures into docs/"
fi

echo "== micro-benchmarks"
"$builds/micro/bench/micro_bench" 2>&1 | tee "$out/micro.txt"
echo "== wrote $out/results.csv, $out/shapes.csv, $out/crafted.csv, $out/startup.csv, $out/bench-size.svg, $out/bench-names.svg, $out/micro.txt$copied"
