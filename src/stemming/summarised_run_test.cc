#include "stemming/summarised_run.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_set>

#include "stemming/strip_suffix.h"
#include "stemming/test_rule_sets.h"

namespace wortreg {
namespace {

// The plain run, pass by pass, with every form kept: true with the stem, or
// false with `endless` telling whether a form came back (false: the caps
// were reached first). `forms` gets the word before each pass and the
// stem, `rules_applied` the rule of each pass.
bool PlainRun(const RuleSet& rules, std::string& word, bool* endless,
              std::vector<std::string>* forms = nullptr, std::vector<size_t>* rules_applied = nullptr) {
  std::unordered_set<std::string> seen = {word};
  *endless = false;
  for (int pass = 0; pass < 5000 && word.size() < 300; ++pass) {
    if (forms != nullptr) forms->push_back(word);
    size_t rule = RuleFor(rules, word);
    if (rule == kNoRule) return true;
    if (rules_applied != nullptr) rules_applied->push_back(rule);
    StripSuffix(rules, word);
    if (!seen.insert(word).second) {
      *endless = true;
      return false;
    }
  }
  return false;
}

// Checks what a run by summaries tells against the plain run's passes:
// each pass of its own is the plain run's pass of that number, and each
// leap ends where the plain run stands after as many passes.
class StepsAgainstPlain : public RunObserver {
 public:
  StepsAgainstPlain(const std::vector<std::string>& forms, const std::vector<size_t>& rules)
      : forms_(forms), rules_(rules) {}
  void Pass(size_t rule, std::string_view before) override {
    if (next_ >= rules_.size() || rules_[next_] != rule || forms_[next_] != before) ++wrong_;
    ++next_;
  }
  void Leap(const PassCount& passes, std::string_view after) override {
    for (PassCount n; !(n == passes); n += 1) ++next_;
    if (next_ >= forms_.size() || forms_[next_] != after) ++wrong_;
  }
  // Whether every step agreed and they came to the plain run's end.
  bool Agrees() const { return wrong_ == 0 && next_ + 1 == forms_.size(); }

