// StripSuffix: one pass of the suffix rules over a word.
#ifndef WORTREG_STEMMING_STRIP_SUFFIX_H_
#define WORTREG_STEMMING_STRIP_SUFFIX_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "stemming/rule_set.h"

namespace wortreg {

// Applies the first rule whose ending closes `word` and one of whose
// patterns accepts the bytes in front of that ending: the ending is cut off
// and the replacement appended. Returns whether a rule applied; when not,
// `word` is unchanged.
//
// A pattern is read from the ending outwards, one byte per word byte: "%"
// accepts a e i o u y, "*" the upper-case letters and the lower-case
// consonants, "?" any byte, any other byte itself. An empty pattern never
// matches, and a pattern longer than the bytes in front of the ending never
// matches either, so a rule always leaves at least one byte of the word.
bool StripSuffix(const RuleSet& rules, std::string& word);

constexpr size_t kNoRule = static_cast<size_t>(-1);

namespace pattern_classes {
constexpr std::array<bool, 256> Make(std::string_view members) {
  std::array<bool, 256> in{};
  for (char c : members) in[static_cast<unsigned char>(c)] = true;
  return in;
}
inline constexpr std::array<bool, 256> kVowel = Make("aeiouy");
inline constexpr std::array<bool, 256> kConsonant =
    Make("ABCDEFGHIJKLMNOPQRSTUVWXYZbcdfghjklmnpqrstvwxz");
}  // namespace pattern_classes

// Does `word` end in `ending`? Compared from the end: the rules tried on a
// word end in its last byte already, and most differ in the one before.
inline bool EndsWith(std::string_view word, std::string_view ending) {
  if (ending.size() > word.size()) return false;
  const char* w = word.data() + word.size();
  const char* e = ending.data() + ending.size();
  for (size_t n = ending.size(); n > 0; --n) {
    if (*--w != *--e) return false;
  }
  return true;
}

// Whether a pattern byte accepts a word byte: the table above.
inline bool PatternByteAccepts(char pattern_byte, char word_byte) {
  unsigned char w = static_cast<unsigned char>(word_byte);
  switch (pattern_byte) {
    case '%': return pattern_classes::kVowel[w];
    case '*': return pattern_classes::kConsonant[w];
    case '?': return true;
    default: return pattern_byte == word_byte;
  }
}

// The number of the pattern of `rule` that accepts `word` in front of the
// rule's ending, the first if several do, or kNoRule.
size_t AcceptingPattern(const Rule& rule, std::string_view word);

// The number of the rule StripSuffix would apply to `word`, or kNoRule.
size_t RuleFor(const RuleSet& rules, std::string_view word);

// The same, with in `look` how many bytes from the end of `word` decide
// it (at most word.size()), and in `by_length` whether a test failed only
// because the word is shorter than it needs: the pass gives the same
// answer on every word that ends in those bytes and, where `by_length`,
// has the same length. Every test that can fail so needs at most
// LookDepth bytes (summarised_run.h): a word longer than that fails none.
size_t RuleAndLook(const RuleSet& rules, std::string_view word, size_t* look, bool* by_length);

}  // namespace wortreg

#endif  // WORTREG_STEMMING_STRIP_SUFFIX_H_
