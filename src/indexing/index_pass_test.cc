// The index pass against the plain algorithms it stands in for: the word
// reader, a binary-search find in the stop list for every word, and an
// in-order insert into a sorted string list. Both must give the same index
// bytes, or fail with the same message.
#include <gtest/gtest.h>

#include <random>

#include "indexing/pass_tuning.h"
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

// A tuning of the pass for a round: any plan, any number of workers, parts
// from one byte up, chunks of a few words or of many.
PassTuning RandomTuning(Random& random, PassTuning::Plan plan, size_t workers) {
  PassTuning tuning;
  tuning.plan = plan;
  tuning.workers = plan == PassTuning::Plan::kWhole ? 0 : workers;
  tuning.stretch_size = 1 + random.Below(random.Below(2) ? 8 : 200);
  tuning.block_size = 1 + random.Below(random.Below(2) ? 8 : 200);
  tuning.ahead = random.Below(3);
  tuning.chunk_size = random.Below(2) ? 1 + random.Below(3) : 1000;
  if (random.Below(2)) tuning.ahead_set_slots = 1 + random.Below(40);
  return tuning;
}

const char* PlanName(PassTuning::Plan plan) {
  switch (plan) {
    case PassTuning::Plan::kWhole: return "whole";
    case PassTuning::Plan::kStretches: return "stretches";
    case PassTuning::Plan::kBlocks: return "blocks";
  }
  return "?";
}

constexpr PassTuning::Plan kPlans[] = {PassTuning::Plan::kWhole, PassTuning::Plan::kStretches,
                                       PassTuning::Plan::kBlocks};
constexpr size_t kWorkerCounts[] = {0, 1, 2, 3, 7};

// Every plan and worker count against the plain algorithms, on texts
// through small buffers (words across buffers and parts, the end mark
// anywhere), with and without a read that fails: words read before it may
// fail first, none after it counts.
TEST(IndexPassTest, EveryPlanAndWorkerCountGivesWhatThePlainAlgorithmsGive) {
  Random random(4711);
  int endless = 0, read_failures = 0;
  for (int round = 0; round < 300; ++round) {
    RuleSet rules = RandomRules(random);
    std::string text = random.From("aAeEnNsStTyYxz'  .\n\x1A\xE4", 400);
    testing::Reading reading{1 + random.Below(40), random.Below(3) == 0 ? 1 + random.Below(30) : 0};
    std::string plain = testing::ReferenceIndex(text, rules, reading);
    for (PassTuning::Plan plan : kPlans) {
      size_t workers = kWorkerCounts[random.Below(std::size(kWorkerCounts))];
      PassTuning tuning = RandomTuning(random, plan, workers);
      ASSERT_EQ(testing::ProgramIndex(text, rules, &tuning, reading), plain)
          << "round " << round << ", " << PlanName(plan) << ", " << tuning.workers << " workers"
          << ", parts of " << tuning.stretch_size << "/" << tuning.block_size << " bytes, sets of "
          << tuning.ahead_set_slots << ", buffer " << reading.buffer_size << ", failing read "
          << reading.failing_read << ", text " << ::testing::PrintToString(text);
    }
    endless += plain.starts_with("failure: Endlose");
    read_failures += plain.starts_with("failure: E/A");
  }
  EXPECT_GT(endless, 0) << "the rounds should include rule sets that never stop";
  EXPECT_GT(read_failures, 0) << "the rounds should include failing reads";
  EXPECT_GT(300 - endless - read_failures, 100) << "most rounds should index";
}

// Texts without the end mark, longer than the above, in many parts, with
// every worker count: words met first in a part found ahead may stand in
// the parts before it; words whose stems are case twins ("nax" -> "nas",
// "naz" -> "naS") show whether the parts' words come in the text's order;
// a failing read may lie in any part; chunks of new words are prepared by
// the workers.
TEST(IndexPassTest, ManyPartsOnManyWorkersGiveWhatOneThreadGives) {
  Random random(815);
  RuleSet rules;
  rules.IgnoreList = StopWords(testing::RootCollator());
  rules.Rules = {Rule{"x", "s", {"?"}}, Rule{"z", "S", {"?"}}};
  size_t parts = 0;
  for (int round = 0; round < 60; ++round) {
    std::string text;
    while (text.size() < 3000) text += random.From("anxzAN", 6) + random.From(" .\n", 2);
    testing::Reading reading{1 + random.Below(40), random.Below(3) == 0 ? 1 + random.Below(100) : 0};
    std::string plain = testing::ReferenceIndex(text, rules, reading);
    for (size_t workers : kWorkerCounts) {
      for (PassTuning::Plan plan : {PassTuning::Plan::kStretches, PassTuning::Plan::kBlocks}) {
        PassTuning tuning = RandomTuning(random, plan, workers);
        tuning.parts = &parts;
        ASSERT_EQ(testing::ProgramIndex(text, rules, &tuning, reading), plain)
            << "round " << round << ", " << PlanName(plan) << ", " << workers << " workers, parts of "
            << tuning.stretch_size << "/" << tuning.block_size << " bytes, buffer "
            << reading.buffer_size << ", failing read " << reading.failing_read;
      }
    }
  }
  EXPECT_GT(parts, 60u * 10 * 20) << "texts should be found in many parts";
}

}  // namespace
}  // namespace wortreg
