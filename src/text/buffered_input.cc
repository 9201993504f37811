#include "text/buffered_input.h"

#include <algorithm>
#include <cstring>

#include "support/failures.h"

namespace wortreg {
namespace {

constexpr int kDataError = 23;  // ERROR_CRC: the data of a damaged disk.

}  // namespace

BufferedInput::BufferedInput(size_t buffer_size)
    : buffer_(buffer_size + kPadding), capacity_(buffer_size) {}

BufferedInput::~BufferedInput() {
  if (file_ != platform::kNoFile) platform::CloseFile(file_);
}

void BufferedInput::Open(const std::string& name) {
  int error = platform::OpenForReading(name, &file_);
  if (error != 0) Raise<EInOutError>(error);
  position_ = length_ = 0;
  at_end_ = false;
}

void BufferedInput::OpenBytes(std::string_view bytes, size_t failing_read) {
  bytes_ = bytes;
  failing_read_ = failing_read;
  position_ = length_ = 0;
  at_end_ = false;
}

void BufferedInput::Close() {
  if (file_ == platform::kNoFile) return;  // Bytes, or closed already.
  platform::FileHandle file = file_;
  file_ = platform::kNoFile;
  int error = platform::CloseFile(file);
  if (error != 0) Raise<EInOutError>(error);
}

void BufferedInput::Refill() {
  size_t got = 0;
  if (file_ == platform::kNoFile) {
    if (failing_read_ > 0 && --failing_read_ == 0) Raise<EInOutError>(kDataError);
    got = std::min(capacity_, bytes_.size());
    std::memcpy(buffer_.data(), bytes_.data(), got);
    bytes_.remove_prefix(got);
  } else {
    int error = platform::ReadBytes(file_, buffer_.data(), capacity_, &got);
    if (error != 0) Raise<EInOutError>(error);
  }
  position_ = 0;
  length_ = got;
  if (got == 0) at_end_ = true;
}

}  // namespace wortreg
