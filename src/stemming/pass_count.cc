#include "stemming/pass_count.h"

#include <algorithm>

namespace wortreg {

PassCount& PassCount::operator+=(uint64_t n) {
  uint64_t carry = n;
  for (size_t i = 0; carry != 0; ++i) {
    if (i == limbs_.size()) limbs_.push_back(0);
    uint64_t sum = uint64_t{limbs_[i]} + (carry & 0xFFFFFFFFu);
    limbs_[i] = static_cast<uint32_t>(sum);
    carry = (carry >> 32) + (sum >> 32);
  }
  return *this;
}

PassCount& PassCount::operator+=(const PassCount& other) {
  if (limbs_.size() < other.limbs_.size()) limbs_.resize(other.limbs_.size(), 0);
  uint64_t carry = 0;
  for (size_t i = 0; i < limbs_.size(); ++i) {
    uint64_t sum = uint64_t{limbs_[i]} + carry + (i < other.limbs_.size() ? other.limbs_[i] : 0);
    limbs_[i] = static_cast<uint32_t>(sum);
    carry = sum >> 32;
    if (carry == 0 && i >= other.limbs_.size()) break;
  }
  if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
  return *this;
}

std::string PassCount::Decimal() const {
  if (limbs_.empty()) return "0";
  // Divided by 10^9 again and again: the remainders are the groups of
  // nine digits, the lowest first.
  std::vector<uint32_t> rest = limbs_;
  std::vector<uint32_t> groups;
  while (!rest.empty()) {
    uint64_t remainder = 0;
    for (size_t i = rest.size(); i-- > 0;) {
      uint64_t value = (remainder << 32) | rest[i];
      rest[i] = static_cast<uint32_t>(value / 1'000'000'000u);
      remainder = value % 1'000'000'000u;
    }
    groups.push_back(static_cast<uint32_t>(remainder));
    while (!rest.empty() && rest.back() == 0) rest.pop_back();
  }
  std::string text = std::to_string(groups.back());
  for (size_t i = groups.size() - 1; i-- > 0;) {
    std::string group = std::to_string(groups[i]);
    text += std::string(9 - group.size(), '0') + group;
  }
  return text;
}

}  // namespace wortreg
