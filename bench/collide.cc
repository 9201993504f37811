// The seen-word sets under words built to collide: N distinct words put
// into the sets of the main loop, once with the run's keyed hash (random
// words: the usual case) and once with every word given one hash, the most
// a text written against a known key could achieve. Prints a table of the
// time per word; the bounded probes keep the worst case within a small
// factor of the usual one, where an unbounded table would grow with N.
//
//   bench_collide [N...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "index/byte_set.h"
#include "one_hash.h"
#include "index/seen_words.h"

namespace {

// n distinct 16-letter words, each followed by 16 zero bytes.
std::string MakeWords(size_t n) {
  std::string words;
  words.reserve(n * 32);
  for (size_t i = 0; i < n; ++i) {
    std::string word(16, 'a');
    for (size_t k = 0, v = i; k < 16; ++k, v /= 26) word[15 - k] = static_cast<char>('a' + v % 26);
    words += word;
    words.append(16, '\0');
  }
  return words;
}

template <class Set>
double NanosecondsPerWord(const std::string& words, size_t n) {
  Set set(12345);
  auto start = std::chrono::steady_clock::now();
  size_t fresh = 0;
  for (int round = 0; round < 2; ++round) {  // New words, then seen ones.
    for (size_t i = 0; i < n; ++i) fresh += set.Insert(std::string_view(words.data() + 32 * i, 16));
  }
  double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  if (fresh != n) std::abort();
  return ns / static_cast<double>(2 * n);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<size_t> sizes = {80000, 320000, 1000000};
  if (argc > 1) sizes.clear();
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
  using Keyed = wortreg::PaddedWordSet<1, 16384>;
  using Colliding = wortreg::PaddedWordSet<1, 16384, wortreg::OneHash>;
  std::printf("| distinct words | keyed hash, ns/word | all one hash, ns/word | ratio |\n");
  std::printf("|---|---|---|---|\n");
  for (size_t n : sizes) {
    std::string words = MakeWords(n);
    double keyed = NanosecondsPerWord<Keyed>(words, n);
    double colliding = NanosecondsPerWord<Colliding>(words, n);
    std::printf("| %zu | %.1f | %.1f | %.1f |\n", n, keyed, colliding, colliding / keyed);
  }
}
