// ScanWords: the words of the whole input, for the program's main loop.
// It yields exactly the words ReadWord yields, one call after another, but
// hands each one over as a view into the read buffer instead of copying it,
// and classifies 16 or 32 bytes at a time where the processor allows.
#ifndef WORTREG_TEXT_WORD_SCANNER_H_
#define WORTREG_TEXT_WORD_SCANNER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <memory>
#include <string_view>
#include <vector>

#include "text/buffered_input.h"
#include "text/word_bytes.h"

namespace wortreg {

// What the scanner keeps from one input to the next on a thread that scans
// many: its tables, grown once.
struct ScanScratch {
  std::unique_ptr<uint32_t[]> bounds;  // Left uninitialized.
  size_t bounds_size = 0;
  std::vector<std::string_view> batch;
  std::vector<char> carried;  // A word that runs on past the end of a buffer.
};

// How the scanner classifies the bytes: with the widest vectors the
// processor has (AVX2, 32 bytes at a time, where it has them), or 16 bytes
// at a time (8 in the portable build) even where it has wider, so that the
// tests hold the two against each other.
enum class Classification { kWidest, kNarrow };

// Calls on_words with the words of `input`, lower-cased, in order, a batch
// at a time, until the end of the input. Read failures raise EInOutError,
// as ReadWord's do; words not yet handed over then are lost.
void ScanWords(BufferedInput& input, const std::function<void(WordBatch)>& on_words);
void ScanWords(BufferedInput& input, const std::function<void(WordBatch)>& on_words,
               ScanScratch& scratch, Classification classification = Classification::kWidest);

}  // namespace wortreg

#endif  // WORTREG_TEXT_WORD_SCANNER_H_
