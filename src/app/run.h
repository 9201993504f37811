// One run of the program: start-up, the main loop and the end.
#ifndef WORTREG_APP_RUN_H_
#define WORTREG_APP_RUN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "index/index_list.h"
#include "collation/text_collator.h"
#include "stemming/rule_set.h"
#include "stemming/string_list.h"
#include "text/buffered_input.h"

namespace wortreg {

// The program-wide state of a run. Created at start-up and kept until the
// process ends.
struct Run {
  // `locale` names the collation of the stop words and the index (an ICU
  // locale id; "" the root locale). Made once, at start-up. (Tests read
  // through smaller buffers.)
  explicit Run(const std::string& locale,
               size_t input_buffer = BufferedInput::kDefaultBufferSize)
      : Locale(locale), Collator(locale), InputText(input_buffer), IndexList(Collator) {}

  std::vector<std::string> Arguments;  // Behind the program's name.
  std::string Locale;                  // Of the collator; another thread makes its own.
  TextCollator Collator;               // LocaleCompareText.
  BufferedInput InputText;             // Open from start-up to the end of the main loop.
  RuleSet Rules;
  TIndexList IndexList;
};

// Start-up: checks the argument count, opens the input text, loads the rule
// set and creates the empty, sorted index. Raises the failure of the first
// step that fails.
void InitRun(Run& run);

// Drives every word of the input through the stop-word test and the suffix
// rules into the index (IndexPass). Raises the failures of reading and
// stemming.
void MainLoop(Run& run);

// Closes the input and writes the index to the file named by argument 2.
void FinishRun(Run& run);

}  // namespace wortreg

#endif  // WORTREG_APP_RUN_H_
