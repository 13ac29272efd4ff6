// gendata: writes mail files and player files in the game's layout, for the
// demonstration, the tests' seeds and the benchmarks. It has its own record
// writer on purpose: the tools only ever read these files, and a writer kept
// apart from their readers checks them rather than repeating them.
//
//   gendata samples DIR
//       DIR/mail.dat and DIR/players.dat: a small, realistic server.
//   gendata mail FILE RECORDS NAMES WAITING_PERCENT [SEED [LONG_PERCENT]]
//       RECORDS mail records addressed to NAMES distinct players, of which
//       WAITING_PERCENT out of a hundred are waiting; says how many are.
//       LONG_PERCENT out of a hundred (default none) go instead to a player
//       whose name is longer than the 15 characters the mail check keeps.
//   gendata distinct FILE NAMES [SHAPE]
//       NAMES waiting mail records, each to a player of its own: the most
//       distinct names a file of that size can hold.
//   gendata shaped FILE SHAPE RECORDS NAMES WAITING_PERCENT
//       As mail, with names of one shape (see NAME_SHAPES below), as games
//       give them: guests and bots numbered after a shared prefix, clan tags,
//       titles. Says which name to ask for: one every shape has in its file.
//   gendata players FILE RECORDS [SEED]
//       RECORDS player records with varied fields.
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The two layouts, as the game writes them.
constexpr std::size_t MAIL_SIZE = 100;
constexpr std::size_t MAIL_MARK_AT = 0;
constexpr std::size_t MAIL_RECIPIENT_AT = 24;
constexpr std::size_t MAIL_SUBJECT_AT = 4;  // bytes 4-23: the game's own use
constexpr std::size_t PLAYER_SIZE = 1180;
constexpr std::size_t PLAYER_SEX_AT = 0;
constexpr std::size_t PLAYER_CLASS_AT = 1;
constexpr std::size_t PLAYER_LEVEL_AT = 2;
constexpr std::size_t PLAYER_GOLD_AT = 364;
constexpr std::size_t PLAYER_BANK_AT = 368;
constexpr std::size_t PLAYER_ID_AT = 1020;
constexpr std::size_t PLAYER_NAME_AT = 1147;
constexpr std::int32_t WAITING = -1;
constexpr std::int32_t READ = 0;

void put_le32(unsigned char* at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    at[i] = static_cast<unsigned char>(bits >> (8 * i));
  }
}

void put_name(unsigned char* at, std::size_t room, std::string_view name) {
  std::memcpy(at, name.data(), name.size() < room ? name.size() : room);
}

struct player {
  unsigned char sex, char_class, level;
  std::int32_t gold, bank, id;
  std::string_view name;
};

void put_player(unsigned char* record, const player& p) {
  std::memset(record, 0, PLAYER_SIZE);
  record[PLAYER_SEX_AT] = p.sex;
  record[PLAYER_CLASS_AT] = p.char_class;
  record[PLAYER_LEVEL_AT] = p.level;
  put_le32(record + PLAYER_GOLD_AT, p.gold);
  put_le32(record + PLAYER_BANK_AT, p.bank);
  put_le32(record + PLAYER_ID_AT, p.id);
  put_name(record + PLAYER_NAME_AT, PLAYER_SIZE - PLAYER_NAME_AT, p.name);
}

void put_mail(unsigned char* record, std::int32_t mark, std::string_view recipient) {
  std::memset(record, 0, MAIL_SIZE);
  put_le32(record + MAIL_MARK_AT, mark);
  put_name(record + MAIL_SUBJECT_AT, MAIL_RECIPIENT_AT - MAIL_SUBJECT_AT, "mail");
  put_name(record + MAIL_RECIPIENT_AT, MAIL_SIZE - MAIL_RECIPIENT_AT, recipient);
}

