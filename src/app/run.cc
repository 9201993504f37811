#include "app/run.h"

#include "stemming/strip_suffix.h"
#include "support/failures.h"
#include "text/read_word.h"

namespace wortreg {

void InitRun(Run& run) {
  if (run.Arguments.size() != 2) {
    Raise<Exception>("Aufruf: wortreg text.txt ausgabe.ndx, oder \xFC" "ber wortreg.bat");
  }
  run.InputText.Open(run.Arguments[0]);
  LoadRuleSet(run.Rules);
  run.IndexList.SetSorted(true);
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

void MainLoop(Run& run) {
  for (;;) {
    ReadWord(run.InputText, run.CurrentWord);
    if (run.CurrentWord.empty()) return;
    size_t position;
    if (run.Rules.IgnoreList.Find(run.CurrentWord, &position)) continue;
    StemWord(run.Rules, run.CurrentWord);
    run.IndexList.Add(run.CurrentWord);
  }
}

void FinishRun(Run& run) {
  run.InputText.Close();
  run.IndexList.SaveToFile(run.Arguments[1]);
}

}  // namespace wortreg
