// Rule sets that the stemming tests share.
#ifndef WORTREG_STEMMING_TEST_RULE_SETS_H_
#define WORTREG_STEMMING_TEST_RULE_SETS_H_

#include <random>
#include <string>
#include <vector>

#include "stemming/rule_set.h"

namespace wortreg {

// Rules that count in the word's last bytes as the towers of Hanoi are
// moved, for `k` discs (byte 0x80 + j stands for disc j): from a word
// ending in "go" the word never grows beyond k + 3 bytes, and it comes back
// to a form after about 2^(k+2) passes.
inline std::vector<Rule> TowersOfHanoi(int k) {
  auto disc = [](int j) { return std::string(1, static_cast<char>(0x80 + j)); };
  std::vector<Rule> rules = {{"go", std::string("B") + disc(k) + "0", {"?"}}};
  for (int j = k; j >= 1; --j) {
    rules.push_back({disc(j) + "0", disc(j) + "1" + disc(j - 1) + "0", {"?"}});
    rules.push_back({disc(j) + "1", disc(j) + "2" + disc(j - 1) + "0", {"?"}});
    rules.push_back({disc(j) + "2", "", {"?"}});
  }
  rules.push_back({disc(0) + "0", "", {"?"}});
  rules.push_back({"B", std::string("B") + disc(k) + "0", {"?"}});
  return rules;
}

// A binary counter in the word's last `bits` bytes, b for one and a for
// nought, that counts up by one each pass and overflows to all noughts:
// from "x" + bits × "a" it comes back after 2^bits passes.
inline std::vector<Rule> Counter(int bits) {
  std::vector<Rule> rules;
  for (int k = 0; k < bits; ++k) {
    rules.push_back({"a" + std::string(k, 'b'), "b" + std::string(k, 'a'), {"?"}});
  }
  rules.push_back({std::string(bits, 'b'), std::string(bits, 'a'), {"?"}});
  return rules;
}

// Up to `most` random rules: endings and replacements of up to 2 bytes of
// `bytes`, one or two patterns of up to 2 bytes of `pattern_bytes`.
inline std::vector<Rule> RandomRules(std::mt19937& random, size_t most, const std::string& bytes,
                                     const std::string& pattern_bytes, size_t most_patterns = 2) {
  auto pick = [&](const std::string& from) {
    std::string out;
    size_t length = std::uniform_int_distribution<size_t>(0, 2)(random);
    for (size_t i = 0; i < length; ++i) out += from[random() % from.size()];
    return out;
  };
  std::vector<Rule> rules;
  size_t count = 1 + random() % most;
  for (size_t i = 0; i < count; ++i) {
    Rule rule{pick(bytes), pick(bytes), {}};
    size_t patterns = 1 + random() % most_patterns;
    for (size_t j = 0; j < patterns; ++j) rule.patterns.push_back(pick(pattern_bytes));
    rules.push_back(rule);
  }
  return rules;
}

}  // namespace wortreg

#endif  // WORTREG_STEMMING_TEST_RULE_SETS_H_