// Writes through a large buffer and checks every step: a generator that
// silently wrote half a file would make every measurement on it wrong.
class output {
 public:
  explicit output(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) {
      fail();
    }
  }
  output(const output&) = delete;
  output& operator=(const output&) = delete;
  ~output() {
    flush();
    if (std::fclose(file_) != 0) {
      fail();
    }
  }
  unsigned char* next(std::size_t size) {
    if (buffer_.size() + size > FLUSH_AT) {
      flush();
    }
    buffer_.resize(buffer_.size() + size);
    return buffer_.data() + buffer_.size() - size;
  }

 private:
  static constexpr std::size_t FLUSH_AT = 1 << 20;
  void flush() {
    if (!buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      fail();
    }
    buffer_.clear();
  }
  [[noreturn]] void fail() const {
    std::fprintf(stderr, "gendata: %s: %s\n", path_.c_str(), std::strerror(errno));
    std::exit(1);
  }
  std::string path_;
  std::FILE* file_;
  std::vector<unsigned char> buffer_;
};

// A small, fixed generator, so that a seed gives the same file everywhere.
struct random_bits {
  std::uint64_t state;
  std::uint32_t next() {
    state += 0x9e3779b97f4a7c15u;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
  }
  std::uint32_t below(std::uint32_t bound) { return next() % bound; }
};

const char* const SYLLABLES[] = {"al", "bra", "cor", "da",  "el",  "fin", "gar", "hal",
                                 "is", "jor", "ka",  "lin", "mor", "na",  "or",  "pel"};

// Distinct for every n, at most 15 characters for n below 10^6, so that every
// generated player can be asked for.
std::string player_name(std::uint32_t n) {
  std::string name;
  std::uint32_t rest = n;
  for (int i = 0; i < 2; ++i) {
    name += SYLLABLES[rest % 16];
    rest /= 16;
  }
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name + std::to_string(n);
}

// Letters from `random`, the first a capital: `length` of them.
std::string random_letters(random_bits& random, std::uint32_t length) {
  std::string letters;
  for (std::uint32_t i = 0; i < length; ++i) {
    letters += static_cast<char>((i == 0 ? 'A' : 'a') + static_cast<char>(random.below(26)));
  }
  return letters;
}

std::string numbered(const char* prefix, std::uint32_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%06lu", prefix, static_cast<unsigned long>(n));
  return name;
}

// The shapes of name that the benchmarks compare. Every name has at most 15
// characters, so that every one can be asked for. The mixed shapes put 300
// numbered guests among other names, and ask for a guest.
const char* const NAME_SHAPES[] = {
    "syllables",       // Alal0, Braal1, ...: two syllables and a number
    "random",          // 5 to 12 random letters
    "numbered",        // Guest000000, Guest000001, ...
    "clan",            // [KoS] and 4 to 10 random letters
    "suffix",          // 4 to 8 random letters and _Guild
    "middle",          // Sir, 3 to 7 random letters, II
    "mixed",           // 300 numbered guests among random names
    "mixed-short",     // 300 numbered guests among names of 2 to 4 letters
    "five-digits",     // Name00000, Name00001, ...: the digits at positions 4 to 8
    "inner-digits",    // Al000ric, Al001ric, ...: the digits inside the name
    "trap",            // AAAA, BBBB or CCCC, then x---y------ with x and y random
                       // letters: the first four positions look varied, one at
                       // a time, but hold only three values together
    "leading-digits",  // 0000_Knight, 0001_Knight, ...: the digits first
    "title",           // Sir and 3 to 10 random letters
    "two-letters",     // xyyxyx...: 6 to 15 letters, each x or y
    "three-letters",   // abcabbca...: 5 to 12 letters, each a, b or c
    "case",            // aldricthegreat in random case: AlDRicthEgREaT, ...
    "il-pairs",        // 15 letters, each I or l, the first three alike, made in
                       // pairs, the second the first with I and l swapped: every
                       // position holds each letter as often (at most 8,192)
    // Made against the index by someone who reads its code:
    "sample-trap",  // the names that the index's sample takes at its last
                    // doubling six random letters and zzzzzzzzz; the others
                    // Foiled and 5 to 9 random letters, so that the sample
                    // shows only where the others never differ
    "moving",       // Aldricthegreats with one or two letters changed, at
                    // positions that move from name to name: no few
                    // positions part them
    "late-shift",   // random names up to the last doubling of the index,
                    // moving ones after it, which no choice saw
};

