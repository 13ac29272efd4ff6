// The scan of the mail file: every waiting message of it into the recipient
// index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "mail_file.h"
#include "recipient_index.h"

// The index reads a key's worth of the name field; the field always has it.
static_assert(RECIPIENT_SIZE >= RECIPIENT_KEY_SIZE);
// And it keeps a message's offset as the number of its record.
static_assert(OFFSET_STEP == MAIL_RECORD_SIZE);

enum class scan_result {
  complete,
  out_of_memory,
  // A waiting message past what the index holds: a record numbered past 32
  // bits, or more waiting messages than reference numbers.
  too_large,
};

// Adds every waiting message among `count` whole records at `records` to the
// index; the first of them is record number `first_record` of the file, so
// that offsets count every record before it, waiting or not. Stops at a
// message that cannot be indexed, and says why; what was indexed before it
// stays.
scan_result index_mail_records(recipient_index& index, const unsigned char* records,
                               std::size_t count, std::int64_t first_record);

// Reads `mail` from its current position to its end and indexes every
// waiting message in it. A final piece shorter than a record is not a record,
// and a read error is taken as the end of the file: the caller answers from
// whatever was read before it.
scan_result scan_mail_stream(std::FILE* mail, recipient_index& index);
