// Writes a synthetic English-like text for benchmarks: words drawn from a
// Zipf distribution over a fixed vocabulary of distinct words built from
// syllables and common English suffixes. The same seed gives the same bytes.
//
//   gen_text <bytes> <vocabulary size> [seed] > text.txt
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

const char* const kOnsets[] = {"b", "c", "d", "f", "g", "h", "l", "m", "n", "p", "r", "s", "t",
                               "v", "w", "br", "cl", "cr", "dr", "fl", "gr", "pl", "pr", "sh",
                               "st", "str", "th", "tr", "ch", "sp", "qu", ""};
const char* const kVowels[] = {"a", "e", "i", "o", "u", "ea", "ou", "ai", "io", "y", "ee", "oo"};
const char* const kCodas[] = {"", "", "n", "r", "t", "s", "l", "m", "nd", "nt", "st", "ck", "ng", "rt"};
// Repeats weigh the draw: 4 of the 35 entries are empty, so about one word in nine ends without a
// suffix.
const char* const kSuffixes[] = {"", "", "", "", "s", "s", "es", "ed", "ing", "er", "ers", "ly",
                                 "ness", "ment", "ments", "ful", "less", "ation", "ations",
                                 "ational", "ization", "izer", "ity", "ive", "able", "ible",
                                 "ance", "ence", "est", "ism", "ist", "al", "ies", "ied", "'s"};

template <size_t N>
const char* Pick(const char* const (&list)[N], std::mt19937_64& rng) {
  return list[rng() % N];
}

// One to three syllables and a suffix. No vowel entry is empty, so a word has at least one letter,
// which main relies on when it capitalizes word[0]. Another draw here, or another order of draws,
// changes all text that follows for a given seed.
std::string MakeWord(std::mt19937_64& rng) {
  std::string word;
  for (size_t n = 1 + rng() % 3; n > 0; --n) {
    word += Pick(kOnsets, rng);
    word += Pick(kVowels, rng);
    word += Pick(kCodas, rng);
  }
  return word + Pick(kSuffixes, rng);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gen_text <bytes> <vocabulary size> [seed]\n");
    return 2;
  }
  const size_t bytes = std::strtoull(argv[1], nullptr, 10);
  const size_t vocabulary = std::strtoull(argv[2], nullptr, 10);
  std::mt19937_64 rng(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);

  std::vector<std::string> words;
  std::unordered_set<std::string> distinct;
  while (words.size() < vocabulary) {
    std::string word = MakeWord(rng);
    // A word made twice is dropped and drawn again, so the loop ends with exactly `vocabulary`
    // distinct words. Their order of making is their rank: the first one made is the most frequent
    // in the text.
    if (distinct.insert(word).second) words.push_back(word);
  }
  // Zipf with exponent 1: rank r is drawn with weight 1 / r.
  std::vector<double> cumulative(vocabulary);
  double sum = 0;
  // Running totals of the weights: three words give 1, 1.5 and 1.83. A draw of 1.2 from 0 to 1.83
  // finds 1.5 as the first total not below it, hence index 1, the second word.
  for (size_t r = 0; r < vocabulary; ++r) cumulative[r] = sum += 1.0 / static_cast<double>(r + 1);
  std::uniform_real_distribution<double> uniform(0, sum);

  std::string out;
  size_t written = 0, in_sentence = 0;
  while (written < bytes) {
    size_t rank = static_cast<size_t>(
        std::lower_bound(cumulative.begin(), cumulative.end(), uniform(rng)) - cumulative.begin());
    // A copy, so that a capital at the start of a sentence does not stay in the vocabulary.
    std::string word = words[std::min(rank, vocabulary - 1)];
    if (in_sentence == 0) word[0] = static_cast<char>(std::toupper(word[0]));
    out += word;
    // The limit, 6 to 17, is drawn anew after every word, so a sentence has at least 7 words and
    // at most 18.
    if (++in_sentence > 6 + rng() % 12) {
      out += rng() % 4 == 0 ? ".\n" : ". ";
      in_sentence = 0;
    } else {
      out += rng() % 9 == 0 ? ", " : " ";
    }
    // Output leaves only in blocks of 1 MiB or a little more, and the last is cut to the bytes
    // still owed. Even a request for 100 bytes fills a whole block first, then writes 100 of it.
    if (out.size() >= (1 << 20)) {
      size_t n = std::min(out.size(), bytes - written);
      std::fwrite(out.data(), 1, n, stdout);
      written += n;
      out.clear();
    }
  }
  return 0;
}
