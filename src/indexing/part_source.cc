#include "indexing/part_source.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace wortreg {

void BlockBytes::Reserve(size_t more) {
  size_t needed = size_ + more + BufferedInput::kPadding;
  if (needed <= capacity_) return;
  size_t capacity = std::max(needed, capacity_ + capacity_ / 2);
  std::unique_ptr<char[]> grown(new char[capacity]);  // Left uninitialized.
  if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
  data_ = std::move(grown);
  capacity_ = capacity;
}

void BlockBytes::Append(std::string_view bytes) {
  Reserve(bytes.size());
  std::memcpy(data_.get() + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

void BlockBytes::Pad() {
  if (capacity_ < size_ + BufferedInput::kPadding) {
    size_ = 0;
    return;
  }
  std::memset(data_.get() + size_, 0, BufferedInput::kPadding);
}

void PartSource::Next(Part& part) {
  part.number = next_number_++;
  part.start = 0;
  part.end = UINT64_MAX;
  part.read_failure = nullptr;
  part.last = Part::Last::kNo;
  switch (tuning_.plan) {
    case PassTuning::Plan::kWhole:
      part.last = Part::Last::kTextEnds;
      break;
    case PassTuning::Plan::kStretches:
      MakeStretch(part);
      break;
    case PassTuning::Plan::kBlocks:
      ReadBlock(part);
      part.block.Pad();
      break;
  }
  done_ = part.last != Part::Last::kNo;
}

// Cuts the next stretch at the first byte no word holds from stretch_size
// bytes on; the last goes to the end of the text.
void PartSource::MakeStretch(Part& part) {
  part.start = next_start_;
  uint64_t size = text_.RegularSize();
  uint64_t cut = 0;
  bool found = false;
  if (size > part.start && size - part.start > tuning_.stretch_size + tuning_.stretch_size / 2) {
    try {
      found = text_.FindSeparator(part.start + tuning_.stretch_size, &cut);
    } catch (...) {  // No memory to look: the stretch goes to the end.
    }
  }
  if (found) {
    part.end = next_start_ = cut;
  } else {
    part.last = Part::Last::kTextEnds;
  }
}

// Reads the next block: whole reads of the text into the block until
// block_size bytes, then on to the first byte no word holds, from which on
// the last read's bytes are left for the next block; or to the end mark,
// the end of the text or a failing read, which make it the last.
void PartSource::ReadBlock(Part& part) {
  BufferedInput& text = text_;
  BlockBytes& bytes = part.block;
  bytes.Resize(0);
  try {
    bytes.Reserve(tuning_.block_size + 2 * text.Capacity());  // The cut comes in the read after it.
    std::string_view left = text.Left();  // Behind the last block's cut.
    bytes.Append(left);
    text.Consume(left.size());
    for (size_t from = 0;;) {  // The bytes from `from` on are new.
      std::string_view latest(bytes.data() + from, bytes.size() - from);
      const void* mark = std::memchr(latest.data(), kEndMark, latest.size());
      if (mark != nullptr) {  // Nothing behind it is read.
        bytes.Resize(static_cast<size_t>(static_cast<const char*>(mark) - bytes.data()) + 1);
        text.MarkEnd();
        part.last = Part::Last::kEndMark;
        return;
      }
      if (from >= tuning_.block_size) {
        auto cut = std::find_if(latest.begin(), latest.end(), [](char c) { return !IsWordByte(c); });
        if (cut != latest.end()) {
          size_t at = static_cast<size_t>(cut - latest.begin());
          text.PutBack(latest.substr(at));
          bytes.Resize(from + at);
          return;
        }
      }
      from = bytes.size();
      bytes.Reserve(text.Capacity());
      size_t got = text.ReadOnInto(bytes.data() + bytes.size());
      if (got == 0) {
        part.last = Part::Last::kTextEnds;
        return;
      }
      bytes.Grow(got);
    }
  } catch (...) {
    // A read failed, or memory ran out for the bytes: as on one thread, a
    // word it cut off is lost, and the text ends there.
    size_t keep = bytes.size();
    while (keep > 0 && IsWordByte(bytes.data()[keep - 1])) --keep;
    bytes.Resize(keep);
    part.read_failure = std::current_exception();
    part.last = Part::Last::kReadFailed;
  }
}

bool PartSource::Scan(Part& part, const std::function<void(WordBatch)>& on_words,
                      ScanScratch& scratch) const {
  if (tuning_.plan == PassTuning::Plan::kWhole) {
    ScanWords(text_, on_words, scratch);
    return text_.EndMarked();
  }
  BufferedInput input(text_.Capacity());
  if (tuning_.plan == PassTuning::Plan::kStretches) {
    input.OpenTail(text_, part.start);
    input.EndAt(part.end);
  } else {
    input.OpenBlock(std::span<char>(part.block.data(), part.block.size()));
  }
  ScanWords(input, on_words, scratch);
  return input.EndMarked();
}

}  // namespace wortreg