 private:
  const std::vector<std::string>& forms_;
  const std::vector<size_t>& rules_;
  size_t next_ = 0, wrong_ = 0;
};

std::string Random(std::mt19937& random, const std::string& bytes, int min, int max) {
  std::string s(std::uniform_int_distribution<int>(min, max)(random), ' ');
  for (char& c : s) c = bytes[std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(random)];
  return s;
}

// Random small rule sets, growing ones among them, against the plain run
// on random words: the same stem where it ends, endless where a form comes
// back; what the run tells of its way (as trace shows it and stats counts
// it), the plain run's passes.
TEST(SummarisedRunTest, AgreesWithThePlainRun) {
  std::mt19937 random(2026);
  int ends = 0, endless = 0, unknown = 0;
  for (int set = 0; set < 3000; ++set) {
    RuleSet rules;
    int count = std::uniform_int_distribution<int>(1, 4)(random);
    for (int i = 0; i < count; ++i) {
      rules.Rules.push_back({Random(random, "abc", 0, 2), Random(random, "abc", 0, 3),
                             {Random(random, "abc?%", 1, 2), Random(random, "abc?", 1, 3)}});
    }
    // A pattern that looks beyond most words, and one long ending: tests
    // that fail by the word's length, and tops that are long.
    if (set % 3 == 0) rules.Rules[random() % count].patterns.push_back(Random(random, "?", 3, 8));
    if (set % 5 == 0) {
      rules.Rules.insert(rules.Rules.begin() + random() % (count + 1),
                         {Random(random, "abc", 5, 8), Random(random, "abc", 0, 9), {Random(random, "abc?", 1, 2)}});
    }
    for (int w = 0; w < 8; ++w) {
      std::string word = Random(random, "abc", 1, 7), plain = word, summarised = word;
      bool plain_endless;
      std::vector<std::string> forms;
      std::vector<size_t> applied;
      bool plain_ended = PlainRun(rules, plain, &plain_endless, &forms, &applied);
      bool summarised_ended = RunBySummaries(rules, summarised);
      if (plain_ended) {
        ++ends;
        EXPECT_TRUE(summarised_ended) << "set " << set << " word " << word;
        EXPECT_EQ(summarised, plain) << "set " << set << " word " << word;
        StepsAgainstPlain steps(forms, applied);
        std::vector<PassCount> uses, plain_uses(rules.Rules.size());
        for (size_t rule : applied) plain_uses[rule] += 1;
        RunDetails details{&steps, &uses};
        std::string counted = word;
        EXPECT_TRUE(RunBySummaries(rules, counted, &details));
        EXPECT_TRUE(steps.Agrees()) << "set " << set << " word " << word;
        EXPECT_EQ(uses, plain_uses) << "set " << set << " word " << word;
      } else if (plain_endless) {
        ++endless;
        EXPECT_FALSE(summarised_ended) << "set " << set << " word " << word;
      } else {
        // Beyond the plain run's caps: where the summaries end, a longer
        // plain run must end with the same stem.
        ++unknown;
        if (summarised_ended) {
          std::string longer = word;
          int passes = 0;
          while (passes < 2'000'000 && StripSuffix(rules, longer)) ++passes;
          EXPECT_EQ(longer, summarised) << "set " << set << " word " << word;
        }
      }
    }
  }
  EXPECT_GT(ends, 5000);
  EXPECT_GT(endless, 2000);
  EXPECT_LT(unknown, 6000);
  std::cout << ends << " end, " << endless << " endless, " << unknown << " beyond the plain run\n";
}

TEST(SummarisedRunTest, AnExponentiallyLongCycleIsFoundAtOnce) {
  for (int k : {3, 12, 40, 64}) {
    std::string word = "xgo";
    RuleSet towers;
    towers.Rules = TowersOfHanoi(k);
    EXPECT_FALSE(RunBySummaries(towers, word)) << k;
    // Beside a rule that could look 100 bytes far, and never does here:
    // the tops are what the passes look at, not what some rule could.
    towers.Rules.push_back({"qqq", "", {std::string(100, '?')}});
    MakeRuleLookup(towers);
    word = "xgo";
    EXPECT_FALSE(RunBySummaries(towers, word)) << k;
  }
  // The same counting that ends: each letter becomes two of the one before
  // it, and "a" goes; some 2^25 passes.
  RuleSet halving;
  for (char c = 'b'; c <= 'z'; ++c) halving.Rules.push_back({{c}, {char(c - 1), char(c - 1)}, {"?"}});
  halving.Rules.push_back({"a", "", {"?"}});
  std::string word = "xz";
  EXPECT_TRUE(RunBySummaries(halving, word));
  EXPECT_EQ(word, "x");
}

// A counter of 40 bits comes back after 2^40 passes; beside it, a rule
// whose pattern is longer than the word fails by the word's length alone,
// which the summaries carry as a count, not by looking at the bytes.
TEST(SummarisedRunTest, ALongCountingCycleIsFoundAtOnceBesideAFarLook) {
  for (bool far_look : {false, true}) {
    for (int bits : {8, 24, 40}) {
      RuleSet rules;
      rules.Rules = Counter(bits);
      if (far_look) rules.Rules.insert(rules.Rules.begin(), {"", "", {std::string(60, '?') + "Q"}});
      MakeRuleLookup(rules);
      std::string word = "x" + std::string(bits, 'a');
      EXPECT_FALSE(RunBySummaries(rules, word)) << bits << (far_look ? " beside the far look" : "");
      // One pass short of the overflow, the rule that resets the counter
      // taken away: it counts to the end and stops.
      rules.Rules.pop_back();
      MakeRuleLookup(rules);
      word = "x" + std::string(bits, 'a');
      EXPECT_TRUE(RunBySummaries(rules, word));
      EXPECT_EQ(word, "x" + std::string(bits, 'b'));
    }
  }
}

// A stripping that grows the word to 70 KB in 70 passes and then ends, in
// a set whose deepest look (a pattern of 80,000 bytes) is never taken.
TEST(SummarisedRunTest, ALongFiniteGrowthEnds) {
  RuleSet rules;
  for (int i = 0; i < 70; ++i) {
    rules.Rules.push_back({std::string("z") + std::string(1, static_cast<char>('A' + i)),
                           std::string(1000, 'y') + "z" + std::string(1, static_cast<char>('A' + i + 1)),
                           {"?"}});
  }
  rules.Rules.push_back({"qqq", "", {std::string(80000, '?')}});
  std::string word = "xzA";
  EXPECT_TRUE(RunBySummaries(rules, word));
  EXPECT_EQ(word, std::string("x") + std::string(70000, 'y') + "z" + std::string(1, static_cast<char>('A' + 70)));
}

}  // namespace
}  // namespace wortreg
