#include "text/word_scanner.h"

#include <gtest/gtest.h>

#include <random>

#include "reference_index.h"
#include "test_files.h"
#include "text/read_word.h"

namespace wortreg {
namespace {

using Words = std::vector<std::string>;

Words ByScanWords(const std::string& path, size_t buffer_size,
                  Classification classification = Classification::kWidest) {
  BufferedInput input(buffer_size);
  input.Open(path);
  Words words;
  ScanScratch scratch;
  ScanWords(input, [&](std::span<const std::string_view> batch) {
    for (std::string_view word : batch) {
      // The 32 bytes from a word's start may be read.
      volatile char last = word.data()[31];
      (void)last;
      words.emplace_back(word);
    }
  }, scratch, classification);
  return words;
}

// The classifications the processor running the tests has: the widest is
// AVX2 where it has it, else the same as the narrow one.
constexpr Classification kClassifications[] = {Classification::kWidest, Classification::kNarrow};

// Texts rich in what makes word boundaries hard: apostrophes next to
// letters and at run starts, the end mark, bytes next to the letter ranges,
// long words and runs crossing buffer and 64-byte boundaries.
std::string RandomText(std::mt19937& rng, size_t length) {
  static const std::string kAlphabet =
      "aAzZmM''''  \n\r\t-.@[`{\x01\x80\xC4\xE4\xFF" "0";
  std::string text;
  std::uniform_int_distribution<int> pick(0, static_cast<int>(kAlphabet.size()) - 1);
  std::uniform_int_distribution<int> percent(0, 999);
  while (text.size() < length) {
    int p = percent(rng);
    if (p == 0) {
      text += '\x1A';
    } else if (p < 20) {
      text += std::string(static_cast<size_t>(percent(rng) % 200), 'q');
    } else {
      text += kAlphabet[static_cast<size_t>(pick(rng))];
    }
  }
  return text;
}

TEST(ScanWordsTest, YieldsWhatReadWordYields) {
  std::mt19937 rng(20261212);
  testing::TempDir dir;
  const size_t kSizes[] = {1, 7, 16, 63, 64, 65, 128, 4096, BufferedInput::kDefaultBufferSize};
  for (int round = 0; round < 300; ++round) {
    std::string text = RandomText(rng, static_cast<size_t>(round * 37 % 3000));
    testing::WriteFile(dir / "text.txt", text);
    Words expected = testing::ReadAllWords(text, 128);
    // The classifications take turns: what lies between them and the
    // buffers is the same code.
    Classification classification = kClassifications[round % 2];
    for (size_t size : kSizes) {
      ASSERT_EQ(ByScanWords(dir / "text.txt", size, classification), expected)
          << "buffer " << size << ", " << (classification == Classification::kWidest ? "widest" : "narrow")
          << ", text " << ::testing::PrintToString(text);
    }
  }
}

// Every byte value but the end mark between letters, at every place of a
// block of 8, 16 and 32: a byte that is no letter must end a word wherever it
// stands, whatever its top bit.
std::string EveryByteBetweenLetters() {
  std::string text;
  for (int shift = 0; shift < 32; ++shift) {
    text += std::string(static_cast<size_t>(shift), ' ');
    for (int byte = 0; byte < 256; ++byte) {
      if (byte != 0x1A) text += std::string("aZ") + static_cast<char>(byte) + "Mz";
    }
  }
  return text;
}

TEST(ScanWordsTest, EdgesOfTheInput) {
  testing::TempDir dir;
  const std::string kTexts[] = {"", "'", "a", "A'", "''a''", "x\x1A", "\x1A" "x",
                                std::string(200, 'W'), "it's' 'tis '' ' b'",
                                EveryByteBetweenLetters()};
  for (const std::string& text : kTexts) {
    testing::WriteFile(dir / "text.txt", text);
    for (size_t size : {1, 2, 64, 65536}) {
      for (Classification classification : kClassifications) {
        EXPECT_EQ(ByScanWords(dir / "text.txt", size, classification), testing::ReadAllWords(text, 128))
            << size << " " << ::testing::PrintToString(text);
      }
    }
  }
}

}  // namespace
}  // namespace wortreg
