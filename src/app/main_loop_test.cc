// The main loop against the plain algorithms it stands in for: the word
// reader, a binary-search find in the stop list for every word, and an
// in-order insert into a sorted string list. Both must give the same index
// bytes, or fail with the same message.
#include <gtest/gtest.h>

#include <random>

#include "reference_index.h"
#include "stemming/rule_set.h"

namespace wortreg {
namespace {

class Random {
 public:
  explicit Random(uint32_t seed) : rng_(seed) {}
  size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  std::string From(const std::string& alphabet, size_t max_length) {
    std::string s;
    for (size_t n = Below(max_length + 1); n > 0; --n) s += alphabet[Below(alphabet.size())];
    return s;
  }

 private:
  std::mt19937 rng_;
};

RuleSet RandomRules(Random& random) {
  RuleSet rules;
  rules.IgnoreList = StopWords(testing::RootCollator());
  size_t n = random.Below(8);
  for (size_t i = 0; i < n; ++i) {
    // Endings x and z with one-letter replacements in either case make
    // stems that are equal apart from case ("nax" -> "nas", "naz" -> "naS").
    Rule rule;
    rule.ending = random.Below(2) ? random.From("xz", 1) : random.From("aeinsy'", 3);
    rule.replacement = random.Below(2) ? random.From("sSeE\xE9\xC9", 1)
                                       : random.From("aeiySE\xE9\xC9'", 2);
    for (size_t k = 1 + random.Below(3); k > 0; --k) {
      rule.patterns.push_back(random.From("%*?aenstY", 3));
    }
    rules.Rules.push_back(rule);
  }
  for (size_t k = random.Below(12); k > 0; --k) {
    rules.IgnoreList.Add(random.From("aensTE'-\xC4\xE4\xDF", 4));
  }
  return rules;
}

// Every loop against the plain algorithms, on texts through small buffers
// (words across buffers, the end mark anywhere), with and without a read
// that fails: words read before it may fail first, none after it counts.
TEST(MainLoopTest, EveryLoopGivesWhatThePlainAlgorithmsGive) {
  Random random(4711);
  int endless = 0, read_failures = 0;
  for (int round = 0; round < 400; ++round) {
    RuleSet rules = RandomRules(random);
    std::string text = random.From("aAeEnNsStTyYxz'  .\n\x1A\xE4", 400);
    testing::Reading reading{1 + random.Below(40), random.Below(3) == 0 ? 1 + random.Below(30) : 0};
    std::string plain = testing::ReferenceIndex(text, rules, reading);
    for (testing::Loop loop :
         {testing::Loop::kSequential, testing::Loop::kPipelined, testing::Loop::kSplit}) {
      ASSERT_EQ(testing::ProgramIndex(text, rules, loop, reading), plain)
          << "round " << round
          << (loop == testing::Loop::kPipelined ? ", pipelined" : loop == testing::Loop::kSplit ? ", split" : "")
          << ", buffer " << reading.buffer_size << ", failing read " << reading.failing_read
          << ", text " << ::testing::PrintToString(text);
    }
    endless += plain.starts_with("failure: Endlose");
    read_failures += plain.starts_with("failure: E/A");
  }
  EXPECT_GT(endless, 0) << "the rounds should include rule sets that never stop";
  EXPECT_GT(read_failures, 0) << "the rounds should include failing reads";
  EXPECT_GT(400 - endless - read_failures, 100) << "most rounds should index";
}

// Texts without the end mark, longer than the above: a thread done with
// its stretch takes over half of what the other has left, again and again.
// Words met first in a stretch taken over may stand in the stretches
// before it; words whose stems are case twins ("nax" -> "nas", "naz" ->
// "naS") show whether the stretches' words come in the text's order; a
// failing read may lie in any stretch.
TEST(MainLoopTest, StretchesTakenOverGiveWhatOneThreadGives) {
  Random random(815);
  RuleSet rules;
  rules.IgnoreList = StopWords(testing::RootCollator());
  rules.Rules = {Rule{"x", "s", {"?"}}, Rule{"z", "S", {"?"}}};
  size_t stretches_before = testing::SplitStretches();
  for (int round = 0; round < 100; ++round) {
    std::string text;
    while (text.size() < 3000) text += random.From("anxzAN", 6) + random.From(" .\n", 2);
    testing::Reading reading{1 + random.Below(40), random.Below(3) == 0 ? 1 + random.Below(100) : 0};
    ASSERT_EQ(testing::ProgramIndex(text, rules, testing::Loop::kSplit, reading),
              testing::ReferenceIndex(text, rules, reading))
        << "round " << round << ", buffer " << reading.buffer_size << ", failing read "
        << reading.failing_read << ", text " << ::testing::PrintToString(text);
  }
  EXPECT_GT(testing::SplitStretches() - stretches_before, 50u) << "threads should take over stretches";
}

}  // namespace
}  // namespace wortreg
