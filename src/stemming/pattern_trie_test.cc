#include "stemming/pattern_trie.h"

#include <gtest/gtest.h>

#include <random>

#include "stemming/strip_suffix.h"

namespace wortreg {
namespace {

// Whether one pattern accepts the end of stem, tried one after another.
bool OneAfterAnother(const std::vector<std::string>& patterns, std::string_view stem) {
  return AcceptingPattern(Rule{"", "", patterns}, stem) != kNoRule;
}

TEST(PatternTrieTest, Examples) {
  struct Case {
    std::vector<std::string> patterns;
    std::string stem;
    bool accepted;
  } cases[] = {
      {{"dab", "dem", "de?%"}, "xbad", true},       // Read from the end outwards.
      {{"dab", "dem", "de?%"}, "bed", false},      // "de?%" is longer than the stem.
      {{"dab", "dem", "de?%"}, "oxed", true},
      {{"dab", "dem", "de?%"}, "bbxed", false},
      {{"", "x"}, "", false},                      // An empty pattern accepts nothing.
      {{"", "x"}, "ab", false},
      {{"*", "%"}, "B", true},                     // Capitals are consonants.
      {{"*", "%"}, "\xE9", false},                 // A byte of no class.
      {{"??", "?"}, "\xE9", true},
      {{}, "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PatternTrie(c.patterns).AcceptsEnd(c.stem), c.accepted) << c.stem;
    EXPECT_EQ(OneAfterAnother(c.patterns, c.stem), c.accepted) << c.stem;
  }
}

TEST(PatternTrieTest, AcceptsWhatOnePatternAfterAnotherAccepts) {
  std::mt19937 random(11);
  const std::string pattern_bytes = "ab%*?e\xE9";
  const std::string stem_bytes = "abeB\xE9";
  for (int set = 0; set < 2000; ++set) {
    std::vector<std::string> patterns(random() % 40);
    for (std::string& pattern : patterns) {
      for (size_t n = random() % 6; n > 0; --n) pattern += pattern_bytes[random() % pattern_bytes.size()];
    }
    PatternTrie trie(patterns);
    for (int s = 0; s < 30; ++s) {
      std::string stem;
      for (size_t n = random() % 7; n > 0; --n) stem += stem_bytes[random() % stem_bytes.size()];
      ASSERT_EQ(trie.AcceptsEnd(stem), OneAfterAnother(patterns, stem)) << stem << " in set " << set;
    }
  }
}

}  // namespace
}  // namespace wortreg
