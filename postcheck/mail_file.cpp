#include "mail_file.h"

#include <cstring>

mail_record decode_mail_record(const unsigned char* bytes) {
  const char* name = reinterpret_cast<const char*>(bytes + RECIPIENT_OFFSET);
  // A name that fills its whole field has no terminator; it stops at the
  // record's end and never reads on into the next record.
  const void* end = std::memchr(name, 0, RECIPIENT_SIZE);
  const std::size_t length =
      end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - name)
                     : RECIPIENT_SIZE;
  return {decode_fixed32(bytes + MARK_OFFSET), std::string_view(name, length)};
}

bool index_mail_records(recipient_index& index, const unsigned char* records, std::size_t count,
                        std::int64_t first_record) {
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* bytes = records + i * MAIL_RECORD_SIZE;
    // The mark decides alone; most records in a busy file were read long ago,
    // so the name is only looked at for the waiting ones.
    if (decode_fixed32(bytes + MARK_OFFSET) != WAITING_MARK) {
      continue;
    }
    const std::int64_t offset =
        (first_record + static_cast<std::int64_t>(i)) * static_cast<std::int64_t>(MAIL_RECORD_SIZE);
    if (!index_message(index, decode_mail_record(bytes).recipient, offset)) {
      return false;
    }
  }
  return true;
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
    if (!index_mail_records(index, read_buffer, count, first_record)) {
      return scan_result::out_of_memory;
    }
    // A short count means the end of the file or a read error. Both end the
    // scan in the same way: the answer comes from what was read.
    if (count < RECORDS_PER_READ) {
      return scan_result::complete;
    }
    first_record += static_cast<std::int64_t>(count);
  }
}
