/*
 * Checks with hand-built rule sets that StemWord strips endings pass after pass, stops once none
 * applies, and raises an Exception where the passes would never end.
 */
#include "app/run.h"

#include <gtest/gtest.h>

#include "support/failures.h"

namespace wortreg {
namespace {

// A rule is one index across all three lists, so each must grow by one entry.
RuleSet OneRule(const std::string& ending, const std::string& replacement) {
  RuleSet rules;
  rules.EndList.Add(ending);
  rules.ReplaceList.Add(replacement);
  rules.PrereqLists.emplace_back();
  rules.PrereqLists.back().Add("?");
  return rules;
}

TEST(StemWordTest, RepeatsPassesUntilNoRuleApplies) {
  RuleSet rules;
  for (const char* ending : {"ly", "ful"}) {
    rules.EndList.Add(ending);
    rules.ReplaceList.Add("");
    rules.PrereqLists.emplace_back();
    rules.PrereqLists.back().Add("?");
  }
  // "hopefully" loses "ly", then "hopeful" loses "ful"; "hope" ends in neither.
  std::string word = "hopefully";
  StemWord(rules, word);
  EXPECT_EQ(word, "hope");
}

TEST(StemWordTest, RuleSetsThatNeverStopFailWithTheWordAsRead) {
  RuleSet cycle;  // Each of two rules undoes the other.
  for (auto [ending, replacement] : {std::pair{"x", "y"}, std::pair{"y", "x"}}) {
    cycle.EndList.Add(ending);
    cycle.ReplaceList.Add(replacement);
    cycle.PrereqLists.emplace_back();
    cycle.PrereqLists.back().Add("?");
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
    // The word must end in its rule's ending: "boxy" serves the empty ones, and the cycle turns
    // "box" into "boy" and back.
    std::string word = "boxy";
    if (c.rules.EndList[0] == "s") word = "boxs";
    if (c.rules.EndList[0] == "x") word = "box";
    const std::string as_read = word;
    try {
      StemWord(c.rules, word);
      // Reached only if StemWord returns; FAIL leaves the whole test, so the cases behind this one
      // do not run.
      FAIL() << c.what;
    } catch (const Exception& failure) {
      EXPECT_STREQ(failure.ClassName(), "Exception") << c.what;
      EXPECT_EQ(failure.Message(), "Endlose Suffixersetzung bei Wort " + as_read) << c.what;
    }
  }
}

TEST(StemWordTest, ALongButFiniteChainIsNoFailure) {
  // Each pass takes one "ab" off: 999 passes change the word, the 1,000th
  // finds nothing more to do.
  RuleSet rules = OneRule("ab", "");
  std::string word = "x";
  // Tied to kMaxPasses, so that the word stays at the longest finite chain if the limit changes.
  for (int i = 0; i < kMaxPasses - 1; ++i) word += "ab";
  StemWord(rules, word);
  EXPECT_EQ(word, "x");
}

}  // namespace
}  // namespace wortreg
