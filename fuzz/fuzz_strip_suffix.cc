// One pass of StripSuffix over any rule set and word: false leaves the word
// as it was; true replaces the ending of the first rule that applies, and a
// byte of the word always stays in front of it. The rules looked up by the
// word's last byte give the same pass.
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "stemming/strip_suffix.h"
#include "support/failures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wortreg::fuzz::FuzzReader reader(data, size);
  std::string word(reader.Piece('\n'));
  wortreg::RuleSet rules;
  for (size_t n = reader.Byte() % 6; n > 0; --n) {
    wortreg::Rule rule{std::string(reader.Piece('\n')), std::string(reader.Piece('\n')), {}};
    for (size_t k = 1 + reader.Byte() % 3; k > 0; --k) rule.patterns.emplace_back(reader.Piece('\n'));
    rules.Rules.push_back(rule);
  }
  const std::string before = word;
  wortreg::RuleSet indexed = rules;
  wortreg::MakeRuleLookup(indexed);
  std::string by_index = word;
  bool applied = wortreg::StripSuffix(rules, word);
  if (wortreg::StripSuffix(indexed, by_index) != applied || by_index != word) std::abort();
  if (!applied) {
    if (word != before) std::abort();
    return 0;
  }
  for (const wortreg::Rule& rule : rules.Rules) {
    if (!before.ends_with(rule.ending) || before.size() == rule.ending.size()) continue;
    std::string stem = before.substr(0, before.size() - rule.ending.size());
    if (word == stem + rule.replacement) return 0;  // A rule that may apply.
  }
  std::abort();
}
