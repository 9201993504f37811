// BufferedInput: the buffered byte reader over the text being indexed (the
// run's InputText).
#ifndef WORTREG_TEXT_BUFFERED_INPUT_H_
#define WORTREG_TEXT_BUFFERED_INPUT_H_

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace wortreg {

class BufferedInput {
 public:
  static constexpr size_t kDefaultBufferSize = 64 * 1024;
  // Bytes behind the buffer that may be read and rewritten unchanged, so
  // that a reader may work in blocks of up to this size.
  static constexpr size_t kPadding = 64;
  // The buffer asked for a pipe or FIFO read from (see bench/README.md).
  static constexpr size_t kPipeBuffer = size_t{1} << 20;

  // The buffer size changes how often the file is read, never what is read.
  explicit BufferedInput(size_t buffer_size = kDefaultBufferSize);
  ~BufferedInput();
  BufferedInput(const BufferedInput&) = delete;
  BufferedInput& operator=(const BufferedInput&) = delete;

  // Opens the file read-only at its first byte. Raises EInOutError.
  void Open(const std::string& name);
  // Reads `bytes` instead of a file, through the same buffer. The bytes
  // must stay while they are read. Given a name, they may fail to be read
  // as a file can, where the fault seam plans it (EInOutError 23 from the
  // byte it names on).
  void OpenBytes(std::string_view bytes, const std::string& name = {});
  // Whether a read may wait for input for ever (a pipe, a terminal); never
  // for bytes handed over or a regular file.
  bool ReadsMayWait() const { return file_ != platform::kNoFile && !platform::ReadsComeBack(file_); }
  size_t Capacity() const { return capacity_; }
  // The size of a regular file or of the bytes read; 0 for pipes, devices
  // and terminals, whose reads may not come back.
  uint64_t RegularSize() const;
  // Whether the file's read position is another process's too (standard
  // input): then only this reader may read it, from where it stands, as one
  // thread would, and leave it where one thread leaves it.
  bool PositionIsShared() const { return position_shared_; }
  // Reads the bytes of `block` in place, a buffer's capacity at a time,
  // and lower-cases them there. REQUIRES: kPadding bytes behind them that may be read and
  // rewritten; the block stays while it is read.
  void OpenBlock(std::span<char> block);
  // Makes this a second reader of `source`'s file or bytes, from byte
  // `from` to the end, reading at its own offsets (the file stays
  // `source`'s, who closes it). A failing read of `source`'s bytes fails
  // here when this reader reaches the bytes it would have read.
  void OpenTail(const BufferedInput& source, uint64_t from);
  // Reads end before byte `end`, as if the input ended there (UINT64_MAX:
  // at the input's end).
  void EndAt(uint64_t end) { end_ = end; }
  // Where, from byte `from` on, the first byte stands that no word holds
  // (not a letter, not an apostrophe), looked for in one read of at most
  // 64 KiB that changes nothing; false where there is none or the read
  // fails.
  bool FindSeparator(uint64_t from, uint64_t* at) const;
  // Whether the end mark 0x1A ended the input.
  bool EndMarked() const { return end_marked_; }
  // Raises EInOutError when the system reports a failed close.
  void Close();

  // The bytes read but not yet consumed, refilling the buffer when they are
  // used up. Empty exactly at the end of the input. Raises EInOutError when
  // a read fails.
  std::string_view Pending() {
    if (position_ == length_ && !at_end_) Refill();
    return std::string_view(data_ + position_, length_ - position_);
  }
  // The same bytes, for a reader that rewrites them in place (lower-casing)
  // before it consumes them.
  std::span<char> PendingForRewrite() {
    if (position_ == length_ && !at_end_) Refill();
    return std::span<char>(data_ + position_, length_ - position_);
  }
  // Consumes the first n pending bytes.
  void Consume(size_t n) { position_ += n; }

  // For a reader that keeps the bytes in memory of its own: the pending
  // bytes, without a read where there are none.
  std::string_view Left() const { return std::string_view(data_ + position_, length_ - position_); }
  // The next read, the same read that refilling the buffer makes, into `to`
  // instead; 0 at the end. REQUIRES: nothing pending; room for Capacity()
  // bytes at `to`. Raises EInOutError when the read fails.
  size_t ReadOnInto(char* to);
  // Makes `bytes` pending again, the first bytes read. REQUIRES: nothing
  // pending; at most Capacity() bytes.
  void PutBack(std::string_view bytes);
  // Ends the input here (the end mark 0x1A): nothing behind it is read, and
  // the end stays, even if the file grows.
  void MarkEnd() {
    at_end_ = true;
    end_marked_ = true;
    position_ = length_;
  }

 private:
  void Refill();
  size_t ReadInto(char* to);

  std::vector<char> buffer_;  // Capacity plus kPadding bytes.
  char* data_;                // The buffer read from: buffer_'s, or in a block.
  std::span<char> block_;     // After OpenBlock: all of it.
  bool in_block_ = false;
  size_t capacity_;
  size_t position_ = 0;  // Next unread byte in buffer_.
  size_t length_ = 0;    // Bytes of buffer_ that hold file content.
  bool at_end_ = false;
  bool end_marked_ = false;
  platform::FileHandle file_ = platform::kNoFile;
  bool owns_file_ = true;
  bool position_shared_ = false;    // Closed here; not by a second reader.
  bool positional_ = false;  // Reads at offset_ (a second reader).
  uint64_t offset_ = 0;      // Of the next read in the file or bytes.
  uint64_t end_ = UINT64_MAX;  // Of the reads.
  std::string_view bytes_;   // After OpenBytes: all of them.
  uint64_t fail_at_ = UINT64_MAX;  // After OpenBytes: a read from here on fails.
};

}  // namespace wortreg

#endif  // WORTREG_TEXT_BUFFERED_INPUT_H_
