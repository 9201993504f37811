// ReadWord: what a word is. A word is an ASCII letter followed by ASCII
// letters and apostrophes; every other byte separates words, and the byte
// 0x1A ends the input.
#ifndef WORTREG_TEXT_READ_WORD_H_
#define WORTREG_TEXT_READ_WORD_H_

#include <string>

#include "text/buffered_input.h"

namespace wortreg {

// Replaces `word` by the next word of `input`, lower-cased (A-Z only), or by
// the empty string when no word is left. Consumes the separator that ends
// the word. Raises EInOutError when reading fails; the word begun is lost.
void ReadWord(BufferedInput& input, std::string& word);

}  // namespace wortreg

#endif  // WORTREG_TEXT_READ_WORD_H_
