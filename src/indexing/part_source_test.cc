// The parts of a text: in text order, each word in one part, so that the
// words of the parts, up to the one the end mark ends, are the words of
// the text.
#include "indexing/part_source.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace wortreg {
namespace {

std::vector<std::string> WordsOf(BufferedInput& input) {
  std::vector<std::string> words;
  ScanScratch scratch;
  ScanWords(input, [&](WordBatch batch) {
    for (std::string_view word : batch) words.emplace_back(word);
  }, scratch);
  return words;
}

// The words of the parts the source makes, in order, up to the first part
// whose scan the end mark ends.
std::vector<std::string> WordsOfParts(BufferedInput& text, const PassTuning& tuning, size_t* parts) {
  PartSource source(text, tuning);
  std::vector<std::string> words;
  ScanScratch scratch;
  *parts = 0;
  while (!source.Done()) {
    Part part;
    source.Next(part);
    ++*parts;
    EXPECT_EQ(part.number + 1, *parts);
    bool end_marked = source.Scan(part, [&](WordBatch batch) {
      for (std::string_view word : batch) words.emplace_back(word);
    }, scratch);
    if (end_marked) break;
  }
  return words;
}

TEST(PartSourceTest, ThePartsHoldTheWordsOfTheText) {
  std::mt19937 rng(7);
  auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const std::string bytes = "abcXY''' \t\n.-\xE4\xFF";
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (size_t n = below(400); n > 0; --n) text += bytes[below(bytes.size())];
    if (below(4) == 0) text.insert(below(text.size() + 1), 1, kEndMark);
    BufferedInput whole(1 + below(64));
    whole.OpenBytes(text);
    std::vector<std::string> expected = WordsOf(whole);
    for (PassTuning::Plan plan : {PassTuning::Plan::kWhole, PassTuning::Plan::kStretches,
                                  PassTuning::Plan::kBlocks}) {
      PassTuning tuning;
      tuning.plan = plan;
      tuning.stretch_size = 1 + below(60);
      tuning.block_size = 1 + below(60);
      BufferedInput text_input(1 + below(64));
      text_input.OpenBytes(text);
      size_t parts = 0;
      EXPECT_EQ(WordsOfParts(text_input, tuning, &parts), expected)
          << "round " << round << ", plan " << static_cast<int>(plan) << ": " << text;
      if (plan == PassTuning::Plan::kWhole) {
        EXPECT_EQ(parts, 1u);
      }
    }
  }
}

// A stretch ends at a byte no word holds, and the next starts there; the
// last reaches the end of the text.
TEST(PartSourceTest, StretchesAreCutBetweenWords) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += (i % 3 == 0 ? "alpha " : i % 3 == 1 ? "be'ta, " : "gamma\n");
  BufferedInput input;
  input.OpenBytes(text);
  PassTuning tuning;
  tuning.plan = PassTuning::Plan::kStretches;
  tuning.stretch_size = 10;
  PartSource source(input, tuning);
  uint64_t start = 0;
  while (!source.Done()) {
    Part part;
    source.Next(part);
    EXPECT_EQ(part.start, start);
    if (part.last == Part::Last::kTextEnds) {
      EXPECT_EQ(part.end, UINT64_MAX);
      break;
    }
    ASSERT_LT(part.end, text.size());
    EXPECT_FALSE(IsWordByte(text[part.end])) << part.end;
    EXPECT_GE(part.end, part.start + tuning.stretch_size);
    start = part.end;
  }
}

// A block that holds the end mark is the last: nothing behind it is read.
TEST(PartSourceTest, TheEndMarkEndsTheBlocks) {
  std::string text = std::string(100, 'a') + " b" + kEndMark + " c d e " + std::string(100, 'f');
  BufferedInput input(16);
  input.OpenBytes(text);
  PassTuning tuning;
  tuning.plan = PassTuning::Plan::kBlocks;
  tuning.block_size = 8;
  PartSource source(input, tuning);
  Part part;
  while (!source.Done()) source.Next(part);
  EXPECT_EQ(part.last, Part::Last::kEndMark);
  ASSERT_GT(part.block.size(), 0u);
  EXPECT_EQ(part.block.data()[part.block.size() - 1], kEndMark);
}

}  // namespace
}  // namespace wortreg
