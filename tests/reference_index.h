// The index of a text by the plain algorithms, one word at a time, against
// which the program's main loop is checked by the unit tests and the fuzz
// targets.
#ifndef WORTREG_TESTS_REFERENCE_INDEX_H_
#define WORTREG_TESTS_REFERENCE_INDEX_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "collation/text_collator.h"
#include "indexing/pass_tuning.h"
#include "stemming/rule_set.h"
#include "text/buffered_input.h"

namespace wortreg::testing {

// The root collation, which the tests and fuzzers pin so that no outcome
// depends on the user's locale.
const TextCollator& RootCollator();

// Every word ReadWord yields from `text`, read through a buffer of
// `buffer_size` bytes.
std::vector<std::string> ReadAllWords(std::string_view text, size_t buffer_size);

// How a text is read: through a buffer of buffer_size bytes, and, from 1,
// with the failing_read-th read failing (planned through the fault seam,
// which the tests link).
struct Reading {
  size_t buffer_size = 7;
  size_t failing_read = 0;
};

// The index text of `text` (or "failure: " and the message): ReadWord, the
// stop-word search, StemWord and a sorted string list, word by word.
std::string ReferenceIndex(std::string_view text, const RuleSet& rules, Reading reading = {});

// The same by the program's index pass and index list; by default as the
// program tunes the pass, reading through its own buffer size.
std::string ProgramIndex(std::string_view text, const RuleSet& rules,
                         const PassTuning* tuning = nullptr,
                         Reading reading = {BufferedInput::kDefaultBufferSize, 0});

}  // namespace wortreg::testing

#endif  // WORTREG_TESTS_REFERENCE_INDEX_H_
