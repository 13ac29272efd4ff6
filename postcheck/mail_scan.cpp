// The scan of the mail file: its whole records, read a block at a time, and
// each waiting message among them given to the index.
#include "mail_scan.h"

scan_result index_mail_records(recipient_index& index, const unsigned char* records,
                               std::size_t count, std::int64_t first_record) {
  for (std::size_t i = 0; i < count; ++i) {
    const mail_record record = decode_mail_record(records + i * MAIL_RECORD_SIZE);
    // The mark decides alone; the name is only looked at for waiting mail.
    if (record.mark != WAITING_MARK) {
      continue;
    }
    const index_result indexed =
        index_name_field(index, record.recipient, first_record + static_cast<std::int64_t>(i));
    if (indexed != index_result::indexed) {
      return indexed == index_result::too_large ? scan_result::too_large
                                                : scan_result::out_of_memory;
    }
  }
  return scan_result::complete;
}

namespace {
// A whole number of records per read, so that a record never straddles two
// reads, near 128 KiB: smaller reads cost more in system calls, larger ones
// gain nothing (docs/performance.md).
constexpr std::size_t RECORDS_PER_READ = 1311;
// In static storage, not on the stack, which a small limit must not make
// fail, nor from malloc, which could: the process scans one file.
unsigned char read_buffer[RECORDS_PER_READ * MAIL_RECORD_SIZE];
}  // namespace

scan_result scan_mail_stream(std::FILE* mail, recipient_index& index) {
  // Reads go straight into read_buffer; a stdio buffer in between would
  // only add a copy.
  std::setvbuf(mail, nullptr, _IONBF, 0);
  std::int64_t first_record = 0;
  for (;;) {
    // fread counts whole records only, so a short piece at the end of the
    // file is dropped here without further ado.
    const std::size_t count = std::fread(read_buffer, MAIL_RECORD_SIZE, RECORDS_PER_READ, mail);
    const scan_result indexed = index_mail_records(index, read_buffer, count, first_record);
    if (indexed != scan_result::complete) {
      return indexed;
    }
    // A short count means the end of the file or a read error. Both end the
    // scan in the same way: the answer comes from what was read.
    if (count < RECORDS_PER_READ) {
      return scan_result::complete;
    }
    first_record += static_cast<std::int64_t>(count);
  }
}