bool is_name_shape(const std::string& shape) {
  for (const char* known : NAME_SHAPES) {
    if (shape == known) {
      return true;
    }
  }
  return false;
}

// Which names, numbered in the order first met, the mail check's index
// samples when it holds `keys` of them, as its code reads: 128 keys, an odd
// stride apart, counted from the newest block of 4,096 nodes, each block
// from its first node.
std::set<std::uint32_t> sampled_at(std::uint32_t keys) {
  constexpr std::uint32_t SAMPLED = 128;
  constexpr std::uint32_t BLOCK = 4096;
  const std::uint32_t stride = keys > SAMPLED ? keys / SAMPLED | 1 : 1;
  const std::uint32_t newest = (keys - 1) / BLOCK * BLOCK;  // its first node
  std::set<std::uint32_t> sampled;
  for (std::uint32_t place = 0; place < keys && sampled.size() < SAMPLED; place += stride) {
    const std::uint32_t in_newest = keys - newest;
    sampled.insert(place < in_newest ? newest + place
                                     : newest - BLOCK * (1 + (place - in_newest) / BLOCK) +
                                           (place - in_newest) % BLOCK);
  }
  return sampled;
}

// `count` distinct names of `shape`, the same ones for the same arguments.
std::vector<std::string> shaped_names(const std::string& shape, std::uint32_t count) {
  random_bits random{0x5eed + count};
  std::vector<std::string> names;
  std::set<std::string> taken;
  constexpr std::uint32_t GUESTS = 300;
  const std::uint32_t last_doubling = count > 1 ? std::bit_floor(count - 1) : 1;
  const std::set<std::uint32_t> sampled = sampled_at(last_doubling);
  for (std::uint32_t n = 0; names.size() < count; ++n) {
    std::string name;
    if (shape == "moving" || (shape == "late-shift" && names.size() >= last_doubling)) {
      name = "Aldricthegreats";
      for (std::uint32_t change = 0, changes = 1 + random.below(2); change < changes; ++change) {
        name[random.below(15)] =
            static_cast<char>((random.below(2) != 0 ? 'A' : 'a') + random.below(26));
      }
    } else if (shape == "sample-trap") {
      name = sampled.contains(static_cast<std::uint32_t>(names.size()))
                 ? random_letters(random, 6) + "zzzzzzzzz"
                 : "Foiled" + random_letters(random, 5 + random.below(5));
    } else if (shape == "syllables") {
      name = player_name(n);
    } else if (shape == "numbered" || (shape.rfind("mixed", 0) == 0 && n < GUESTS)) {
      name = numbered("Guest", n);
    } else if (shape == "random" || shape == "mixed" || shape == "late-shift") {
      name = random_letters(random, 5 + random.below(8));
    } else if (shape == "mixed-short") {
      name = random_letters(random, 2 + random.below(3));
    } else if (shape == "five-digits") {
      char text[16];
      std::snprintf(text, sizeof text, "Name%05lu", static_cast<unsigned long>(n % 100000));
      name = text;
    } else if (shape == "inner-digits") {
      char text[16];
      // Three digits, or as many as the count needs.
      const int digits = count > 1000 ? static_cast<int>(std::to_string(count - 1).size()) : 3;
      std::snprintf(text, sizeof text, "Al%0*luric", digits, static_cast<unsigned long>(n));
      name = text;
    } else if (shape == "trap") {
      name = std::string(4, static_cast<char>('A' + random.below(3))) +
             static_cast<char>('a' + random.below(26)) + "---" +
             static_cast<char>('a' + random.below(26)) + "------";
    } else if (shape == "leading-digits") {
      // Four digits, or as many as the number has.
      name = (n < 10000 ? std::to_string(10000 + n).substr(1) : std::to_string(n)) + "_Knight";
    } else if (shape == "title") {
      name = "Sir " + random_letters(random, 3 + random.below(8));
    } else if (shape == "two-letters" || shape == "three-letters") {
      const bool two = shape == "two-letters";
      const std::uint32_t length = two ? 6 + random.below(10) : 5 + random.below(8);
      for (std::uint32_t i = 0; i < length; ++i) {
        name += static_cast<char>((two ? 'x' : 'a') + random.below(two ? 2 : 3));
      }
    } else if (shape == "case") {
      for (const char c : std::string_view("aldricthegreat")) {
        name += static_cast<char>(random.below(2) != 0 ? c - 'a' + 'A' : c);
      }
    } else if (shape == "il-pairs") {
      std::string mirror;
      for (int i = 0; i < 15; ++i) {
        const bool is_i = (i < 3 && !name.empty()) ? name[0] == 'I' : random.below(2) != 0;
        name += is_i ? 'I' : 'l';
        mirror += is_i ? 'l' : 'I';
      }
      if (!taken.contains(name) && names.size() + 2 <= count) {
        taken.insert(mirror);
        names.push_back(mirror);
      }
    } else if (shape == "clan") {
      name = "[KoS]" + random_letters(random, 4 + random.below(7));
    } else if (shape == "suffix") {
      name = random_letters(random, 4 + random.below(5)) + "_Guild";
    } else {  // middle
      name = "Sir " + random_letters(random, 3 + random.below(5)) + " II";
    }
    if (taken.insert(name).second) {
      names.push_back(name);
    }
  }
  return names;
}

