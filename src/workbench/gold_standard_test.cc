#include "workbench/gold_standard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "support/failures.h"

namespace wortreg::workbench {
namespace {

// Two groups, one word of each sharing a stem: every figure counted by hand.
//   group 0: cat cats, catty     classes 0 0 1
//   group 1: dog dogs            classes 0 2
// Pairs of one group: 3 + 1 = 4; of those with one stem: (cat, cats) = 1.
// Pairs with one stem: cat cats dog = 3, of which 2 cross groups. Pairs of
// different groups: 10 - 4 = 6. Word/inflection pairs: (cat, cats) together,
// (dog, dogs) split.
class MeasureTest : public ::testing::Test {
 protected:
  GoldStandard gold = ParseGoldStandard("cat cats, catty\ndog dogs\n", "g");
  std::vector<uint32_t> classes = {0, 0, 1, 0, 2};
};

TEST_F(MeasureTest, EveryFigureAsCountedByHand) {
  Figures f = Measure(gold, classes);
  EXPECT_EQ(f.words, 5u);
  EXPECT_EQ(f.groups, 2u);
  EXPECT_EQ(f.pairs.desired_merges, 4u);
  EXPECT_EQ(f.pairs.unachieved_merges, 3u);
  EXPECT_EQ(f.pairs.desired_non_merges, 6u);
  EXPECT_EQ(f.pairs.wrong_merges, 2u);
  EXPECT_EQ(f.pairs.actual_merges, 3u);
  EXPECT_EQ(f.pairs.inflection_pairs, 2u);
  EXPECT_EQ(f.pairs.inflection_pairs_split, 1u);
  EXPECT_DOUBLE_EQ(f.ui, 0.75);
  EXPECT_DOUBLE_EQ(f.oi, 2.0 / 6);
  EXPECT_DOUBLE_EQ(f.oil, 2.0 / 3);
  EXPECT_DOUBLE_EQ(f.sw, (2.0 / 6) / 0.75);
}

TEST_F(MeasureTest, NeutralPairsCountForNothing) {
  // A wrong merge made neutral, and a split pair of one group made neutral.
  GoldStandard with = ParseGoldStandard("cat cats, catty\ndog dogs\n~ cat dog\n~ cats catty\n", "g");
  Figures f = Measure(with, classes);
  EXPECT_EQ(f.pairs.desired_merges, 3u);
  EXPECT_EQ(f.pairs.unachieved_merges, 2u);
  EXPECT_EQ(f.pairs.desired_non_merges, 5u);
  EXPECT_EQ(f.pairs.wrong_merges, 1u);
  EXPECT_EQ(f.pairs.actual_merges, 2u);
}

TEST_F(MeasureTest, AWordLeftOutIsInNoPair) {
  std::vector<uint32_t> without_dog = {0, 0, 1, kLeftOut, 2};
  Figures f = Measure(gold, without_dog);
  EXPECT_EQ(f.words, 4u);
  EXPECT_EQ(f.pairs.desired_merges, 3u);
  EXPECT_EQ(f.pairs.wrong_merges, 0u);
  EXPECT_EQ(f.pairs.desired_non_merges, 3u);
  EXPECT_EQ(f.pairs.inflection_pairs, 1u);
}

TEST_F(MeasureTest, TheWorstGroupsAndStems) {
  using Worst = std::vector<std::pair<uint64_t, uint32_t>>;
  EXPECT_EQ(WorstGroups(gold, classes, 5), (Worst{{2, 0}, {1, 1}}));
  EXPECT_EQ(WorstGroups(gold, classes, 1), (Worst{{2, 0}}));
  EXPECT_EQ(WorstStems(gold, classes, 5), (Worst{{2, 0}}));
}

TEST(TruncationTest, WordsCutToALengthShareAClassWhereTheirHeadsAgree) {
  GoldStandard gold = ParseGoldStandard("cat cats catty\ncar\ndog\n", "g");
  std::vector<uint32_t> all(gold.words.size(), 0);
  std::vector<uint32_t> two = TruncationClasses(gold, all, 2);
  EXPECT_EQ(two[0], two[1]);
  EXPECT_EQ(two[0], two[3]);  // ca
  EXPECT_NE(two[0], two[4]);
  std::vector<uint32_t> four = TruncationClasses(gold, all, 4);
  EXPECT_NE(four[0], four[1]);  // cat, cats
  EXPECT_NE(four[1], four[2]);  // cats, catt
  all[4] = kLeftOut;
  EXPECT_EQ(TruncationClasses(gold, all, 1)[4], kLeftOut);
}

// The truncation line made in one pass is the figures of each length's
// classes: random gold standards of words with long shared heads, neutral
// pairs within and across groups, words left out.
TEST(TruncationTest, TheLineInOnePassIsEachLengthMeasured) {
  std::mt19937 random(41);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    std::vector<std::string> used;
    size_t groups = 1 + random() % 6;
    for (size_t g = 0; g < groups; ++g) {
      for (size_t n = 1 + random() % 5; n > 0; --n) {
        std::string word = std::string(random() % 8, 'a');
        for (size_t k = 1 + random() % 4; k > 0; --k) word += "abc"[random() % 3];
        if (std::find(used.begin(), used.end(), word) != used.end()) continue;
        used.push_back(word);
        text += word + " ";
      }
      text += "\n";
    }
    for (size_t n = random() % 3; n > 0 && used.size() >= 2; --n) {
      text += "~ " + used[random() % used.size()] + " " + used[random() % used.size()] + "\n";
    }
    GoldStandard gold;
    try {
      gold = ParseGoldStandard(text, "g");
    } catch (const Exception&) {
      continue;  // A neutral pair of one word twice.
    }
    std::vector<uint32_t> classes(gold.words.size());
    size_t longest = 0;
    for (size_t w = 0; w < classes.size(); ++w) {
      classes[w] = random() % 7 == 0 ? kLeftOut : static_cast<uint32_t>(random() % 3);
      if (classes[w] != kLeftOut) longest = std::max(longest, gold.words[w].size());
    }
    std::vector<Point> line = TruncationLine(gold, classes, longest);
    ASSERT_EQ(line.size(), longest);
    for (size_t length = 1; length <= longest; ++length) {
      Figures cut = Measure(gold, TruncationClasses(gold, classes, length));
      EXPECT_EQ(line[length - 1].ui, cut.ui) << text << length;
      EXPECT_EQ(line[length - 1].oi, cut.oi) << text << length;
    }
  }
}

TEST(ErrtTest, TheRayMeetsTheTruncationLine) {
  struct Case {
    Point stemmer;
    std::vector<Point> line;
    double errt;
  } cases[] = {
      {{0.25, 0.25}, {{0, 1}, {1, 0}}, 0.5},
      {{1, 0}, {{0, 1}, {0.5, 0.2}, {1, 0}}, 1},  // no stemming: the line's end
      {{0, 0}, {{0, 1}, {1, 0}}, 0},
      // A bent line: met on its first piece, oi = 1 - 1.8 ui.
      {{0.25, 0.25}, {{0, 1}, {0.5, 0.1}, {1, 0}}, 0.25 / (1 / 2.8)},
      // Beyond the first point: its piece taken as a line.
      {{0.05, 0.5}, {{0.2, 0.8}, {0.6, 0.4}, {1, 0}}, 0.55},
      // A line through the origin meets the ray there alone.
      {{0.5, 0}, {{0, 0.5}, {0, 0}, {1, 0}}, std::numeric_limits<double>::quiet_NaN()},
      // Repeated points are no piece.
      {{0.25, 0.25}, {{0, 1}, {0, 1}, {1, 0}, {1, 0}}, 0.5},
  };
  for (const Case& c : cases) {
    double errt = Errt(c.stemmer, c.line);
    if (std::isnan(c.errt)) {
      EXPECT_TRUE(std::isnan(errt)) << errt;
    } else {
      EXPECT_NEAR(errt, c.errt, 1e-12) << c.stemmer.ui << " " << c.stemmer.oi;
    }
  }
}

TEST(ParseGoldStandardTest, WordsAsTheReaderGivesThemInGroupsAndParts) {
  GoldStandard gold = ParseGoldStandard(
      "# a comment\r\n\r\nJudge judged judges, judgment judgments judge\r\n  \r\n"
      "cat's cat\n~ cat judge judgment\n",
      "g");
  EXPECT_EQ(gold.words, (std::vector<std::string>{"judge", "judged", "judges", "judgment",
                                                  "judgments", "cat's", "cat"}));
  EXPECT_EQ(gold.group_of, (std::vector<uint32_t>{0, 0, 0, 0, 0, 1, 1}));
  EXPECT_EQ(gold.groups, 2u);
  using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;
  EXPECT_EQ(gold.inflection_pairs, (Pairs{{0, 1}, {0, 2}, {3, 4}, {3, 0}, {5, 6}}));
  EXPECT_EQ(gold.neutral_pairs, (Pairs{{0, 3}, {0, 6}, {3, 6}}));
}

// A byte-order mark is no part of the first word; a file of fewer than two
// words holds no pair that a figure could count, and is named.
TEST(ParseGoldStandardTest, AByteOrderMarkIsLeftOutAndAFileWithoutAPairNamed) {
  GoldStandard gold = ParseGoldStandard("\xEF\xBB\xBFJudge judged\n", "g");
  EXPECT_EQ(gold.words, (std::vector<std::string>{"judge", "judged"}));
  for (std::string text : {"", "\xEF\xBB\xBF", "# only a comment\n", "cat\n"}) {
    try {
      ParseGoldStandard(text, "g");
      ADD_FAILURE() << text;
    } catch (const Exception& failure) {
      EXPECT_EQ(failure.Message(), Say(MessageId::kGroupsWithoutPair, {"g"}));
    }
  }
}

TEST(ParseGoldStandardTest, AFaultyLineIsNamed) {
  struct Case {
    std::string text, line, what;
  } cases[] = {
      {"cat\n\xFF\n", "2", std::string(MessageText(MessageId::kNoValidUtf8))},
      {"cat \xC4\x81\n", "1", Say(MessageId::kNotInCp1252, {"U+0101"})},
      {"e-mail\n", "1", Say(MessageId::kNotAWord, {"e-mail"})},
      {"cat 42\n", "1", Say(MessageId::kNotAWord, {"42"})},
      // Tokens the reader would cut short: read so, they were other words.
      {"cat caf\xC3\xA9\n", "1", Say(MessageId::kNotAWord, {"caf\xE9"})},
      {"cat\ndog 'tis\n", "2", Say(MessageId::kNotAWord, {"'tis"})},
      {"cat dog.\n", "1", Say(MessageId::kNotAWord, {"dog."})},
      {"cat,, dog\n", "1", std::string(MessageText(MessageId::kEmptyPart))},
      {"cat cats\n# x\nCats dog\n", "3", Say(MessageId::kWordTwice, {"cats", "1"})},
      {"cat\n~ cat\n", "2", std::string(MessageText(MessageId::kTooFewNeutral))},
      {"cat\n~ cat dog\ndog\n~ cat cow\n", "4", Say(MessageId::kWordInNoGroup, {"cow"})},
  };
  for (const Case& c : cases) {
    try {
      ParseGoldStandard(c.text, "g");
      ADD_FAILURE() << c.text;
    } catch (const Exception& failure) {
      EXPECT_EQ(failure.Message(), Say(MessageId::kGroupsLine, {"g", c.line, c.what}));
    }
  }
}

}  // namespace
}  // namespace wortreg::workbench
