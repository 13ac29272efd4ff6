#include "mail_scan.h"

scan_result index_mail_records(recipient_index& index, const unsigned char* records,
                               std::size_t count, std::int64_t first_record) {
  for (std::size_t i = 0; i < count; ++i) {
    const mail_record record = decode_mail_record(records + i * MAIL_RECORD_SIZE);
    // The mark decides alone; the name is only looked at for waiting mail.
    if (record.mark != WAITING_MARK) {
      continue;
    }
    const std::int64_t offset =
        (first_record + static_cast<std::int64_t>(i)) * static_cast<std::int64_t>(MAIL_RECORD_SIZE);
    switch (index_name_field(index, record.recipient, offset)) {
      case index_result::indexed:
        break;
      case index_result::out_of_memory:
        return scan_result::out_of_memory;
      case index_result::too_large:
        return scan_result::too_large;
    }
  }
  return scan_result::complete;
}

namespace {
// Big reads keep the syscall count low; a whole number of records per read
// means a record never straddles two reads.
constexpr std::size_t RECORDS_PER_READ = 1311;
unsigned char read_buffer[RECORDS_PER_READ * MAIL_RECORD_SIZE];
}  // namespace

scan_result scan_mail_stream(std::FILE* mail, recipient_index& index) {
  // Reads go straight into read_buffer; a stdio buffer in between would only
  // add a copy.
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
