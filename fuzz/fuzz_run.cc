// Whole runs on rule sets and texts in memory: the program's main loop
// against the plain algorithms; no crash, no hang (an endless stripping is found),
// the same index or the same failure.
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "reference_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wortreg::fuzz::FuzzReader reader(data, size);
  wortreg::RuleSet rules;
  rules.IgnoreList = wortreg::StopWords(wortreg::testing::RootCollator().Order());
  for (size_t n = reader.Byte() % 5; n > 0; --n) {
    std::string ending(reader.Piece('\n')), replacement(reader.Piece('\n'));
    rules.Rules.push_back({ending, replacement, {std::string(reader.Piece('\n'))}});
  }
  for (size_t n = reader.Byte() % 5; n > 0; --n) rules.IgnoreList.Add(reader.Piece('\n'));
  std::string_view text = reader.Rest();
  if (wortreg::testing::ProgramIndex(text, rules) !=
      wortreg::testing::ReferenceIndex(text, rules)) {
    std::abort();
  }
  return 0;
}
