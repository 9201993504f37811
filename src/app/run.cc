#include "app/run.h"

#include "app/main_loops.h"

#include "index/index_file.h"
#include "index/seen_words.h"
#include "platform/platform.h"
#include "stemming/stem_word.h"
#include "stemming/strip_suffix.h"
#include "support/failures.h"
#include "text/word_scanner.h"

namespace wortreg {

void InitRun(Run& run) {
  if (run.Arguments.size() != 2) {
    Raise<Exception>(MessageId::kProgramUsage);
  }
  run.InputText.Open(run.Arguments[0]);
  LoadRuleSet(run.Rules, run.Collator);
}

void IndexNewWord(Run& run, std::string_view word) {
  if (run.Rules.IgnoreList.Contains(word)) return;
  if (RuleFor(run.Rules, word) == kNoRule) {  // Its own stem: no copy to strip.
    run.IndexList.Add(word);
    return;
  }
  run.CurrentWord.assign(word);
  StemWord(run.Rules, word, run.CurrentWord);
  run.IndexList.Add(run.CurrentWord);
}

void MainLoop(Run& run) {
  if (platform::UseThreads()) {
    run.IndexList.SortOnTwoThreads();
    uint64_t size = run.InputText.RegularSize();
    // Stretches of the text are read at their own offsets from its first
    // byte, which would leave a shared read position somewhere in the
    // middle, or not read from where it stood: standard input is read on
    // from there, as one thread reads it.
    if (size >= kSplitFrom && !run.InputText.PositionIsShared() && SplitMainLoop(run, size / 2)) {
      return;
    }
    PipelinedMainLoop(run);
  } else {
    SequentialMainLoop(run);
  }
}

void SequentialMainLoop(Run& run, BufferedInput& input) {
  SeenWords seen(platform::RandomSeed());
  ScanWords(input, [&](WordBatch words) {
    seen.InsertBatch(words, [&](std::string_view word) { IndexNewWord(run, word); });
  });
}

void FinishRun(Run& run) {
  run.InputText.Close();
  std::string().swap(run.CurrentWord);  // The last word may have been long.
  SaveIndexFile(run.Arguments[1], run.IndexList.Text());
}

}  // namespace wortreg
