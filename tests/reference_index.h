// The index of a text by the plain algorithms, one word at a time, against
// which the program's main loop is checked by the unit tests and the fuzz
// targets.
#ifndef WORTREG_TESTS_REFERENCE_INDEX_H_
#define WORTREG_TESTS_REFERENCE_INDEX_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/locale_compare.h"
#include "stemming/rule_set.h"

namespace wortreg::testing {

// The root collation, which the tests and fuzzers pin so that no outcome
// depends on the user's locale.
const TextCollator& RootCollator();

// Every word ReadWord yields from `text`, read through a buffer of
// `buffer_size` bytes.
std::vector<std::string> ReadAllWords(std::string_view text, size_t buffer_size);

// The index text of `text` (or "failure: " and the message): ReadWord, the
// stop-word search, StemWord and a sorted string list.
std::string ReferenceIndex(std::string_view text, const RuleSet& rules);

// The same by the program's main loop and index list.
std::string ProgramIndex(std::string_view text, const RuleSet& rules);

}  // namespace wortreg::testing

#endif  // WORTREG_TESTS_REFERENCE_INDEX_H_
