// One pass of StripSuffix over any rule set and word: false leaves the word
// as it was; true replaces the ending of the first rule that applies, and a
// byte of the word always stays in front of it.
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
    rules.EndList.Add(reader.Piece('\n'));
    rules.ReplaceList.Add(reader.Piece('\n'));
    rules.PrereqLists.emplace_back();
    for (size_t k = 1 + reader.Byte() % 3; k > 0; --k) rules.PrereqLists.back().Add(reader.Piece('\n'));
  }
  const std::string before = word;
  bool applied = wortreg::StripSuffix(rules, word);
  if (!applied) {
    if (word != before) std::abort();
    return 0;
  }
  for (size_t i = 0; i < rules.EndList.Count(); ++i) {
    const std::string& ending = rules.EndList[i];
    if (!before.ends_with(ending) || before.size() == ending.size()) continue;
    std::string stem = before.substr(0, before.size() - ending.size());
    if (word == stem + rules.ReplaceList[i]) return 0;  // A rule that may apply.
  }
  std::abort();
}
