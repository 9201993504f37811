#include "collation/windows_weights.h"

#include <gtest/gtest.h>

#include <string>

#include "compare_sign.h"

namespace wortreg {
namespace {

using testing::Sign;

// A table of six bytes: letters a, b (upper-case B weighs as b with a case
// weight NORM_IGNORECASE leaves at 2) and c, whose diacritic weight is
// 0x10; a mark m adding 0xFF, an apostrophe-like punctuation character p,
// a kana mark r (repeating the character before it); "ch" a letter of its
// own after c. Every other byte weighs nothing.
class WindowsWeightsTest : public ::testing::Test {
 protected:
  WindowsWeightsTest() {
    for (auto& letter : bytes_) letter = {0, 0};
    Set('a', 0, 0x0E020202);
    Set('b', 1, 0x0E030202);
    Set('B', 1, 0x0E030202);
    Set('c', 2, 0x0E041002);
    Set('m', 3, 0x0100FF00);
    Set('p', 4, 0x06801200);
    Set('r', 5, 0x03010201);
    elements_[6] = 0x0E050202;  // "ch".
    sequences_[0] = {"ch", 2, 6, 1};
    weights_ = {"xx", 1252, false, elements_, bytes_, nullptr, nullptr, sequences_, 1};
  }
  void Set(char byte, uint16_t offset, uint32_t element) {
    elements_[offset] = element;
    bytes_[static_cast<unsigned char>(byte)] = {offset, 1};
  }
  std::string Key(const std::string& text) {
    std::string key;
    AppendKeyByWeights(weights_, text, key);
    return key;
  }

  uint32_t elements_[7];
  WindowsWeights::Letter bytes_[256];
  WindowsWeights::Sequence sequences_[1];
  WindowsWeights weights_;
};

// Each pair both ways, by comparison and by keys; equal strings have the
// same primary hash.
TEST_F(WindowsWeightsTest, ComparesAsWindowsWeighs) {
  struct Case {
    std::string a, b;
    int want;
  };
  const Case cases[] = {
      {"ab", "aB", 0},          // Case ignored.
      {"ab", "b", -1},          // Primary first.
      {"ab", "abm", 0},         // 2 + FF wraps to 1: trailing, it counts for nothing.
      {"abc", "ambc", 1},       // Diacritics [2 2 10] against [1 2 10] ...
      {"ambc", "ammbc", 1},     // ... and [1 2 10] against [0 2 10]: a 0 byte in the key.
      {"ac", "ammc", 1},        // [2 10] against [0 10].
      {"mab", "ab", 1},         // A mark at the start stands alone: [FF].
      {"ab", "apb", -1},        // Punctuation only where all else is equal ...
      {"apb", "pab", -1},       // ... and further right first.
      {"ach", "aci", 1},        // "ch" a letter after c (i weighs nothing here).
      {"ch", "c", 1},
      {"chx", "ch", 0},         // x weighs nothing.
      {"", "x", 0},
      {"ar", "aa", 0},          // The kana mark repeats the a ...
      {"apr", "aa", -1},        // ... or the punctuation before it, as a symbol (06 < 0E).
      {"r", "a", 1},            // ... and alone weighs FF FF.
      {"abr", "abb", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareByWeights(weights_, c.a, c.b)), c.want) << c.a << " / " << c.b;
    EXPECT_EQ(Sign(CompareByWeights(weights_, c.b, c.a)), -c.want) << c.b << " / " << c.a;
    EXPECT_EQ(Sign(Key(c.a).compare(Key(c.b))), c.want) << c.a << " / " << c.b;
    if (c.want == 0) {
      EXPECT_EQ(PrimaryHashByWeights(weights_, c.a), PrimaryHashByWeights(weights_, c.b)) << c.a;
    }
  }
}

TEST(WindowsWeightsLookupTest, FindsTheRecordedLanguages) {
  for (const char* locale : {"he_IL", "ar_SA", "ar_EG", "vi_VN", "th_TH"}) {
    const WindowsWeights* weights = FindWindowsWeights(locale);
    ASSERT_NE(weights, nullptr) << locale;
    EXPECT_EQ(std::string(weights->language), std::string(locale, 2));
  }
  for (const char* locale : {"", "de_DE", "hr_HR", "t"}) EXPECT_EQ(FindWindowsWeights(locale), nullptr);
}

}  // namespace
}  // namespace wortreg
