// The in-memory index of waiting mail: for every player name with waiting
// messages, one node holding the offsets of those messages in the mail file.
//
// It is a singly linked list on purpose. New nodes go to the head, so nodes
// run from the name first met last in the file to the name first met first;
// new references go to the head of their node, newest first. A lookup walks
// the list from the head and compares keys byte for byte: nothing is hashed
// or sorted.
//
// Nodes are carved one after another from blocks, and each new one goes to
// the head. So the list runs through the newest block from its last-carved
// node down to its first, then on through the block before it, and so on:
// the walk follows that order by place rather than by loading each node's
// `next` before it can compare the next key, and it compares the keys of
// WALK_GROUP nodes at once. The `next` links still make the list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// A key holds at most this many characters of a name, then zero bytes.
inline constexpr std::size_t RECIPIENT_KEY_MAX = 15;
inline constexpr std::size_t RECIPIENT_KEY_SIZE = RECIPIENT_KEY_MAX + 1;
static_assert(RECIPIENT_KEY_SIZE == 2 * sizeof(std::uint64_t), "a key compares as two words");

// Offsets are those of records in the mail file, which are all multiples of
// its record size: a reference keeps the record's number, and the offset is
// this many times that.
inline constexpr std::int64_t OFFSET_STEP = 100;

// One waiting message. 8 bytes: a mail file holds millions of them, and
// their memory is most of what the index costs.
struct message_ref {
  // The record's number: its offset is OFFSET_STEP times this. 32 bits hold
  // the records of files up to 429 GB.
  std::uint32_t record;
  // The number of the next older reference in the index's ref_pool, or
  // NO_REF.
  std::uint32_t next;
};

inline constexpr std::uint32_t NO_REF = 0;

inline std::int64_t ref_offset(const message_ref& ref) {
  return OFFSET_STEP * std::int64_t{ref.record};
}

// The references, numbered from 1 in the order they were made and kept in
// chunks of REFS_PER_CHUNK: a reference is found from its number in two
// steps, and the pool grows a chunk at a time, never by copying what it
// holds, so that its peak is what it holds. Only the table of chunks is
// copied as it grows, a pointer per chunk.
inline constexpr std::size_t REFS_PER_CHUNK = 8192;  // 64 KiB

struct ref_pool {
  ref_pool() = default;
  ref_pool(const ref_pool&) = delete;
  ref_pool& operator=(const ref_pool&) = delete;
  ~ref_pool();

  // The reference numbered `number`, which is not NO_REF and was made.
  const message_ref& at(std::uint32_t number) const {
    const std::size_t place = number - 1;
    return chunks[place / REFS_PER_CHUNK][place % REFS_PER_CHUNK];
  }

  // Whether every reference number has been given out.
  bool full() const { return count == MOST_REFS; }

  // Makes a reference and returns its number, or NO_REF when memory or
  // numbers have run out.
  std::uint32_t add(message_ref ref);

  // Numbers run from 1: NO_REF is none.
  static constexpr std::uint32_t MOST_REFS = UINT32_MAX;

  message_ref** chunks = nullptr;
  std::size_t chunk_count = 0;
  std::size_t chunk_room = 0;  // room in `chunks`
  std::uint32_t count = 0;     // references made
};

// The walk compares the keys of this many nodes at once, and only then looks
// at the outcome, so that where a name is found costs no mispredicted branch
// in a short list.
inline constexpr std::size_t WALK_GROUP = 16;

struct recipient_node {
  // The key, zero-padded to RECIPIENT_KEY_SIZE bytes so that two keys are
  // equal exactly when all their bytes are. It is stored with the keys of
  // the node's group, byte b at key[b * WALK_GROUP]; node_key gathers it.
  const unsigned char* key;
  std::uint32_t refs;  // the number of the newest reference; never NO_REF
  recipient_node* next;
};

// A few hundred names fill a node block; a small index then costs one block.
inline constexpr std::size_t GROUPS_PER_BLOCK = 16;
inline constexpr std::size_t NODES_PER_BLOCK = GROUPS_PER_BLOCK * WALK_GROUP;

