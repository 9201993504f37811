#include "app/run.h"

#include "stemming/strip_suffix.h"
#include "support/failures.h"
#include "support/seen_words.h"
#include "text/word_scanner.h"

namespace wortreg {

void InitRun(Run& run) {
  if (run.Arguments.size() != 2) {
    Raise<Exception>("Aufruf: wortreg text.txt ausgabe.ndx, oder \xFC" "ber wortreg.bat");
  }
  run.InputText.Open(run.Arguments[0]);
  LoadRuleSet(run.Rules);
}

void StemWord(const RuleSet& rules, std::string& word) {
  const std::string as_read = word;
  std::string before;
  for (int pass = 1;; ++pass) {
    before = word;
    if (!StripSuffix(rules, word)) return;
    if (word == before || pass == kMaxPasses) {
      Raise<Exception>("Endlose Suffixersetzung bei Wort " + as_read);
    }
  }
}

void IndexNewWord(Run& run, std::string_view word) {
  run.CurrentWord.assign(word);
  size_t position;
  if (run.Rules.IgnoreList.Find(run.CurrentWord, &position)) return;
  StemWord(run.Rules, run.CurrentWord);
  run.IndexList.Add(run.CurrentWord);
}

static_assert(scanner_internal::kReadable >= SeenWords::kReadable);

void MainLoop(Run& run) {
  SeenWords seen;
  ScanWords(run.InputText, [&](std::span<const std::string_view> words) {
    for (std::string_view word : words) {
      if (seen.Insert(word)) IndexNewWord(run, word);
    }
  });
}

void FinishRun(Run& run) {
  run.InputText.Close();
  SaveTextToFile(run.Arguments[1], run.IndexList.Text());
}

}  // namespace wortreg
