/*
 * Turns a text of word groups into numbered words with their groups and neutral pairs, then counts
 * how well a stemmer's classes agree with those groups. Parsing feeds edited lines to Reader,
 * whose Finish resolves the neutral words and hands the result over. The measuring functions take
 * that result with stem_class, which is indexed like gold.words and marks words to be ignored with
 * kLeftOut. They count pairs of words from the sizes of groups, classes and their overlaps,
 * without visiting every pair. Truncating the words to fixed lengths gives a line of points,
 * against which Errt rates a stemmer's own point.
 */
#include "workbench/gold_standard.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "support/code_page.h"
#include "support/failures.h"
#include "support/line_split.h"
#include "text/buffered_input.h"
#include "text/read_word.h"

namespace wortreg::workbench {
namespace {

// The first of the two messages a bad line produces is built by the caller as `what`; this wraps
// it with the input's name and line number. Because it never returns, callers may use iterators or
// tokens right after their check.
[[noreturn]] void Fail(std::string_view name, size_t line, std::string_view what) {
  Raise<Exception>(MessageId::kGroupsLine, name, std::to_string(line), what);
}

// One line in code page 1252, from UTF-8.
std::string LineToCp1252(std::string_view line, std::string_view name, size_t number) {
  std::string out, fault;
  if (!Utf8ToCp1252(line, &out, &fault)) Fail(name, number, fault);
  return out;
}

// The tokens of `text` parted by blanks and tabs.
std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t begin = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > begin) tokens.emplace_back(text.substr(begin, i - begin));
  }
  return tokens;
}

// The one word the word reader gives for `token`, or "" where it gives
// none or several, or leaves some of its bytes out ("caf" of "café").
std::string OneWord(const std::string& token) {
  // The second ReadWord shows whether anything follows the first word, and the length check
  // catches bytes skipped at either end. For a token "a-b", with the hyphen parting words, `more`
  // is "b" and the result is empty.
  BufferedInput input(token.size() + 1);  // One read holds the token.
  input.OpenBytes(token);
  std::string word, more;
  ReadWord(input, word);
  ReadWord(input, more);
  // The reader changes no byte it keeps but a letter's case.
  return more.empty() && word.size() == token.size() ? word : std::string();
}

// Unordered pairs among n things: 4 give 6. For n = 0 the subtraction wraps, but the product is
// still 0, so empty and single counts both yield 0.
uint64_t Pairs(uint64_t n) { return n * (n - 1) / 2; }

class Reader {
 public:
  explicit Reader(std::string_view name) : name_(name) {}

  void Line(const std::string& line, size_t number) {
    if (line.empty() || line[0] == '#') return;
    if (Tokens(line).empty()) return;
    // The marks count only in the first column: after a leading blank, '#' or '~' is read as part
    // of a group's first token.
    if (line[0] == '~') return Neutral(line.substr(1), number);
    Group(line, number);
  }

  GoldStandard Finish() {
    // Neutral lines wait until here because their words may stand in groups further down. Each
    // keeps its own line number, so that a word found in no group is still reported where it was
    // written.
    for (const auto& [words, number] : neutral_lines_) {
      std::vector<uint32_t> indexes;
      for (const std::string& word : words) {
        auto found = index_.find(word);
        if (found == index_.end()) Fail(name_, number, Say(MessageId::kWordInNoGroup, {word}));
        indexes.push_back(found->second);
      }
      for (size_t a = 0; a < indexes.size(); ++a) {
        for (size_t b = a + 1; b < indexes.size(); ++b) {
          // A word repeated on a neutral line makes no pair with itself, and a pair named on
          // several lines enters the set once. Measure subtracts each pair once, so a duplicate
          // would take too much off its counts.
          if (indexes[a] != indexes[b]) AddPair(neutral_, indexes[a], indexes[b]);
        }
      }
    }
    gold_.neutral_pairs.assign(neutral_.begin(), neutral_.end());
    // The set's iteration order is unspecified; sorting makes the list the same for the same
    // input.
    std::sort(gold_.neutral_pairs.begin(), gold_.neutral_pairs.end());
    // Every figure is a share of pairs: without one, none says anything.
    if (gold_.words.size() < 2) Raise<Exception>(MessageId::kGroupsWithoutPair, name_);
    return std::move(gold_);
  }

