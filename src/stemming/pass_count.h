// PassCount: how many passes a stripping takes, or how often a rule
// applies in it. A stripping that ends may take more passes than 64 bits
// count (the towers of Hanoi of 70 discs), which its summaries run in
// moments, so the count has no bound.
#ifndef WORTREG_STEMMING_PASS_COUNT_H_
#define WORTREG_STEMMING_PASS_COUNT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace wortreg {

class PassCount {
 public:
  PassCount() = default;
  explicit PassCount(uint64_t n) { *this += n; }

  PassCount& operator+=(uint64_t n);
  PassCount& operator+=(const PassCount& other);
  bool operator==(const PassCount& other) const = default;

  bool IsZero() const { return limbs_.empty(); }
  std::string Decimal() const;

 private:
  std::vector<uint32_t> limbs_;  // Least significant first; none for 0.
};

}  // namespace wortreg

#endif  // WORTREG_STEMMING_PASS_COUNT_H_
