#!/usr/bin/env bash
# The last record that the index numbers, and the one past it, in a sparse
# mail file of 429 GB: record 4,294,967,295 (at byte 429,496,729,500) is
# answered; one waiting record more, and the file is reported as too large.
# Reading the holes takes minutes, so this is not run by default:
#   ctest --preset default -C huge -R postcheck_past_32_bit_records
# usage: past_32_bits.sh TOOL...   (TOOL may start with an emulator)
TOOL=("$@")
. "$(dirname "$0")/../lib.sh"

mail=$WORK/mail
mail_record -1 First >"$mail"
mail_record -1 Last | dd of="$mail" bs=100 seek=4294967295 conv=notrunc status=none
check "the file is sparse, 429,496,729,600 bytes" \
  test "$(stat -c %s "$mail")" = 429496729600 -a "$(du -k "$mail" | cut -f1)" -lt 1024
expect "record 4,294,967,295 is answered" 0 "" "" -- "${TOOL[@]}" "$mail" Last
mail_record -1 Past >>"$mail"
expect "a waiting record after it: the file is too large" 1 "" \
  "Error indexing mail file: File too large"$'\n' -- "${TOOL[@]}" "$mail" First
finish