 private:
  struct PairHash {
    size_t operator()(const std::pair<uint32_t, uint32_t>& p) const {
      // Both indexes have 32 bits, so packing them side by side loses nothing before hashing.
      return std::hash<uint64_t>()((uint64_t{p.first} << 32) | p.second);
    }
  };
  using PairSet = std::unordered_set<std::pair<uint32_t, uint32_t>, PairHash>;

  static void AddPair(PairSet& set, uint32_t a, uint32_t b) {
    // The smaller index goes first, so that (3, 7) and (7, 3) are one entry.
    set.emplace(std::min(a, b), std::max(a, b));
  }

  std::string Word(const std::string& token, size_t number) {
    std::string word = OneWord(token);
    if (word.empty()) Fail(name_, number, Say(MessageId::kNotAWord, {token}));
    return word;
  }

  // A line is one group, and commas part it into a head word with its inflected forms. "run runs,
  // runner runners" puts four words into one group but records only the inflection pairs (run,
  // runs) and (runner, runners). An empty part, as after a trailing comma, is an error.
  void Group(const std::string& line, size_t number) {
    uint32_t group = static_cast<uint32_t>(gold_.groups++);
    size_t begin = 0;
    for (;;) {
      size_t comma = line.find(',', begin);
      std::vector<std::string> tokens = Tokens(
          std::string_view(line).substr(begin, comma == std::string::npos ? std::string::npos
                                                                          : comma - begin));
      if (tokens.empty()) Fail(name_, number, MessageText(MessageId::kEmptyPart));
      uint32_t head = Add(Word(tokens[0], number), group, number);
      for (size_t i = 1; i < tokens.size(); ++i) {
        uint32_t form = Add(Word(tokens[i], number), group, number);
        // A form equal to its head makes no pair, and the set drops repeats while inflection_pairs
        // keeps the order of the text. Unlike neutral pairs these stay ordered as head and form.
        if (form != head && inflections_.emplace(head, form).second) {
          gold_.inflection_pairs.emplace_back(head, form);
        }
      }
      if (comma == std::string::npos) break;
      begin = comma + 1;
    }
  }

  // Returns the word's index, entering it if it is new. A word may be repeated within its group
  // and keeps its first index; in a second group it raises an error naming the line where it first
  // stood. This keeps every word in exactly one group.
  uint32_t Add(const std::string& word, uint32_t group, size_t number) {
    auto [at, fresh] = index_.emplace(word, static_cast<uint32_t>(gold_.words.size()));
    if (fresh) {
      gold_.words.push_back(word);
      gold_.group_of.push_back(group);
      line_of_.push_back(number);
    } else if (gold_.group_of[at->second] != group) {
      Fail(name_, number, Say(MessageId::kWordTwice, {word, std::to_string(line_of_[at->second])}));
    }
    return at->second;
  }

  void Neutral(const std::string& rest, size_t number) {
    std::vector<std::string> words;
    for (const std::string& token : Tokens(rest)) words.push_back(Word(token, number));
    if (words.size() < 2) Fail(name_, number, MessageText(MessageId::kTooFewNeutral));
    neutral_lines_.emplace_back(std::move(words), number);
  }

  std::string_view name_;
  GoldStandard gold_;
  std::unordered_map<std::string, uint32_t> index_;
  std::vector<size_t> line_of_;
  PairSet inflections_, neutral_;
  std::vector<std::pair<std::vector<std::string>, size_t>> neutral_lines_;
};

// How many words of each (group, class) pair.
std::unordered_map<uint64_t, uint64_t> GroupClassCounts(const GoldStandard& gold,
                                                        const std::vector<uint32_t>& stem_class) {
  std::unordered_map<uint64_t, uint64_t> counts;
  for (size_t w = 0; w < gold.words.size(); ++w) {
    // The group fills the upper 32 bits of the key and the class the lower 32; WorstGroups and
    // WorstStems take the key apart the same way.
    if (stem_class[w] != kLeftOut) ++counts[(uint64_t{gold.group_of[w]} << 32) | stem_class[w]];
  }
  return counts;
}

double Ratio(uint64_t a, uint64_t b) { return b == 0 ? 0 : static_cast<double>(a) / b; }

// Zero where the two vectors are parallel or one of them is zero, which Errt relies on to detect a
// piece it cannot intersect.
double Cross(Point a, Point b) { return a.ui * b.oi - a.oi * b.ui; }

