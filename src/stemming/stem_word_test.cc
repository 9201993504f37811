#include "stemming/stem_word.h"

#include <gtest/gtest.h>

#include "support/failures.h"

namespace wortreg {
namespace {

RuleSet OneRule(const std::string& ending, const std::string& replacement) {
  RuleSet rules;
  rules.Rules.push_back({ending, replacement, {"?"}});
  return rules;
}

TEST(StemWordTest, RepeatsPassesUntilNoRuleApplies) {
  RuleSet rules;
  for (const char* ending : {"ly", "ful"}) rules.Rules.push_back({ending, "", {"?"}});
  std::string word = "hopefully";
  StemWord(rules, word);
  EXPECT_EQ(word, "hope");
}

TEST(StemWordTest, RuleSetsThatNeverStopFailWithTheWordAsRead) {
  RuleSet cycle;  // Each of two rules undoes the other.
  for (auto [ending, replacement] : {std::pair{"x", "y"}, std::pair{"y", "x"}}) {
    cycle.Rules.push_back({ending, replacement, {"?"}});
  }
  struct Case {
    const char* what;
    RuleSet rules;
  } cases[] = {
      {"empty ending, empty replacement", OneRule("", "")},
      {"empty ending that keeps matching", OneRule("", "a")},
      {"replacement that re-creates its ending", OneRule("s", "ss")},
      {"same ending and replacement", OneRule("s", "s")},
      {"two rules undoing each other", std::move(cycle)},
  };
  for (const Case& c : cases) {
    std::string word = "boxy";
    if (c.rules.Rules[0].ending == "s") word = "boxs";
    if (c.rules.Rules[0].ending == "x") word = "box";
    const std::string as_read = word;
    try {
      StemWord(c.rules, word);
      FAIL() << c.what;
    } catch (const Exception& failure) {
      EXPECT_STREQ(failure.ClassName(), "Exception") << c.what;
      EXPECT_EQ(failure.Message(), Say(MessageId::kEndlessStripping, {as_read})) << c.what;
    }
  }
}

// Only an endless stripping fails, however many passes a finite one takes.
TEST(StemWordTest, LongButFiniteStrippingsAreNoFailure) {
  RuleSet rules = OneRule("ab", "");
  std::string word = "x";
  for (int i = 0; i < 100000; ++i) word += "ab";
  StemWord(rules, word);
  EXPECT_EQ(word, "x");

  // Grows for a while, then shrinks: a -> bb...b (1000 bytes), b -> "".
  RuleSet grow_then_shrink;
  for (auto [ending, replacement] : {std::pair{"a", std::string(1000, 'b')}, std::pair{"b", std::string()}}) {
    grow_then_shrink.Rules.push_back({ending, replacement, {"?"}});
  }
  word = "x" + std::string(2000, 'a');
  StemWord(grow_then_shrink, word);
  EXPECT_EQ(word, "x");
}

// A cycle is found wherever it starts and however long it is: here a word
// first loses 500 bytes, then goes round a cycle of 7 forms, c0 ... c6.
TEST(StemWordTest, ACycleAfterALongApproachIsFound) {
  RuleSet rules = OneRule("z", "");
  for (char i = '0'; i < '7'; ++i) {
    rules.Rules.push_back(
        {std::string{'c', i}, std::string{'c', i == '6' ? '0' : static_cast<char>(i + 1)}, {"?"}});
  }
  std::string word = "wc0" + std::string(500, 'z');
  try {
    StemWord(rules, word);
    FAIL() << "the cycle was not found";
  } catch (const Exception& failure) {
    EXPECT_EQ(failure.Message(), Say(MessageId::kEndlessStripping, {"wc0" + std::string(500, 'z')}));
  }
}

// A word that grows for ever is reported soon after its growth shows a
// repeating head, even with a replacement of a mebibyte; a word that grows
// far and then shrinks is no failure.
TEST(StemWordTest, GrowthAloneIsNoFailure) {
  for (size_t replacement : {size_t{1}, size_t{1} << 20}) {
    RuleSet rules = OneRule("", std::string(replacement, 'g'));
    std::string word = "seed";
    try {
      StemWord(rules, "seed", word);
      FAIL() << replacement;
    } catch (const Exception& failure) {
      EXPECT_EQ(failure.Message(), Say(MessageId::kEndlessStripping, {"seed"}));
      EXPECT_LE(word.size(), 4 + kGrowthBeforeSummaries + 3 * replacement);
    }
  }
  // 100 KB of y, then shrinking back: "x" -> 100,000 y and a "z"; then "z"
  // and every "y" go.
  RuleSet rules;
  rules.Rules.push_back({"x", std::string(100000, 'y') + "z", {"?"}});
  rules.Rules.push_back({"z", "", {"?"}});
  rules.Rules.push_back({"y", "", {"??"}});
  std::string word = "abx";
  StemWord(rules, word);
  EXPECT_EQ(word, "ab");
}

// The quick test of a rule set says "ends" only where no word can be
// endless; each "ends: no" case below has a word whose stripping is.
TEST(StemWordTest, EveryStrippingEndsOnlyWhereNoWordIsEndless) {
  struct Case {
    const char* what;
    std::vector<Rule> rules;
    bool ends;
    const char* endless_word;
  } cases[] = {
      {"no rules", {}, true, nullptr},
      {"rules that shorten", {{"ies", "y", {"?"}}, {"s", "", {"?"}}}, true, nullptr},
      {"English's own that keep the length", {{"ably", "able", {"?"}}, {"men", "man", {"?"}},
                                               {"est", "#", {"?"}}, {"#", "e", {"v"}}}, true, nullptr},
      {"a rule that lengthens", {{"x", "xx", {"?"}}}, false, "ax"},
      {"a rule that keeps its ending", {{"s", "s", {"?"}}}, false, "as"},
      {"two that swap back", {{"ab", "ba", {"?"}}, {"ba", "ab", {"?"}}}, false, "xab"},
      {"a cycle of three through endings of two lengths",
       {{"xa", "yb", {"?"}}, {"b", "c", {"?"}}, {"yc", "xa", {"?"}}}, false, "zxa"},
      {"an empty ending that stays empty", {{"", "", {"?"}}}, false, "a"},
  };
  for (const Case& c : cases) {
    RuleSet rules;
    rules.Rules = c.rules;
    EXPECT_EQ(EveryStrippingEnds(rules), c.ends) << c.what;
    if (c.endless_word != nullptr) {
      EXPECT_TRUE(StrippingIsEndless(rules, c.endless_word)) << c.what;
    }
  }
}

}  // namespace
}  // namespace wortreg
