/*
 * Checks the order TextCollator gives to byte strings of code page 1252. A table of pairs tests
 * equality in both directions, and sorting short word lists through Compare tests the order under
 * different locale names.
 */
#include "platform/locale_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace wortreg {
namespace {

// Reduces a result to -1, 0 or 1, so that only direction counts: 7 gives 1 - 0, -7 gives 0 - 1.
int Sign(int x) { return (x > 0) - (x < 0); }

TEST(TextCollatorTest, EqualExactlyWhenEqualApartFromCase) {
  TextCollator root("");
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"cat", "CAT", true},
      {"\xC4" "pfel", "\xE4" "PFEL", true},  // Äpfel, äPFEL
      {"\x8A" "koda", "\x9A" "koda", true},  // Škoda, škoda
      {"\x9F", "\xFF", true},                // Ÿ, ÿ
      {"", "", true},
      {"cat's", "cats", false},
      {"stra\xDF" "e", "strasse", false},    // ß is not ss
      {"cat", "cats", false},
      {"a", "", false},
      {"\xD7", "\xF7", false},               // × and ÷ are no case pair
  };
  for (const Case& c : cases) {
    int ab = root.Compare(c.a, c.b);
    EXPECT_EQ(ab == 0, c.equal) << c.a << " / " << c.b;
    // Swapping the arguments must reverse the sign, or sorting by Compare would be undefined.
    EXPECT_EQ(Sign(ab), -Sign(root.Compare(c.b, c.a))) << c.a << " / " << c.b;
  }
}

std::vector<std::string> SortedBy(const TextCollator& collator, std::vector<std::string> words) {
  std::sort(words.begin(), words.end(), [&](const std::string& a, const std::string& b) {
    // Strictly less: std::sort needs equal words to compare false both ways.
    return collator.Compare(a, b) < 0;
  });
  return words;
}

TEST(TextCollatorTest, OrderFollowsTheLocale) {
  std::vector<std::string> words = {"ina", "hrad", "chata"};
  EXPECT_EQ(SortedBy(TextCollator(""), words),
            (std::vector<std::string>{"chata", "hrad", "ina"}));
  // Czech treats "ch" as one letter after "h", so "chata" moves behind "hrad".
  EXPECT_EQ(SortedBy(TextCollator("cs_CZ"), words),
            (std::vector<std::string>{"hrad", "chata", "ina"}));
}

TEST(TextCollatorTest, ApostropheSortsBesideTheLetters) {
  TextCollator root("");
  std::vector<std::string> sorted = SortedBy(root, {"catsup", "cat's", "cab", "cats", "cat"});
  EXPECT_EQ(sorted.front(), "cab");
  // "cat's" and "cats" take the next two places; their mutual order is left unchecked.
  EXPECT_EQ(sorted[1], "cat");
  EXPECT_EQ(sorted.back(), "catsup");
}

TEST(TextCollatorTest, UnknownLocaleStillCompares) {
  TextCollator odd("xx_YY");
  EXPECT_LT(odd.Compare("a", "b"), 0);
}

}  // namespace
}  // namespace wortreg
