#include "stemming/rule_set.h"

#include <string>

#include "stemming/rule_files.h"
#include "stemming/strip_suffix.h"
#include "support/failures.h"

namespace wortreg {
void LoadRuleSet(RuleSet& rules, const TextCollator& collator, const std::string& dir) {
  RuleTable table;
  LoadRuleTable(dir, table);
  UseRuleTable(rules, std::move(table), collator);
}

void UseRuleTable(RuleSet& rules, RuleTable table, const TextCollator& collator) {
  rules.Rules = std::move(table.rules);
  rules.IgnoreList = StopWords(collator);
  rules.IgnoreList.Assign(table.stop_words);
  MakeRuleLookup(rules);
}

void StopWords::Assign(const std::vector<std::string>& words) {
  words_.Clear();
  for (const std::string& word : words) words_.Add(word);
  Sorted();
}

void StopWords::Sorted() {
  words_.Sort();
  if (collator_ == nullptr) return;
  primary_hashes_.clear();
  for (size_t i = 0; i < words_.Count(); ++i) {
    primary_hashes_.insert(collator_->PrimaryHash(words_[i]));
  }
}

bool StopWords::SurelyNotContains(std::string_view word) const {
  uint64_t hash;
  return collator_ != nullptr && collator_->FastPrimaryHash(word, hash) &&
         !primary_hashes_.contains(hash);  // No stop word has its primary weights.
}

bool StopWords::Contains(std::string_view word) const {
  if (SurelyNotContains(word)) return false;
  size_t position;
  return words_.Find(word, &position);
}

namespace {

// From how many patterns a rule's patterns are merged into a trie.
constexpr size_t kTriePatterns = 4;

}  // namespace

void MakeRuleLookup(RuleSet& rules) {
  RuleLookup lookup;
  // Rule i belongs to the list of its ending's last byte, or, with an empty
  // ending, to all of them and to the empty word's.
  auto for_each_list = [&](uint32_t i, auto each) {
    const std::string& ending = rules.Rules[i].ending;
    if (!ending.empty()) {
      each(static_cast<unsigned char>(ending.back()));
      return;
    }
    for (size_t b = 0; b <= 256; ++b) each(b);
  };
  std::array<uint32_t, 258> counts{};
  for (uint32_t i = 0; i < rules.Rules.size(); ++i) {
    for_each_list(i, [&](size_t list) { ++counts[list]; });
  }
  for (size_t list = 0; list < 257; ++list) lookup.starts[list + 1] = lookup.starts[list] + counts[list];
  lookup.rules.resize(lookup.starts[257]);
  std::array<uint32_t, 258> next = lookup.starts;
  for (uint32_t i = 0; i < rules.Rules.size(); ++i) {
    for_each_list(i, [&](size_t list) { lookup.rules[next[list]++] = i; });
  }
  lookup.trie_of.assign(rules.Rules.size(), RuleLookup::kNoTrie);
  for (size_t i = 0; i < rules.Rules.size(); ++i) {
    if (rules.Rules[i].patterns.size() < kTriePatterns) continue;
    lookup.trie_of[i] = static_cast<uint32_t>(lookup.pattern_tries.size());
    lookup.pattern_tries.emplace_back(rules.Rules[i].patterns);
  }
  lookup.rule_count = rules.Rules.size();
  rules.Lookup = std::move(lookup);
}

}  // namespace wortreg