// How many distinct names of `shape` there are to draw, where that is fewer
// than gendata's bound.
std::uint64_t most_names(const std::string& shape) {
  if (shape == "trap") {
    return 3 * 26 * 26;
  }
  if (shape == "five-digits") {
    return 100000;
  }
  if (shape == "two-letters") {
    return (1u << 16) - (1u << 6);  // 2^6 + ... + 2^15
  }
  if (shape == "il-pairs") {
    return 2 * 4096;
  }
  return shape == "case" ? 16384 : 1000000;
}

void write_samples(const std::string& dir) {
  const player roster[] = {
      {1, 4, 27, 15320, 250000, 1001, "Aldric"},
      {2, 1, 31, 820, 1200000, 1002, "Brenna"},
      {1, 3, 12, 4410, 0, 1003, "Corwin"},
      {2, 2, 19, 77, 56000, 1004, "Dagny"},
      {0, 0, 1, 0, 0, 1005, "Ember"},
      {2, 4, 200, -1, -1, 1006, "Maximilian the Unyielding"},
      {1, 2, 8, 305, 4500, 1007, "Finnegan"},
      {3, 7, 5, 12, 0, 1008, "Gorm"},
  };
  {
    output players(dir + "/players.dat");
    for (const player& p : roster) {
      put_player(players.next(PLAYER_SIZE), p);
    }
  }
  struct letter {
    std::int32_t mark;
    std::string_view to;
  };
  const letter mailbag[] = {
      {READ, "Aldric"},   {WAITING, "Brenna"},
      {READ, "Corwin"},   {READ, "Brenna"},
      {WAITING, "Dagny"}, {WAITING, "Brenna"},
      {READ, "Finnegan"}, {WAITING, "Maximilian the Unyielding"},
  };
  output mail(dir + "/mail.dat");
  for (const letter& l : mailbag) {
    put_mail(mail.next(MAIL_SIZE), l.mark, l.to);
  }
}

constexpr std::string_view LONG_NAME = "Maximilian the Unyielding";

void write_mail(const std::string& path, std::uint64_t records,
                const std::vector<std::string>& recipients, std::uint32_t waiting_percent,
                std::uint64_t seed, std::uint32_t long_percent) {
  const auto names = static_cast<std::uint32_t>(recipients.size());
  random_bits random{seed};
  std::uint64_t waiting = 0;
  {
    output mail(path);
    for (std::uint64_t i = 0; i < records; ++i) {
      const bool is_waiting = random.below(100) < waiting_percent;
      waiting += is_waiting ? 1 : 0;
      const bool to_long_name = long_percent > 0 && random.below(100) < long_percent;
      put_mail(mail.next(MAIL_SIZE), is_waiting ? WAITING : READ,
               to_long_name ? LONG_NAME : std::string_view(recipients[random.below(names)]));
    }
  }
  // The benchmarks divide memory by this.
  std::printf("%llu records, %llu waiting\n", static_cast<unsigned long long>(records),
              static_cast<unsigned long long>(waiting));
}

