// The rule set: suffix rules and stop words, read from the files under
// rules/ once at start-up and only read afterwards.
#ifndef WORTREG_STEMMING_RULE_SET_H_
#define WORTREG_STEMMING_RULE_SET_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "collation/text_collator.h"
#include "stemming/pattern_trie.h"
#include "stemming/string_list.h"

namespace wortreg {

// One suffix rule: its ending, its replacement, and its patterns, one of
// which must accept the bytes in front of the ending. A loaded rule has at
// least one pattern; none of the three holds CR, LF or NUL.
struct Rule {
  std::string ending;
  std::string replacement;
  std::vector<std::string> patterns;

  bool operator==(const Rule&) const = default;
};

// The stop words (the outer IgnoreList of a rule set), kept in ascending
// order of their collation, searched by a binary search. With a collator, a word is first
// looked up by the hash of its primary weights among those of the stop
// words: most words are no stop word, and are known so without comparing.
class StopWords {
 public:
  // Orders by `order`; without one by bytes.
  explicit StopWords(TextOrder order = {}) : words_(std::move(order)) {}
  // Orders by `collator`, which must outlive the words.
  explicit StopWords(const TextCollator& collator)
      : words_(collator.Order()), collator_(&collator) {}

  // Adds a word; repeats and any order are fine.
  void Add(std::string_view word) {
    words_.Add(word);
    Sorted();
  }
  // Replaces the words by these.
  void Assign(const std::vector<std::string>& words);
  // Replaces the words by the lines of a file (TStringList::LoadFromFile).
  void LoadFromFile(const std::string& name) {
    words_.LoadFromFile(name);
    Sorted();
  }
  bool Contains(std::string_view word) const;
  // Whether word is known to be no stop word by the hash of its primary
  // weights alone. Asks the collator nothing but a table, so that other
  // threads may ask it too; false says nothing.
  bool SurelyNotContains(std::string_view word) const;

  // The words, ascending.
  const TStringList& Words() const { return words_; }

 private:
  void Sorted();

  TStringList words_;  // Ascending; Add and LoadFromFile keep it so.
  const TextCollator* collator_ = nullptr;
  std::unordered_set<uint64_t> primary_hashes_;  // Of the words, with a collator.
};

// For each last byte of a word, the numbers of the rules whose ending can
// close it (the ending's last byte is that byte, or the ending is empty),
// ascending; and those for the empty word (the empty endings). Made for a
// given list of rules by MakeRuleLookup.
struct RuleLookup {
  // The rules for last byte b are rules[starts[b]] up to rules[starts[b + 1]];
  // those for the empty word, rules[starts[256]] to the end.
  std::array<uint32_t, 258> starts{};
  std::vector<uint32_t> rules;
  size_t rule_count = static_cast<size_t>(-1);  // Of the rules it was made for.

  // For a rule of many patterns, its patterns merged (PatternTrie).
  std::vector<PatternTrie> pattern_tries;
  // Per rule, its number among pattern_tries, or kNoTrie where it has few
  // patterns.
  static constexpr uint32_t kNoTrie = UINT32_MAX;
  std::vector<uint32_t> trie_of;

  std::span<const uint32_t> ForLastByte(unsigned char b) const {
    return {rules.data() + starts[b], rules.data() + starts[b + 1]};
  }
  std::span<const uint32_t> ForEmptyWord() const {
    return {rules.data() + starts[256], rules.data() + starts[257]};
  }
};

struct RuleSet {
  std::vector<Rule> Rules;  // Rule i is Rules[i], i counted from 0.
  StopWords IgnoreList;
  // Valid while its rule_count is Rules.size(); the rules are then looked
  // up through it, otherwise one after another (a set built rule by rule).
  RuleLookup Lookup;
};

// Makes rules.Lookup for rules.Rules. LoadRuleSet calls it.
void MakeRuleLookup(RuleSet& rules);

// Loads the rule set from rules/ below the current directory (or `dir`), file by file
// in a fixed order, as the lists the files hold (EndList, ReplaceList,
// PrereqLists, IgnoreList); the first failure raises, and no later file is
// opened. The stop words are ordered and searched by `collator`, which must
// outlive the set. Raises EFOpenError for a file that cannot be read,
// Exception for counts that differ or a prerequisite file without a line.
void LoadRuleSet(RuleSet& rules, const TextCollator& collator,
                 const std::string& dir = "rules");

struct RuleTable;
// Makes `rules` the set `table` holds, as LoadRuleSet does with what it read.
void UseRuleTable(RuleSet& rules, RuleTable table, const TextCollator& collator);

}  // namespace wortreg

#endif  // WORTREG_STEMMING_RULE_SET_H_