struct node_block {
  node_block* older;  // the block carved before this one, or null
  std::size_t count;  // nodes carved so far; the rest are zero bytes, whose
                      // empty key equals no name
  // The keys, a group of WALK_GROUP nodes at a time and byte by byte:
  // keys[g][b][j] is byte b of the key of nodes[g * WALK_GROUP + j]. One
  // vector compare then tests byte b of a whole group's keys. They are kept
  // apart from the nodes' links, so that a walk reads nothing but keys.
  alignas(WALK_GROUP) unsigned char keys[GROUPS_PER_BLOCK][RECIPIENT_KEY_SIZE][WALK_GROUP];
  recipient_node nodes[NODES_PER_BLOCK];
};

// The key of `node`, gathered from its group: RECIPIENT_KEY_SIZE bytes, the
// name's characters followed by zero bytes.
std::array<char, RECIPIENT_KEY_SIZE> node_key(const recipient_node& node);

// Where the keys differ. The walk first looks at four key positions, and
// leaves a group at once when no key of it matches the wanted key there.
// Most names differ in their first letters, and a small index is soon
// walked, so that is where it looks first; but names often share their
// first letters (Guest1234, [KoS]Aldric, Sir Aldric), so in a larger index
// it looks first where sampled keys agree with each other least. And a walk that meets a group
// passing that look in vain, as a numbered guest among players whose names differ in their first
// letters does, looks from then on where the wanted key's own bytes are rarest. Which positions are
// looked at first changes no answer, only how soon a group is left.
//
// The positions looked at first, in the order they lie in a key.
inline constexpr std::size_t FIRST_LOOK_POSITIONS = 4;
using look_positions = std::array<std::size_t, FIRST_LOOK_POSITIONS>;
inline constexpr look_positions FIRST_POSITIONS = {0, 1, 2, 3};

struct key_positions {
  std::uint64_t keys = 0;  // how many keys are counted
  // holders[b][v]: how many keys hold the byte value v at position b.
  std::uint32_t holders[RECIPIENT_KEY_SIZE][256] = {};
  // The sum over v of holders[b][v] squared: how alike the keys are at b,
  // the chance that two keys hold the same byte there times keys squared. A
  // position that only some keys reach, or where most keys hold the same
  // letter, counts as the poor filter it is.
  std::uint64_t alike[RECIPIENT_KEY_SIZE] = {};
  // The positions looked at first (choose_first_look): where sampled keys
  // agree least, or the first positions when those are about as good.
  // `alike` breaks ties.
  look_positions looked_at_first = FIRST_POSITIONS;
};

struct recipient_index {
  recipient_index() = default;
  recipient_index(const recipient_index&) = delete;
  recipient_index& operator=(const recipient_index&) = delete;
  ~recipient_index();

  recipient_node* head = nullptr;
  node_block* newest_block = nullptr;  // the block that holds head
  ref_pool refs;
  key_positions positions;
};

// Names hold no zero byte: one from the command line ends before it, and one
// from a record is cut at it.

// Answers the first node whose key equals `name` as a whole, or null. An
// empty name, and a name longer than a key, are never found.
const recipient_node* find_recipient(const recipient_index& index, std::string_view name);

// What became of a message given to the index.
enum class index_result {
  indexed,        // or ignored, for an empty name
  out_of_memory,  // nothing changed
  // Nothing changed: its record's number is past what a reference holds,
  // or every reference number has been given out (a file past 429 GB).
  too_large,
};

// Records that the message at `offset`, a multiple of OFFSET_STEP, waits
// for `name`. An empty name is ignored. The message joins the node keyed by
// the name's first RECIPIENT_KEY_MAX characters, which is made when there is
// none: a longer name shares the node of its first characters, so there is
// one node per distinct key.
index_result index_message(recipient_index& index, std::string_view name, std::int64_t offset);

// index_message for the name in a record's name field, which ends at its
// first zero byte or runs on. The caller guarantees RECIPIENT_KEY_SIZE
// readable bytes at `field`; no byte past them is read, as none could make a
// difference: a name without a zero byte among them is longer than any key.
index_result index_name_field(recipient_index& index, const unsigned char* field,
                              std::int64_t offset);
