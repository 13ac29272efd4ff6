// Micro-benchmarks of the hot paths: the listing line against printf with the
// same format, and the recipient index at a few index sizes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "listing_line.h"
#include "recipient_index.h"

namespace {

player_record sample_player() {
  player_record record{1, 4, 27, 15320, 250000, 1001, "Aldric", 6};
  return record;
}

void BM_FormatListingLine(benchmark::State& state) {
  const player_record record = sample_player();
  char line[LISTING_LINE_MAX];
  std::int64_t sequence = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(format_listing_line(line, ++sequence, record));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FormatListingLine);

void BM_SnprintfListingLine(benchmark::State& state) {
  const player_record record = sample_player();
  const std::string name(record.name());
  char line[LISTING_LINE_MAX];
  int sequence = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        std::snprintf(line, sizeof line, "%5d. ID: %5d (%c) [%2d %s] %-16s %9dg %9db\n", ++sequence,
                      record.player_id, sex_letter(record.sex), record.level,
                      class_abbrev(record.char_class), name.c_str(), record.gold, record.bank));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SnprintfListingLine);

// Indexes 10,000 messages spread over range(0) names, into a fresh index each
// iteration: the cost per message of the walk plus the reference.
void BM_IndexMessages(benchmark::State& state) {
  const auto names_count = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> names;
  for (std::size_t n = 0; n < names_count; ++n) {
    names.push_back("player" + std::to_string(n));
  }
  constexpr int MESSAGES = 10000;
  for (auto _ : state) {
    recipient_index index;
    for (int i = 0; i < MESSAGES; ++i) {
      index_message(index, names[static_cast<std::size_t>(i * 7919) % names_count], i * 100);
    }
    benchmark::DoNotOptimize(index.head);
  }
  state.SetItemsProcessed(state.iterations() * MESSAGES);
}
BENCHMARK(BM_IndexMessages)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
