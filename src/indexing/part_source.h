// PartSource: the text cut into parts, in text order, on the caller's
// thread: stretches of a regular file, each read later at its own offsets
// by whoever finds it; blocks of a stream, read here, with the reads one
// thread makes; or the whole text as one part. Every cut lies at a byte no
// word holds, so that each word lies in one part.
#ifndef WORTREG_INDEXING_PART_SOURCE_H_
#define WORTREG_INDEXING_PART_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "indexing/pass_tuning.h"
#include "text/buffered_input.h"
#include "text/word_bytes.h"
#include "text/word_scanner.h"

namespace wortreg {

// A block's bytes, read into it in place, with BufferedInput::kPadding
// readable bytes behind them.
class BlockBytes {
 public:
  char* data() { return data_.get(); }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  // Makes room for `more` bytes and the padding behind them.
  void Reserve(size_t more);
  void Append(std::string_view bytes);
  // REQUIRES: the bytes are written behind size() (Reserve).
  void Grow(size_t n) { size_ += n; }
  void Resize(size_t n) { size_ = n; }
  // Zeroes the padding; a block that got no memory is left empty.
  void Pad();

 private:
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// A part of the text, as the source made it.
struct Part {
  // Why no part follows it, where none does.
  enum class Last : uint8_t {
    kNo,
    kTextEnds,    // The text ends with it.
    kEndMark,     // A block that the end mark ends.
    kReadFailed,  // A block a failing read ended: `read_failure`.
  };
  size_t number = 0;                     // In text order, from 0.
  uint64_t start = 0, end = UINT64_MAX;  // A stretch's bytes.
  BlockBytes block;                      // A block's bytes.
  Last last = Last::kNo;
  std::exception_ptr read_failure;
};

class PartSource {
 public:
  // REQUIRES: `text` is open and outlives the source.
  PartSource(BufferedInput& text, const PassTuning& tuning) : text_(text), tuning_(tuning) {}

  // Whether the last part is made: the text ends with it, a read failed, or
  // the end mark was read.
  bool Done() const { return done_; }

  // Makes the next part in `part`, whose block memory (where it has any)
  // it reuses. Raises where memory runs out before anything is read.
  // REQUIRES: !Done().
  void Next(Part& part);

  // Calls on_words with the words of `part`; returns whether the end mark
  // ended them. Stretches and blocks may be scanned on any thread, each by
  // one; the whole text on the caller's only.
  bool Scan(Part& part, const std::function<void(WordBatch)>& on_words, ScanScratch& scratch) const;

 private:
  void MakeStretch(Part& part);
  void ReadBlock(Part& part);

  BufferedInput& text_;
  const PassTuning& tuning_;
  size_t next_number_ = 0;
  uint64_t next_start_ = 0;  // Of the next stretch.
  bool done_ = false;
};

}  // namespace wortreg

#endif  // WORTREG_INDEXING_PART_SOURCE_H_
