/*
 * Serves a file, bytes in memory or a caller's block as one moving window of unread bytes at
 * data_, from position_ to length_. When a consumer has used the window up, Refill moves it on
 * inside a block, or has ReadInto fill buffer_ from the file or the bytes. ReadInto advances
 * offset_, which is held against end_ and fail_at_, and a read of nothing sets at_end_, which
 * stops refilling. A reader made by OpenTail borrows its source's handle, so the source must stay
 * open meanwhile.
 */
#include "text/buffered_input.h"

#include <algorithm>
#include <cstring>

#include "platform/fault_seam.h"
#include "support/failures.h"
#include "text/word_bytes.h"

namespace wortreg {
namespace {

constexpr int kDataError = 23;  // ERROR_CRC: the data of a damaged disk.

}  // namespace

BufferedInput::BufferedInput(size_t buffer_size)
    : buffer_(buffer_size + kPadding), data_(buffer_.data()), capacity_(buffer_size) {}

BufferedInput::~BufferedInput() {
  if (file_ != platform::kNoFile && owns_file_) platform::CloseFile(file_);
}

void BufferedInput::Open(const std::string& name) {
  int error = platform::OpenForReading(name, &file_, &position_shared_);
  if (error != 0) Raise<EInOutError>(error);
  // A writer into a pipe of the default 64 KiB stops each time this
  // program is busy with what it read for longer than it takes to fill it.
  platform::WidenPipe(file_, kPipeBuffer);
  position_ = length_ = 0;
  at_end_ = false;
}

void BufferedInput::OpenBytes(std::string_view bytes, const std::string& name) {
  bytes_ = bytes;
  fail_at_ = name.empty() ? UINT64_MAX : platform::faults::FailingReadOffset(name);
  position_ = length_ = 0;
  offset_ = 0;
  at_end_ = false;
}

void BufferedInput::OpenBlock(std::span<char> block) {
  block_ = block;
  in_block_ = true;
  data_ = block.data();
  // An empty window at the block's start: the first Refill adds 0 to data_ and so begins at byte
  // 0.
  position_ = length_ = 0;
  at_end_ = false;
}

void BufferedInput::OpenTail(const BufferedInput& source, uint64_t from) {
  file_ = source.file_;
  owns_file_ = false;
  position_shared_ = false;
  positional_ = true;
  bytes_ = source.bytes_;
  fail_at_ = source.fail_at_;
  // EndAt's limit is not copied from source; it has to be set on this reader.
  offset_ = from;
  position_ = length_ = 0;
  at_end_ = false;
}

uint64_t BufferedInput::RegularSize() const {
  if (file_ == platform::kNoFile) return bytes_.size();
  uint64_t size = 0;
  if (!platform::ReadsComeBack(file_) || platform::FileSize(file_, &size) != 0) return 0;
  return size;
}

bool BufferedInput::FindSeparator(uint64_t from, uint64_t* at) const {
  std::vector<char> probe(64 * 1024);
  size_t got = 0;
  if (file_ == platform::kNoFile) {
    // Past either limit the subtractions below would wrap to huge counts.
    if (from >= bytes_.size() || from >= fail_at_) return false;
    got = std::min<uint64_t>({probe.size(), bytes_.size() - from, fail_at_ - from});
    std::memcpy(probe.data(), bytes_.data() + from, got);
  } else if (platform::ReadBytesAt(file_, from, probe.data(), probe.size(), &got) != 0) {
    return false;
  }
  for (size_t i = 0; i < got; ++i) {
    if (!IsWordByte(probe[i])) {
      *at = from + i;
      return true;
    }
  }
  return false;
}

void BufferedInput::Close() {
  if (file_ == platform::kNoFile || !owns_file_) return;  // Bytes, closed already, or not ours.
  platform::FileHandle file = file_;
  // Cleared before the close, so that the destructor does not close the handle again when this
  // raises.
  file_ = platform::kNoFile;
  int error = platform::CloseFile(file);
  if (error != 0) Raise<EInOutError>(error);
}

void BufferedInput::Refill() {
  if (in_block_) {  // The next window of the block.
    // A block of 150 bytes with a capacity of 64 gives windows of 64, 64 and 22 bytes, then an
    // empty one.
    data_ += length_;
    length_ = std::min(capacity_, static_cast<size_t>(block_.data() + block_.size() - data_));
    position_ = 0;
    if (length_ == 0) at_end_ = true;
    return;
  }
  length_ = ReadInto(buffer_.data());
  position_ = 0;
}

size_t BufferedInput::ReadInto(char* to) {
  size_t got = 0;
  // The inner min gives 0 for an offset_ beyond end_ instead of wrapping; with end_ 100 and
  // offset_ 90, at most 10 bytes are wanted.
  size_t want = static_cast<size_t>(std::min<uint64_t>(capacity_, end_ - std::min(end_, offset_)));
  if (want == 0) {
    // The limit: the end, without a read.
  } else if (file_ == platform::kNoFile) {
    // Bytes in front of fail_at_ still arrive: with fail_at_ 100, capacity 64 and longer input,
    // reads give 64 and 36 bytes, and the third raises.
    if (offset_ >= fail_at_) Raise<EInOutError>(kDataError);
    uint64_t left = bytes_.size() - std::min<uint64_t>(bytes_.size(), offset_);
    got = static_cast<size_t>(std::min<uint64_t>({want, left, fail_at_ - offset_}));
    std::memcpy(to, bytes_.data() + offset_, got);
  } else {
    int error = positional_ ? platform::ReadBytesAt(file_, offset_, to, want, &got)
                            : platform::ReadBytes(file_, to, want, &got);
    if (error != 0) Raise<EInOutError>(error);
  }
  offset_ += got;
  if (got == 0) at_end_ = true;
  return got;
}

size_t BufferedInput::ReadOnInto(char* to) {
  if (at_end_) return 0;
  return ReadInto(to);
}

void BufferedInput::PutBack(std::string_view bytes) {
  // offset_ stays as it is, having counted these bytes when they were read.
  std::memcpy(buffer_.data(), bytes.data(), bytes.size());
  position_ = 0;
  length_ = bytes.size();
}

}  // namespace wortreg
