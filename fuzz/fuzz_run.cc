// Whole runs on rule sets and texts in memory: the program's main loop
// against the plain algorithms; no crash, no hang (an endless stripping is found),
// the same index or the same failure.
#include <cstdlib>
#include <string>

#include "app/run.h"
#include "fuzz/fuzz_input.h"
#include "stemming/stem_word.h"
#include "support/failures.h"
#include "text/read_word.h"

namespace {

std::string Plain(const std::string& path, const wortreg::RuleSet& rules) {
  wortreg::InputText input(64);
  input.Open(path);
  wortreg::TStringList index;
  index.SetSorted(true);
  std::string word;
  for (wortreg::ReadWord(input, word); !word.empty(); wortreg::ReadWord(input, word)) {
    size_t position;
    if (rules.IgnoreList.Find(word, &position)) continue;
    wortreg::StemWord(rules, word);
    index.Add(word);
  }
  return index.Text();
}

std::string Program(const std::string& path, const wortreg::RuleSet& rules) {
  wortreg::Run run;
  run.Rules = rules;
  run.InputText.Open(path);
  wortreg::MainLoop(run);
  return run.IndexList.Text();
}

template <class Way>
std::string Outcome(Way way, const std::string& path, const wortreg::RuleSet& rules) {
  try {
    return way(path, rules);
  } catch (const wortreg::Exception& failure) {
    return "failure: " + failure.Message();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wortreg::fuzz::FuzzReader reader(data, size);
  wortreg::RuleSet rules;
  for (size_t n = reader.Byte() % 5; n > 0; --n) {
    rules.EndList.Add(reader.Piece('\n'));
    rules.ReplaceList.Add(reader.Piece('\n'));
    rules.PrereqLists.emplace_back();
    rules.PrereqLists.back().Add(reader.Piece('\n'));
  }
  for (size_t n = reader.Byte() % 5; n > 0; --n) rules.IgnoreList.Add(reader.Piece('\n'));
  rules.IgnoreList.Sort();
  wortreg::fuzz::MemoryFile text(reader.Rest());
  if (Outcome(&Program, text.path(), rules) != Outcome(&Plain, text.path(), rules)) std::abort();
  return 0;
}
