#include "reference_index.h"

#include "app/run.h"
#include "indexing/pass_tuning.h"
#include "platform/fault_seam.h"
#include "stemming/stem_word.h"
#include "support/failures.h"
#include "stemming/string_list.h"
#include "text/buffered_input.h"
#include "text/read_word.h"

namespace wortreg::testing {
namespace {

// The outcome of one way: the index text, or the failure's message.
template <class Way>
std::string Outcome(Way way) {
  try {
    return way();
  } catch (const Exception& failure) {
    return "failure: " + failure.Message();
  }
}

// Opens `text` as read through a buffer of reading.buffer_size bytes whose
// reading.failing_read-th read fails, through the fault seam: the nth read
// starts at byte (n - 1) * buffer_size, or at the end for the read that
// finds the end behind a shorter one.
void OpenText(BufferedInput& input, std::string_view text, Reading reading) {
  const std::string name = "text";
  uint64_t fail_at = UINT64_MAX;
  if (reading.failing_read > 0) {
    uint64_t full_reads = (text.size() + reading.buffer_size - 1) / reading.buffer_size;
    uint64_t before = reading.failing_read - 1;
    if (before * reading.buffer_size <= text.size()) {
      fail_at = before * reading.buffer_size;
    } else if (before == full_reads) {
      fail_at = text.size();
    }
  }
  platform::faults::PlanFailingReads(name, fail_at);
  input.OpenBytes(text, name);
}

}  // namespace

const TextCollator& RootCollator() {
  static const TextCollator root("");
  return root;
}

std::vector<std::string> ReadAllWords(std::string_view text, size_t buffer_size) {
  BufferedInput input(buffer_size);
  input.OpenBytes(text);
  std::vector<std::string> words;
  std::string word;
  for (ReadWord(input, word); !word.empty(); ReadWord(input, word)) words.push_back(word);
  return words;
}

std::string ReferenceIndex(std::string_view text, const RuleSet& indexed_or_not, Reading reading) {
  RuleSet rules = indexed_or_not;
  rules.Lookup = RuleLookup();  // Rule by rule,
  rules.IgnoreList = StopWords(RootCollator().Order());  // and stop words by comparing.
  for (size_t i = 0; i < indexed_or_not.IgnoreList.Words().Count(); ++i) {
    rules.IgnoreList.Add(indexed_or_not.IgnoreList.Words()[i]);
  }
  return Outcome([&] {
    TStringList index(RootCollator().Order());
    index.SetSorted(true);
    BufferedInput input(reading.buffer_size);
    OpenText(input, text, reading);
    std::string word;
    for (ReadWord(input, word); !word.empty(); ReadWord(input, word)) {
      if (rules.IgnoreList.Contains(word)) continue;
      StemWord(rules, word);
      index.Add(word);
    }
    return index.Text();
  });
}

std::string ProgramIndex(std::string_view text, const RuleSet& rules, const PassTuning* tuning,
                         Reading reading) {
  return Outcome([&] {
    Run run("", reading.buffer_size);
    run.Rules = rules;
    MakeRuleLookup(run.Rules);  // As the program's loader does; the reference goes rule by rule.
    OpenText(run.InputText, text, reading);
    if (tuning == nullptr) {
      MainLoop(run);
    } else {
      IndexPass({run.InputText, run.Rules, run.IndexList, run.Collator, run.Locale}, *tuning);
    }
    return std::string(run.IndexList.Text());
  });
}

}  // namespace wortreg::testing
