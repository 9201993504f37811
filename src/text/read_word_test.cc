/*
 * Checks ReadWord through real files and several buffer sizes, since where a buffer ends must not
 * change the words. ReadAll writes the content to a temporary file and collects words until the
 * empty string, for the tests to compare. The last test checks how Open reports failures.
 */
#include "text/read_word.h"

#include <gtest/gtest.h>

#include "support/failures.h"
#include "test_files.h"

namespace wortreg {
namespace {

using Words = std::vector<std::string>;

// Every word of a file, read through a buffer of the given size; ends with
// two more calls that must both yield the empty string.
Words ReadAll(const std::string& content, size_t buffer_size) {
  testing::TempDir dir;
  testing::WriteFile(dir / "text.txt", content);
  BufferedInput input(buffer_size);
  input.Open(dir / "text.txt");
  Words words;
  // Must be cleared by the first call even when the text holds no word.
  std::string word = "stale";
  for (ReadWord(input, word); !word.empty(); ReadWord(input, word)) words.push_back(word);
  ReadWord(input, word);
  EXPECT_EQ(word, "") << "the end of the input stays";
  input.Close();
  return words;
}

// Size 1 puts a refill between any two bytes; 128 matches the boundaries laid out in the text
// further down.
constexpr size_t kBufferSizes[] = {1, 7, 128, BufferedInput::kDefaultBufferSize};

TEST(ReadWordTest, WordsOfTheTableForEveryBufferSize) {
  using namespace std::string_literals;
  // Literals are split after an escape such as \xFC because a following c would count as another
  // hex digit; the s suffix keeps the bytes behind a NUL.
  struct Case {
    std::string input;
    Words words;
  } cases[] = {
      {"The cat's toys.", {"the", "cat's", "toys"}},
      {"HELLO World", {"hello", "world"}},
      {"one two", {"one", "two"}},
      {"x y z", {"x", "y", "z"}},
      {"the dogs'", {"the", "dogs'"}},
      {"'tis", {"tis"}},
      {"''", {}},
      {"rock'n'roll", {"rock'n'roll"}},
      {"e-mail mp3", {"e", "mail", "mp"}},
      {"B\xFC" "cher", {"b", "cher"}},
      {"Stra\xDF" "e", {"stra", "e"}},
      {"don\x92t", {"don", "t"}},
      {"a\r\nb\nc\0d\te"s, {"a", "b", "c", "d", "e"}},
      {"\xEF\xBB\xBFHello", {"hello"}},
      {"abc\x1A" "def", {"abc"}},
      {"ab\x1A", {"ab"}},
      {"abc \x1A" "def", {"abc"}},
      {"end of text\r\n\x1A", {"end", "of", "text"}},
      {"\x1A" "abc", {}},
      {"", {}},
      {"42 ... !", {}},
      {"@[`{AZaz", {"azaz"}},  // The bytes next to the letters separate.
  };
  for (size_t size : kBufferSizes) {
    for (const Case& c : cases) {
      EXPECT_EQ(ReadAll(c.input, size), c.words)
          << "buffer " << size << ", input " << ::testing::PrintToString(c.input);
    }
  }
}

TEST(ReadWordTest, WordsAcrossBufferBoundariesComeWhole) {
  // A word over the 128-byte boundary, and one ending exactly on it.
  std::string text = std::string(125, ' ') + "Across " + std::string(119, ' ') + "edge'";
  // The first word takes bytes 125 to 130 and the second 251 to 255, so with 128-byte buffers the
  // end mark opens the third one.
  ASSERT_EQ(text.size(), 256u);
  for (size_t size : kBufferSizes) {
    EXPECT_EQ(ReadAll(text + "\x1A" "x", size), (Words{"across", "edge'"})) << size;
  }
}

TEST(ReadWordTest, AMillionLettersAreOneWord) {
  std::string letters(1000000, 'Q');
  // The letters fill 7812 buffers and 64 bytes of the next, so the word is joined from 7813
  // pieces.
  Words words = ReadAll(letters + " z", 128);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0], std::string(1000000, 'q'));
  EXPECT_EQ(words[1], "z");
}

TEST(InputTextTest, OpenFailuresAreInOutErrors) {
  testing::TempDir dir;
  struct Case {
    std::string name;
    int code;
  } cases[] = {{dir / "missing.txt", 2}, {dir / "no/missing.txt", 3}, {dir.path(), 5}};
  for (const Case& c : cases) {
    BufferedInput input;
    try {
      input.Open(c.name);
      // FAIL returns from the test, so later cases are not tried once an open succeeds.
      FAIL() << c.name;
    } catch (const EInOutError& failure) {
      EXPECT_EQ(failure.Code(), c.code) << c.name;
    }
  }
}

}  // namespace
}  // namespace wortreg
