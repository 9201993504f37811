#include "stemming/strip_suffix.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace wortreg {
namespace {

// Does `pattern` accept the bytes of `stem` that stand right in front of the
// ending? stem is the word without its ending; pattern byte m (from 1)
// describes stem byte size - m.
bool PatternMatches(std::string_view pattern, std::string_view stem) {
  // Positions in front of the word accept nothing.
  if (pattern.empty() || pattern.size() > stem.size()) return false;
  for (size_t m = pattern.size(); m >= 1; --m) {
    if (!PatternByteAccepts(pattern[m - 1], stem[stem.size() - m])) return false;
  }
  return true;
}

// Does `rule` apply to `word`?
bool Applies(const Rule& rule, std::string_view word) {
  const std::string& ending = rule.ending;
  if (!EndsWith(word, ending)) return false;
  std::string_view stem(word.data(), word.size() - ending.size());
  for (const std::string& pattern : rule.patterns) {
    if (PatternMatches(pattern, stem)) return true;
  }
  return false;
}

// The same for rule i of an indexed set, whose many patterns are tested
// in one walk of their trie.
bool AppliesIndexed(const RuleSet& rules, uint32_t i, std::string_view word) {
  uint32_t trie = rules.Lookup.trie_of[i];
  if (trie == RuleLookup::kNoTrie) return Applies(rules.Rules[i], word);
  const Rule& rule = rules.Rules[i];
  if (!EndsWith(word, rule.ending)) return false;
  return rules.Lookup.pattern_tries[trie].AcceptsEnd(word.substr(0, word.size() - rule.ending.size()));
}

}  // namespace

size_t AcceptingPattern(const Rule& rule, std::string_view word) {
  if (!EndsWith(word, rule.ending)) return kNoRule;
  std::string_view stem(word.data(), word.size() - rule.ending.size());
  for (size_t j = 0; j < rule.patterns.size(); ++j) {
    if (PatternMatches(rule.patterns[j], stem)) return j;
  }
  return kNoRule;
}

size_t RuleFor(const RuleSet& rules, std::string_view word) {
  if (rules.Lookup.rule_count == rules.Rules.size()) {
    // Only the rules whose ending ends as the word does, still in order.
    std::span<const uint32_t> candidates =
        word.empty() ? rules.Lookup.ForEmptyWord()
                     : rules.Lookup.ForLastByte(static_cast<unsigned char>(word.back()));
    for (uint32_t i : candidates) {
      if (AppliesIndexed(rules, i, word)) return i;
    }
    return kNoRule;
  }
  for (size_t i = 0; i < rules.Rules.size(); ++i) {
    if (Applies(rules.Rules[i], word)) return i;
  }
  return kNoRule;
}

namespace {

// How far rule i looks at `word`, and whether it applies: each test from
// the end up to its first failure. A test that needs more bytes than the
// word has fails by the word's length alone, looking at none of them.
bool AppliesWithLook(const Rule& rule, std::string_view word, size_t* look, bool* by_length) {
  const std::string& ending = rule.ending;
  if (ending.size() > word.size()) {
    *by_length = true;
    return false;
  }
  size_t k = 0;
  while (k < ending.size() && word[word.size() - 1 - k] == ending[ending.size() - 1 - k]) ++k;
  if (k < ending.size()) {
    *look = std::max(*look, k + 1);
    return false;
  }
  std::string_view stem = word.substr(0, word.size() - ending.size());
  for (const std::string& pattern : rule.patterns) {
    if (pattern.empty()) continue;
    if (pattern.size() > stem.size()) {
      *by_length = true;
      continue;
    }
    size_t m = 1;
    while (m <= pattern.size() && PatternByteAccepts(pattern[m - 1], stem[stem.size() - m])) ++m;
    if (m > pattern.size()) {
      *look = std::max(*look, ending.size() + pattern.size());
      return true;
    }
    *look = std::max(*look, ending.size() + m);
  }
  return false;
}

}  // namespace

size_t RuleAndLook(const RuleSet& rules, std::string_view word, size_t* look, bool* by_length) {
  // The empty word: every rule with an ending fails by its length.
  *look = std::min<size_t>(1, word.size());
  *by_length = word.empty();
  if (rules.Lookup.rule_count == rules.Rules.size()) {
    // A rule left out by the index differs from the word in its last byte.
    std::span<const uint32_t> candidates =
        word.empty() ? rules.Lookup.ForEmptyWord()
                     : rules.Lookup.ForLastByte(static_cast<unsigned char>(word.back()));
    for (uint32_t i : candidates) {
      if (AppliesWithLook(rules.Rules[i], word, look, by_length)) return i;
    }
    return kNoRule;
  }
  for (size_t i = 0; i < rules.Rules.size(); ++i) {
    if (AppliesWithLook(rules.Rules[i], word, look, by_length)) return i;
  }
  return kNoRule;
}

bool StripSuffix(const RuleSet& rules, std::string& word) {
  size_t rule = RuleFor(rules, word);
  if (rule == kNoRule) return false;
  word.resize(word.size() - rules.Rules[rule].ending.size());
  word += rules.Rules[rule].replacement;
  return true;
}

}  // namespace wortreg
