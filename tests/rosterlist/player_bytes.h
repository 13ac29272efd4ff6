// Test helper: player records as the game writes them, built byte by byte
// rather than with the reader's own constants, so that a wrong offset in the
// reader shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct player_fields {
  unsigned char sex, char_class, level;
  std::int32_t gold, bank, player_id;
  std::string name;  // stored as given, cut or zero-padded to the 33-byte field
};

inline void put_le32(std::string& bytes, std::size_t at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<char>(bits >> (8 * i));
  }
}

inline std::string record_bytes(const player_fields& f) {
  std::string bytes(1180, '\x5a');  // filler that must never show in a line
  bytes[0] = static_cast<char>(f.sex);
  bytes[1] = static_cast<char>(f.char_class);
  bytes[2] = static_cast<char>(f.level);
  put_le32(bytes, 364, f.gold);
  put_le32(bytes, 368, f.bank);
  put_le32(bytes, 1020, f.player_id);
  std::string name = f.name.substr(0, 33);
  name.resize(33, '\0');
  bytes.replace(1147, 33, name);
  return bytes;
}

inline const unsigned char* data(const std::string& bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}
