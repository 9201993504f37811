#include "text/buffered_input.h"

#include "support/failures.h"

namespace wortreg {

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

void BufferedInput::Close() {
  platform::FileHandle file = file_;
  file_ = platform::kNoFile;
  int error = platform::CloseFile(file);
  if (error != 0) Raise<EInOutError>(error);
}

void BufferedInput::Refill() {
  size_t got = 0;
  int error = platform::ReadBytes(file_, buffer_.data(), capacity_, &got);
  if (error != 0) Raise<EInOutError>(error);
  position_ = 0;
  length_ = got;
  if (got == 0) at_end_ = true;
}

}  // namespace wortreg
