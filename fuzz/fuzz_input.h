// Helpers for the fuzz targets: a reader of fuzz bytes. (Texts go to the
// program's reader directly, through BufferedInput::OpenBytes.)
#ifndef WORTREG_FUZZ_FUZZ_INPUT_H_
#define WORTREG_FUZZ_FUZZ_INPUT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace wortreg::fuzz {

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
