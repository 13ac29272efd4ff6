#include "player_record.h"

#include <bit>
#include <cstdint>
#include <cstring>

// SSE2 on x86-64, where every processor has it, as the mail index does;
// elsewhere 64-bit words do the same work.
#if defined(__SSE2__) && defined(__x86_64__)
#define VECTOR_NAME_LENGTH 1
#include <emmintrin.h>
#endif

namespace {

#ifndef VECTOR_NAME_LENGTH
// copy begins: the zero bytes of a word, as in postcheck/recipient_key.h
inline constexpr std::uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7F;

// The high bit of each byte of `word` that is zero, and no other bit; exact
// for every byte, as no carry leaves a byte.
inline std::uint64_t zero_byte_flags(std::uint64_t word) {
  return ~(((word & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | word) & ~LOW_SEVEN_BITS;
}

// Bit k set when byte k of `word`, counted in memory order, is zero.
inline std::uint32_t zero_byte_mask(std::uint64_t word) {
  // Each byte's flag moves to its own bit of the top byte, memory byte k to
  // bit k (on a big-endian host memory byte k is the word's byte 7 - k); no
  // two products meet.
  constexpr std::uint64_t GATHER =
      std::endian::native == std::endian::little ? 0x0102040810204080u : 0x8040201008040201u;
  return static_cast<std::uint32_t>(((zero_byte_flags(word) >> 7) * GATHER) >> 56);
}
// copy ends
#endif

// Where the name ends: at the first zero byte of its field, or with the
// field, as a name that fills it has no terminator and stops at the record's
// end. Many bytes at a time (sixteen with SSE2, eight elsewhere), and without
// a branch on the name's length, which varies from one record to the next.
// memchr's call and set-up cost more than its search for a field this short:
// this buys about 4% of a listing's instructions (docs/performance.md).
std::size_t name_length(const unsigned char* field) {
  static_assert(NAME_SIZE == 33, "two blocks of sixteen bytes and one more");
  // Bit i set when byte i of the field is zero.
  std::uint64_t zeros = field[32] == 0 ? std::uint64_t{1} << 32 : 0;
#ifdef VECTOR_NAME_LENGTH
  const __m128i zero = _mm_setzero_si128();
  for (std::size_t half = 0; half < 2; ++half) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + 16 * half));
    const auto found = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
    zeros |= std::uint64_t{found} << (16 * half);
  }
#else
  for (std::size_t w = 0; w < 4; ++w) {
    std::uint64_t word;
    std::memcpy(&word, field + w * sizeof word, sizeof word);
    zeros |= std::uint64_t{zero_byte_mask(word)} << (w * sizeof word);
  }
#endif
  const auto first_zero = static_cast<std::size_t>(std::countr_zero(zeros));
  return first_zero < NAME_SIZE ? first_zero : NAME_SIZE;
}

}  // namespace

player_record decode_player_record(const unsigned char* bytes) {
  player_record record{bytes[SEX_OFFSET],
                       bytes[CLASS_OFFSET],
                       bytes[LEVEL_OFFSET],
                       decode_fixed32(bytes + GOLD_OFFSET),
                       decode_fixed32(bytes + BANK_OFFSET),
                       decode_fixed32(bytes + PLAYER_ID_OFFSET),
                       {},
                       0};
  std::memcpy(record.name_field, bytes + NAME_OFFSET, NAME_SIZE);
  record.name_length = name_length(bytes + NAME_OFFSET);
  return record;
}

char sex_letter(unsigned char sex) {
  switch (sex) {
    case 0:
      return 'N';
    case 1:
      return 'M';
    case 2:
      return 'F';
    default:
      return '-';
  }
}

const char* class_abbrev(unsigned char char_class) {
  switch (char_class) {
    case 1:
      return "Mu";
    case 2:
      return "Cl";
    case 3:
      return "Th";
    case 4:
      return "Wa";
    default:
      return "--";
  }
}