// The n largest counts with their indexes, zeros left out, so there may be fewer than n. Ties go
// to the smaller index, which makes the order fully determined.
std::vector<std::pair<uint64_t, uint32_t>> Largest(const std::vector<uint64_t>& counts, size_t n) {
  std::vector<std::pair<uint64_t, uint32_t>> out;
  for (size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] > 0) out.emplace_back(counts[i], static_cast<uint32_t>(i));
  }
  auto larger = [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  };
  std::sort(out.begin(), out.end(), larger);
  if (out.size() > n) out.resize(n);
  return out;
}

}  // namespace

GoldStandard ParseGoldStandard(std::string_view text, std::string_view name) {
  // A byte-order mark is no part of the first line, as in other UTF-8 text.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Reader reader(name);
  ForEachEditedLine(text, [&](std::string_view raw, size_t number) {
    // Conversion comes before Line looks at the text, so a character that cannot be converted
    // fails even in a '#' line.
    reader.Line(LineToCp1252(raw, name, number), number);
  });
  return reader.Finish();
}

// Counts pairs first as if none were neutral, then takes the neutral ones out. With groups {a, b,
// c} and {d}, and c alone in its class while a, b, d share one, desired and actual merges are 3
// each and `both` is 1. That leaves 2 unachieved and 2 wrong merges, and 6 - 3 = 3 desired
// non-merges.
Figures Measure(const GoldStandard& gold, const std::vector<uint32_t>& stem_class) {
  Figures f;
  std::unordered_map<uint32_t, uint64_t> in_group, in_class;
  for (size_t w = 0; w < gold.words.size(); ++w) {
    if (stem_class[w] == kLeftOut) continue;
    ++f.words;
    ++in_group[gold.group_of[w]];
    ++in_class[stem_class[w]];
  }
  f.groups = in_group.size();
  PairCounts& p = f.pairs;
  uint64_t both = 0;  // pairs of one group with one stem
  for (const auto& [key, n] : GroupClassCounts(gold, stem_class)) both += Pairs(n);
  for (const auto& [group, n] : in_group) p.desired_merges += Pairs(n);
  for (const auto& [stem, n] : in_class) p.actual_merges += Pairs(n);
  p.unachieved_merges = p.desired_merges - both;
  p.wrong_merges = p.actual_merges - both;
  p.desired_non_merges = (f.words < 2 ? 0 : Pairs(f.words)) - p.desired_merges;
  // Each neutral pair leaves every count it was part of, so the counts still fit together. If a
  // and d of the example were neutral, actual merges, desired non-merges and wrong merges would
  // each drop by one.
  for (const auto& [a, b] : gold.neutral_pairs) {
    if (stem_class[a] == kLeftOut || stem_class[b] == kLeftOut) continue;
    bool one_group = gold.group_of[a] == gold.group_of[b];
    bool one_stem = stem_class[a] == stem_class[b];
    if (one_stem) --p.actual_merges;
    if (one_group) {
      --p.desired_merges;
      if (!one_stem) --p.unachieved_merges;
    } else {
      --p.desired_non_merges;
      if (one_stem) --p.wrong_merges;
    }
  }
  for (const auto& [word, form] : gold.inflection_pairs) {
    if (stem_class[word] == kLeftOut || stem_class[form] == kLeftOut) continue;
    ++p.inflection_pairs;
    if (stem_class[word] != stem_class[form]) ++p.inflection_pairs_split;
  }
  f.ui = Ratio(p.unachieved_merges, p.desired_merges);
  f.oi = Ratio(p.wrong_merges, p.desired_non_merges);
  f.oil = Ratio(p.wrong_merges, p.actual_merges);
  f.sw = f.ui == 0 ? 0 : f.oi / f.ui;
  return f;
}

