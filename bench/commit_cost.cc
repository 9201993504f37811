// The cost per distinct word of the commit, the stage of the index pass
// that runs on the caller's thread alone: putting a part's first-met words
// through the run's set of words met (past its caches, as the commit does),
// and adding the new ones, whose roads
// were prepared elsewhere, to the index. N random words of 4 to 12
// letters; their sort keys are made ahead, as a worker makes them, and not
// timed. Prints nanoseconds per word for each step, for N words met once
// (every word new) and for the same words met again (none new: the merge
// of a worker's words that the run has met already).
//
//   bench_commit [N...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "collation/text_collator.h"
#include "index/index_list.h"
#include "index/seen_words.h"
#include "text/word_scanner.h"

namespace {

using namespace wortreg;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Measure(size_t n) {
  std::mt19937_64 random(n);
  std::string bytes;
  std::vector<size_t> ends;
  for (size_t i = 0; i < n; ++i) {
    size_t length = 4 + random() % 9;
    for (size_t k = 0; k < length; ++k) bytes += static_cast<char>('a' + random() % 26);
    ends.push_back(bytes.size());
    bytes.append(kWordReadable, '\0');
  }
  std::vector<std::string_view> words;
  for (size_t i = 0, start = 0; i < n; start = ends[i] + kWordReadable, ++i) {
    words.emplace_back(bytes.data() + start, ends[i] - start);
  }
  TextCollator collator("");
  std::string keys;
  std::vector<size_t> key_ends;
  for (std::string_view word : words) {
    collator.AppendSortKey(word, keys);
    key_ends.push_back(keys.size());
  }
  std::vector<TIndexList::Keyed> keyed;
  for (size_t i = 0, start = 0; i < n; start = key_ends[i++]) {
    keyed.push_back({words[i], std::string_view(keys.data() + start, key_ends[i] - start)});
  }

  SeenWords seen(12345);
  std::vector<std::string_view> fresh;
  auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < n; i += 4096) {
    WordBatch batch(words.data() + i, std::min<size_t>(4096, n - i));
    seen.InsertBatchPastCaches(batch, [&](std::string_view word) { fresh.push_back(word); });
  }
  double merge_new = Seconds(start);
  start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < n; i += 4096) {
    WordBatch batch(words.data() + i, std::min<size_t>(4096, n - i));
    seen.InsertBatchPastCaches(batch, [&](std::string_view word) { fresh.push_back(word); });
  }
  double merge_met = Seconds(start);
  TIndexList index(collator);
  start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < n; i += 1024) {
    index.AddWithKeys(std::span<const TIndexList::Keyed>(keyed.data() + i, std::min<size_t>(1024, n - i)));
  }
  double add = Seconds(start);
  std::printf("| %zu | %.0f | %.0f | %.0f | %.0f |\n", n, merge_new * 1e9 / n, add * 1e9 / n,
              (merge_new + add) * 1e9 / n, merge_met * 1e9 / n);
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("| distinct words | merge, new (ns/word) | index add (ns/word) | commit of a new word (ns) | merge, met before (ns/word) |\n");
  std::printf("|---|---|---|---|---|\n");
  if (argc < 2) {
    for (size_t n : {100000u, 1000000u}) Measure(n);
  }
  for (int i = 1; i < argc; ++i) Measure(std::strtoull(argv[i], nullptr, 10));
  return 0;
}