void write_distinct(const std::string& path, const std::vector<std::string>& names) {
  {
    output mail(path);
    for (const std::string& name : names) {
      put_mail(mail.next(MAIL_SIZE), WAITING, name);
    }
  }
  std::printf("%lu records, %lu waiting\n", static_cast<unsigned long>(names.size()),
              static_cast<unsigned long>(names.size()));
}

void write_players(const std::string& path, std::uint64_t records, std::uint64_t seed) {
  random_bits random{seed};
  output players(path);
  for (std::uint64_t i = 0; i < records; ++i) {
    const std::string name = player_name(static_cast<std::uint32_t>(i % 1000000));
    put_player(
        players.next(PLAYER_SIZE),
        {static_cast<unsigned char>(random.below(4)), static_cast<unsigned char>(random.below(6)),
         static_cast<unsigned char>(random.below(256)),
         static_cast<std::int32_t>(random.below(10000000)) - 1000,
         static_cast<std::int32_t>(random.next()), static_cast<std::int32_t>(i + 1), name});
  }
}

std::uint64_t number(const char* text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0') {
    std::fprintf(stderr, "gendata: not a number: %s\n", text);
    std::exit(2);
  }
  return value;
}

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: gendata samples DIR\n"
               "       gendata mail FILE RECORDS NAMES WAITING_PERCENT [SEED [LONG_PERCENT]]\n"
               "       gendata distinct FILE NAMES [SHAPE]\n"
               "       gendata shaped FILE SHAPE RECORDS NAMES WAITING_PERCENT\n"
               "SHAPE: syllables (the default), random, numbered, clan, suffix, middle,\n"
               "       mixed, mixed-short, five-digits, inner-digits, trap,\n"
               "       leading-digits, title, two-letters, three-letters, case, il-pairs,\n"
               "       sample-trap, moving or late-shift\n"
               "       gendata players FILE RECORDS [SEED]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (args.size() == 2 && args[0] == "samples") {
    write_samples(args[1]);
  } else if (args.size() >= 5 && args.size() <= 7 && args[0] == "mail") {
    const std::uint64_t names = number(args[3].c_str());
    const std::uint64_t percent = number(args[4].c_str());
    const std::uint64_t long_percent = args.size() == 7 ? number(args[6].c_str()) : 0;
    if (names == 0 || names > 1000000 || percent > 100 || long_percent > 100) {
      usage();
    }
    write_mail(args[1], number(args[2].c_str()),
               shaped_names("syllables", static_cast<std::uint32_t>(names)),
               static_cast<std::uint32_t>(percent), args.size() >= 6 ? number(args[5].c_str()) : 1,
               static_cast<std::uint32_t>(long_percent));
  } else if (args.size() == 6 && args[0] == "shaped") {
    const std::uint64_t names = number(args[4].c_str());
    const std::uint64_t percent = number(args[5].c_str());
    if (!is_name_shape(args[2]) || names == 0 || names > most_names(args[2]) || percent > 100) {
      usage();
    }
    const auto recipients = shaped_names(args[2], static_cast<std::uint32_t>(names));
    write_mail(args[1], number(args[3].c_str()), recipients, static_cast<std::uint32_t>(percent), 1,
               0);
    std::printf("query: %s\n", recipients[0].c_str());
  } else if ((args.size() == 3 || args.size() == 4) && args[0] == "distinct") {
    const std::uint64_t names = number(args[2].c_str());
    const std::string shape = args.size() == 4 ? args[3] : "syllables";
    if (!is_name_shape(shape) || names > most_names(shape)) {
      usage();
    }
    const auto recipients = shaped_names(shape, static_cast<std::uint32_t>(names));
    write_distinct(args[1], recipients);
    if (!recipients.empty()) {
      std::printf("query: %s\n", recipients[0].c_str());
    }
  } else if ((args.size() == 3 || args.size() == 4) && args[0] == "players") {
    write_players(args[1], number(args[2].c_str()), args.size() == 4 ? number(args[3].c_str()) : 1);
  } else {
    usage();
  }
  return 0;
}
