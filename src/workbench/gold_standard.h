// A gold standard for stemming: groups of words that belong together, and
// Paice's figures of how well a stemmer's stems agree with them (C. D.
// Paice, "An evaluation method for stemming algorithms", SIGIR 1994).
// Nothing here touches a file; the score command feeds it.
#ifndef WORTREG_WORKBENCH_GOLD_STANDARD_H_
#define WORTREG_WORKBENCH_GOLD_STANDARD_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wortreg::workbench {

// The groups file: UTF-8 text, a group a line, its words parted by blanks.
// Commas part a group into words with their inflections: the first word of
// each part is a word, the others its inflections ("judge judged judges,
// judgment judgments"). A line "~ WORD WORD ..." names pairs that count for
// nothing: neither as wanted nor as wrong merges. Lines that are empty or
// begin with "#" are comments. A word may stand in several parts of its
// group, but in one group only.
struct GoldStandard {
  // Each word once, as the word reader gives it (code page 1252, lower
  // case), with the index of its group.
  std::vector<std::string> words;
  std::vector<uint32_t> group_of;
  size_t groups = 0;
  // Pairs of word indexes: a word and one of its inflections; the neutral
  // pairs (first < second). Each pair once.
  std::vector<std::pair<uint32_t, uint32_t>> inflection_pairs;
  std::vector<std::pair<uint32_t, uint32_t>> neutral_pairs;
};

// Reads a groups file (a UTF-8 byte-order mark at its start is left out);
// raises Exception "Gruppendatei NAME, Zeile N: ..." for a line that is no
// group (not UTF-8, a character code page 1252 does not hold, a token that
// is not one word as the reader gives it whole, an empty part, a word
// already in another group, a neutral pair of fewer than two words or of
// a word no group holds), and "Gruppendatei NAME: kein Paar ..." for a
// file of fewer than two words.
GoldStandard ParseGoldStandard(std::string_view text, std::string_view name);

// The stem class of each word: words of one class get one stem (one line of
// the index). kLeftOut for a word that never reaches the index (a stop
// word): it is left out of every figure.
constexpr uint32_t kLeftOut = UINT32_MAX;

// Counts of pairs of the words counted, neutral pairs left out.
struct PairCounts {
  uint64_t desired_merges = 0;      // pairs of one group
  uint64_t unachieved_merges = 0;   // ... with different stems
  uint64_t desired_non_merges = 0;  // pairs of different groups
  uint64_t wrong_merges = 0;        // ... with one stem
  uint64_t actual_merges = 0;       // pairs with one stem
  uint64_t inflection_pairs = 0;    // a word and its inflection
  uint64_t inflection_pairs_split = 0;
};

struct Figures {
  PairCounts pairs;
  size_t words = 0;   // counted (not left out)
  size_t groups = 0;  // with a word counted
  double ui = 0;      // under-stemming index: unachieved / desired merges
  double oi = 0;      // over-stemming index: wrong merges / desired non-merges
  double oil = 0;     // local: wrong merges / pairs with one stem
  double sw = 0;      // stemming weight: OI / UI
  double errt = 0;    // error rate relative to truncation (see Errt)
};

// The figures of `stem_class` (one entry per word of `gold`) without ERRT.
Figures Measure(const GoldStandard& gold, const std::vector<uint32_t>& stem_class);

// A point (UI, OI).
struct Point {
  double ui, oi;
};

// ERRT: the distance of `stemmer` from the origin against that of the
// truncation line along the same ray. The line runs through the points of
// truncating every word to 1, 2, ... bytes, in that order, up to the
// longest word (no stemming at all, (1, 0)); its first and last pieces are
// taken as lines where the ray passes beyond them. 0 for the origin; NaN
// where the ray meets the line nowhere but at the origin (a gold standard
// that truncation alone gets right).
double Errt(Point stemmer, const std::vector<Point>& truncation);

// The classes of each word cut to its first `length` bytes (byte equality:
// the words as read are letters and apostrophes in one case).
std::vector<uint32_t> TruncationClasses(const GoldStandard& gold,
                                        const std::vector<uint32_t>& stem_class, size_t length);

// The points of the truncation line for lengths 1 to `longest` (at least
// the longest word counted): what Measure gives for TruncationClasses of
// each length, in one pass over the sorted words.
std::vector<Point> TruncationLine(const GoldStandard& gold, const std::vector<uint32_t>& stem_class,
                                  size_t longest);

// Groups with the most split pairs, and stem classes with the most wrong
// merges: (count, index) pairs, the largest first, at most `n`, ties by
// index.
std::vector<std::pair<uint64_t, uint32_t>> WorstGroups(const GoldStandard& gold,
                                                       const std::vector<uint32_t>& stem_class,
                                                       size_t n);
std::vector<std::pair<uint64_t, uint32_t>> WorstStems(const GoldStandard& gold,
                                                      const std::vector<uint32_t>& stem_class,
                                                      size_t n);

}  // namespace wortreg::workbench

#endif  // WORTREG_WORKBENCH_GOLD_STANDARD_H_
