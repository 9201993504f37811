// Helpers for the fuzz targets: an input text in memory as a file the
// program's reader can open, and a reader of fuzz bytes.
#ifndef WORTREG_FUZZ_FUZZ_INPUT_H_
#define WORTREG_FUZZ_FUZZ_INPUT_H_

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace wortreg::fuzz {

// A file in memory holding `content`, named by a path under /proc.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view content) : fd_(memfd_create("fuzz", 0)) {
    size_t done = 0;
    while (done < content.size()) {
      ssize_t n = write(fd_, content.data() + done, content.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemoryFile() { close(fd_); }
  const std::string& path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

// Takes fuzz bytes apart: single bytes, and pieces up to a separator byte.
class FuzzReader {
 public:
  FuzzReader(const uint8_t* data, size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}
  uint8_t Byte() {
    if (rest_.empty()) return 0;
    uint8_t b = static_cast<uint8_t>(rest_[0]);
    rest_.remove_prefix(1);
    return b;
  }
  // The bytes up to the next `separator` (dropped), or the rest.
  std::string_view Piece(char separator) {
    size_t end = rest_.find(separator);
    std::string_view piece = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return piece;
  }
  std::string_view Rest() const { return rest_; }

 private:
  std::string_view rest_;
};

}  // namespace wortreg::fuzz

#endif  // WORTREG_FUZZ_FUZZ_INPUT_H_