double Errt(Point stemmer, const std::vector<Point>& truncation) {
  if (stemmer.ui == 0 && stemmer.oi == 0) return 0;
  // The ray t * stemmer meets the piece a + s * (b - a) where
  // t = cross(a, d) / cross(stemmer, d) and s = cross(a, stemmer) / cross(stemmer, d).
  for (size_t i = 0; i + 1 < truncation.size(); ++i) {
    Point a = truncation[i];
    Point d = {truncation[i + 1].ui - a.ui, truncation[i + 1].oi - a.oi};
    double denominator = Cross(stemmer, d);
    if (denominator == 0) continue;
    double t = Cross(a, d) / denominator;
    double s = Cross(a, stemmer) / denominator;
    bool first = i == 0, last = i + 2 == truncation.size();
    // The first and last pieces are extended beyond their outer ends, so a ray passing beside the
    // line can still meet it. The first piece that fits decides; if none does, or there are fewer
    // than two points, the result is NaN.
    if (t > 0 && (s >= 0 || first) && (s <= 1 || last)) return 1 / t;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

// Classes in the form Measure takes, numbered by first appearance. Words of at most `length` bytes
// stay whole. Words the stemmer left out stay left out, so both are measured on the same words.
// The map's keys are views into gold.words, which must not change meanwhile.
std::vector<uint32_t> TruncationClasses(const GoldStandard& gold,
                                        const std::vector<uint32_t>& stem_class, size_t length) {
  std::unordered_map<std::string_view, uint32_t> classes;
  std::vector<uint32_t> out(gold.words.size(), kLeftOut);
  for (size_t w = 0; w < gold.words.size(); ++w) {
    if (stem_class[w] == kLeftOut) continue;
    std::string_view cut = std::string_view(gold.words[w]).substr(0, length);
    out[w] = classes.emplace(cut, static_cast<uint32_t>(classes.size())).first->second;
  }
  return out;
}

namespace {

size_t CommonPrefix(std::string_view a, std::string_view b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

// The classes of the truncation as lengths fall: sorted, the words cut to
// a length are one class exactly where each neighbour shares that many
// bytes with the next, so from the longest length down classes only
// merge. Each class counts its words per group; a merge adds the pairs it
// makes, taking the smaller class into the larger.
class FallingTruncation {
 public:
  explicit FallingTruncation(const GoldStandard& gold) : gold_(gold) {}

  // Starts a class of one word. Merge takes positions in the order of these calls, not word
  // indexes, so the words must be added in sorted order for neighbours to have adjacent numbers.
  void Add(uint32_t word) {
    parent_.push_back(static_cast<uint32_t>(parent_.size()));
    size_.push_back(1);
    groups_.push_back({{gold_.group_of[word], 1}});
  }
  // The two must still be in different classes, or their pairs would be counted twice.
  // TruncationLine ensures this by joining each pair of neighbours once. Merging sizes 2 and 3
  // adds 6 pairs, of which `both_` gains those within one group.
  void Merge(uint32_t a, uint32_t b) {
    a = Find(a);
    b = Find(b);
    if (size_[a] < size_[b]) std::swap(a, b);
    actual_ += size_[a] * size_[b];
    for (const auto& [group, n] : groups_[b]) {
      uint64_t& in_a = groups_[a][group];
      both_ += in_a * n;
      in_a += n;
    }
    size_[a] += size_[b];
    groups_[b].clear();
    parent_[b] = a;
  }
  uint64_t actual() const { return actual_; }  // Pairs of one class.
  uint64_t both() const { return both_; }      // ... of one group too.

 private:
  // Finds the class's root, shortening the path on the way. Only a root's size_ and groups_
  // entries are current.
  uint32_t Find(uint32_t x) {
    while (parent_[x] != x) x = parent_[x] = parent_[parent_[x]];
    return x;
  }
  const GoldStandard& gold_;
  std::vector<uint32_t> parent_;
  std::vector<uint64_t> size_;
  std::vector<std::unordered_map<uint32_t, uint64_t>> groups_;
  uint64_t actual_ = 0, both_ = 0;
};

}  // namespace

// Gives the point for each length from 1 to `longest`, at line[length - 1], with the ui and oi
// that Measure would give for TruncationClasses at that length. Sorting once and merging as the
// length falls avoids classifying all the words anew for every length.
std::vector<Point> TruncationLine(const GoldStandard& gold, const std::vector<uint32_t>& stem_class,
                                  size_t longest) {
  std::vector<uint32_t> counted;
  for (uint32_t w = 0; w < gold.words.size(); ++w) {
    if (stem_class[w] != kLeftOut) counted.push_back(w);
  }
  // What no truncation changes: the words and groups, and the neutral
  // pairs, each with the length up to which it is one class.
  uint64_t desired = 0;
  std::unordered_map<uint32_t, uint64_t> in_group;
  for (uint32_t w : counted) ++in_group[gold.group_of[w]];
  for (const auto& [group, n] : in_group) desired += Pairs(n);
  const uint64_t desired_non = (counted.size() < 2 ? 0 : Pairs(counted.size())) - desired;
  std::vector<uint64_t> joined_same(longest + 2), joined_other(longest + 2);
  uint64_t neutral_same = 0, neutral_other = 0;
  for (const auto& [a, b] : gold.neutral_pairs) {
    if (stem_class[a] == kLeftOut || stem_class[b] == kLeftOut) continue;
    bool same = gold.group_of[a] == gold.group_of[b];
    ++(same ? neutral_same : neutral_other);
    // A pair is one class at every length up to its common prefix. Longer prefixes share the
    // bucket longest + 1; bucket 0 is never visited, since words without a common first byte are
    // never joined.
    size_t joined = std::min(CommonPrefix(gold.words[a], gold.words[b]), longest + 1);
    ++(same ? joined_same : joined_other)[joined];
  }
  std::sort(counted.begin(), counted.end(),
            [&](uint32_t a, uint32_t b) { return gold.words[a] < gold.words[b]; });
  // The neighbours by the length they share, longest first.
  std::vector<std::vector<uint32_t>> merges_at(longest + 2);
  FallingTruncation classes(gold);
  for (size_t i = 0; i < counted.size(); ++i) {
    classes.Add(counted[i]);
    if (i == 0) continue;
    size_t shared = CommonPrefix(gold.words[counted[i - 1]], gold.words[counted[i]]);
    merges_at[std::min(shared, longest + 1)].push_back(static_cast<uint32_t>(i - 1));
  }
  std::vector<Point> line(longest);
  uint64_t same_joined = 0, other_joined = 0;  // Neutral pairs one class.
  // The extra first round joins words that agree beyond `longest` and yields no point. For groups
  // {run, runs} and {rung} with longest 4, length 4 joins nothing and gives (1, 0). At length 3
  // both neighbour pairs merge, so actual is 3 and both is 1, which gives (0, 1).
  for (size_t length = longest + 1; length >= 1; --length) {
    for (uint32_t i : merges_at[length]) classes.Merge(i, i + 1);
    same_joined += joined_same[length];
    other_joined += joined_other[length];
    if (length > longest) continue;
    // desired - both counts the separated pairs of one group, neutral ones included; those neutral
    // pairs not yet joined are taken off again.
    uint64_t unachieved = desired - classes.both() - (neutral_same - same_joined);
    uint64_t wrong = classes.actual() - classes.both() - other_joined;
    line[length - 1] = {Ratio(unachieved, desired - neutral_same), Ratio(wrong, desired_non - neutral_other)};
  }
  return line;
}

std::vector<std::pair<uint64_t, uint32_t>> WorstGroups(const GoldStandard& gold,
                                                       const std::vector<uint32_t>& stem_class,
                                                       size_t n) {
  std::vector<uint64_t> words(gold.groups), split(gold.groups);
  for (size_t w = 0; w < gold.words.size(); ++w) {
    if (stem_class[w] != kLeftOut) ++words[gold.group_of[w]];
  }
  for (size_t g = 0; g < gold.groups; ++g) split[g] = words[g] < 2 ? 0 : Pairs(words[g]);
  for (const auto& [key, count] : GroupClassCounts(gold, stem_class)) {
    // Starting from all pairs of the group, this removes those sharing a stem. A group of 5 words
    // in classes of 3 and 2 keeps 10 - 3 - 1 = 6 split pairs.
    split[key >> 32] -= Pairs(count);
  }
  return Largest(split, n);
}

std::vector<std::pair<uint64_t, uint32_t>> WorstStems(const GoldStandard& gold,
                                                      const std::vector<uint32_t>& stem_class,
                                                      size_t n) {
  std::vector<uint64_t> words, wrong;
  for (size_t w = 0; w < gold.words.size(); ++w) {
    if (stem_class[w] == kLeftOut) continue;
    // The table reaches up to the highest class number, so class numbers should be dense; kLeftOut
    // has to be skipped before this point.
    if (stem_class[w] >= words.size()) words.resize(stem_class[w] + 1);
    ++words[stem_class[w]];
  }
  wrong.resize(words.size());
  for (size_t s = 0; s < words.size(); ++s) wrong[s] = words[s] < 2 ? 0 : Pairs(words[s]);
  for (const auto& [key, count] : GroupClassCounts(gold, stem_class)) {
    // What remains for a stem is its pairs from different groups: 4 words, 3 of one group and 1 of
    // another, leave 6 - 3 = 3.
    wrong[key & UINT32_MAX] -= Pairs(count);
  }
  return Largest(wrong, n);
}

}  // namespace wortreg::workbench
