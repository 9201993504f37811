/*
 * The three steps share one Run and go in order; a failure in MainLoop leaves FinishRun undone, so
 * no index is written.
 */
#include "app/run.h"

#include "index/index_file.h"
#include "indexing/index_pass.h"
#include "support/failures.h"

namespace wortreg {

void InitRun(Run& run) {
  // Checked first, since Arguments[1] is not used until FinishRun.
  if (run.Arguments.size() != 2) {
    Raise<Exception>(MessageId::kProgramUsage);
  }
  run.InputText.Open(run.Arguments[0]);
  LoadRuleSet(run.Rules, run.Collator);
}

void MainLoop(Run& run) {
  IndexPass({run.InputText, run.Rules, run.IndexList, run.Collator, run.Locale});
}

void FinishRun(Run& run) {
  run.InputText.Close();
  SaveIndexFile(run.Arguments[1], run.IndexList.Text());
}

}  // namespace wortreg
