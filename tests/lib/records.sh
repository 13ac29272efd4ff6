# The game's records, from the one writer of them (records.py), and the
# listings that rosterlist makes of them.

# mail_record MARK RECIPIENT; player_record SEX CLASS LEVEL GOLD BANK ID NAME
mail_record() { python3 "$TESTS/records.py" mail "$@"; }
player_record() { python3 "$TESTS/records.py" player "$@"; }

# For names on terminals, with names given as the names of bash arrays:
# named_players NAMES: a player file, record i (from 0) named NAMES[i], with
# identifier 100 + i and gold i. stored_listing NAMES [LINE_END]: its listing
# as stored, padded by bytes. shown_listing SHOWN COLUMNS: its listing as a
# terminal is to show it, each name as SHOWN[i], padded to 16 of the
# COLUMNS[i] it takes. same_columns ENCODING FILE: whether every line of FILE
# takes the same 67 columns, as Python's Unicode database counts them.
named_players() {
  local -n names=$1
  printf '%s\0' "${names[@]}" | python3 "$TESTS/records.py" players
}
stored_listing() {
  local i
  local -n names=$1
  for i in "${!names[@]}"; do
    printf '%5d. ID: %5d (M) [27 Wa] %-16s %9dg %9db%s' $((i + 1)) $((100 + i)) "${names[i]}" \
      "$i" -1 "${2:-$'\n'}"
  done
}
shown_listing() {
  local i pad
  local -n names=$1 columns=$2
  for i in "${!names[@]}"; do
    pad=$((columns[i] < 16 ? 16 - columns[i] : 0))
    printf '%5d. ID: %5d (M) [27 Wa] %s%*s %9dg %9db\n' $((i + 1)) $((100 + i)) "${names[i]}" \
      "$pad" "" "$i" -1
  done
}
same_columns() {
  python3 "$TESTS/columns.py" "$1" <"$2" | sort -u >"$WORK/widths"
  echo "  columns of the lines: $(tr '\n' ' ' <"$WORK/widths")"
  [ "$(cat "$WORK/widths")" = 67 ]
}

# listing_line SEQUENCE ID SEX LEVEL CLASS NAME GOLD BANK: the line that
# rosterlist prints, from the shell's own printf with the listing's format.
listing_line() { printf '%5d. ID: %5d (%c) [%2d %s] %-16s %9dg %9db\n' "$@"; }

# double FILE TIMES: FILE is doubled in place TIMES times, so that a test
# file passes stdio's and the tools' buffers many times over, quickly.
double() {
  local i
  for ((i = 0; i < $2; i++)); do cat "$1" "$1" >"$1.twice" && mv "$1.twice" "$1"; done
}
