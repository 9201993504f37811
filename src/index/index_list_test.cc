#include "index/index_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <algorithm>
#include <random>

#include "stemming/string_list.h"

namespace wortreg {
namespace {

TEST(IndexListTest, OfStemsEqualApartFromCaseTheFirstAddedStays) {
  TextCollator root("");
  TIndexList index(root);
  for (const char* stem : {"baSE", "ship", "base", "\xC4pfel", "BASE", "\xE4pfel", "Ship"}) {
    index.Add(stem);
  }
  EXPECT_EQ(index.Items(), (std::vector<std::string>{"\xC4pfel", "baSE", "ship"}));
  EXPECT_EQ(index.Text(), "\xC4pfel\r\nbaSE\r\nship\r\n");
  EXPECT_EQ(TIndexList(root).Text(), "");
}

// Long stems are kept without sort keys and found equal by comparing; they
// take their place among the short ones all the same.
TEST(IndexListTest, LongStemsAreOrderedAndDeduplicatedAsShortOnes) {
  TextCollator root("");
  TIndexList index(root);
  const std::string a(5000, 'a'), b(6000, 'b');
  std::string a_upper = a;
  a_upper[4999] = 'A';
  for (const std::string& stem : {b, std::string("b"), a_upper, std::string("c"), a, b,
                                  std::string(5000, 'a') + "b"}) {
    index.Add(stem);
  }
  EXPECT_EQ(index.Items(),
            (std::vector<std::string>{a_upper, a + "b", "b", b, "c"}));
}

// Stems whose length takes one, two or three bytes in front of them, with
// keys and without (beyond kLongEntry), in blocks of the arena and across
// them, hold what a sorted string list holds.
TEST(IndexListTest, StemsOfAnyLengthHoldWhatASortedStringListHolds) {
  TextCollator root("");
  static const TextCollator* current = &root;
  auto compare = [](std::string_view a, std::string_view b) { return current->Compare(a, b); };
  TIndexList index(root);
  TStringList list(compare);
  list.SetSorted(true);
  std::mt19937 rng(3);
  for (int i = 0; i < 500; ++i) {
    static const size_t kLengths[] = {1, 127, 128, 300, 4096, 4097, 16384};
    std::string stem(kLengths[rng() % std::size(kLengths)], 'a');
    for (int k = 0; k < 3; ++k) stem[rng() % stem.size()] = "bB'"[rng() % 3];
    index.Add(stem);
    list.Add(stem);
  }
  EXPECT_EQ(index.Items(), list.Items());
}

// Stems of other bytes can be equal: "ss" and "ß", "th" and "þ", a stem and
// the same with soft hyphens, however long. The first added stays.
TEST(IndexListTest, OfEqualStemsOfOtherBytesTheFirstAddedStays) {
  TextCollator root("");
  TIndexList index(root);
  const std::string hyphens(5000, '\xAD');
  for (const std::string& stem : {std::string("stra\xDF" "e"), std::string("strasse"),
                                  std::string("\xFEorn"), std::string("thorn"), hyphens + "b",
                                  std::string("b"), std::string("STRASSE"), std::string("th\xADorn")}) {
    index.Add(stem);
  }
  EXPECT_EQ(index.Items(), (std::vector<std::string>{hyphens + "b", "stra\xDF" "e", "\xFEorn"}));
}

// The same adds to a string list with the sorted flag on give the same
// entries in the same order.
// Stems with quick keys (each byte one primary weight or none) and stems
// with sort keys are ordered among each other, as are stems of the same
// quick key ("a'b", "ab", "\xE4b").
TEST(IndexListTest, HoldsWhatASortedStringListHolds) {
  std::mt19937 rng(99);
  for (std::string alphabet : {"aAbBsS'\xE4\xC4\x9A\x8A\xDF-th\xFE\xAD", "abcshS'\xE4\xC4-\xAD"})
  for (const char* locale : {"", "de_DE", "cs_CZ", "sv_SE"}) {
    TextCollator collator(locale);
    static const TextCollator* current;
    current = &collator;
    auto compare = [](std::string_view a, std::string_view b) { return current->Compare(a, b); };
    for (int round = 0; round < 50; ++round) {
      TIndexList index(collator);
      TStringList list(compare);
      list.SetSorted(true);
      for (int i = 0; i < 60; ++i) {
        std::string stem;
        for (size_t n = 1 + rng() % 4; n > 0; --n) stem += alphabet[rng() % alphabet.size()];
        index.Add(stem);
        list.Add(stem);
      }
      ASSERT_EQ(index.Items(), list.Items()) << locale << " round " << round;
    }
  }
}

// Sorted ahead on two threads (from tens of thousands of entries), the
// index is the same, equal stems of other bytes and of the same quick key
// included; an entry added after the sorting counts too. Where some stems
// have quick keys and others sort keys, one thread sorts.
TEST(IndexListTest, TwoThreadsOrderAsOne) {
  for (std::string alphabet : {"abst'\xE4-", "abst'\xDF\xE4-"}) {
    bool quick_only = alphabet.find('\xDF') == std::string::npos;
    std::mt19937 rng(5);
    TextCollator root("");
    TIndexList one(root), two(root);
    for (int i = 0; i < 100000; ++i) {
      std::string stem;
      for (size_t n = 1 + rng() % 7; n > 0; --n) stem += alphabet[rng() % alphabet.size()];
      one.Add(stem);
      two.Add(stem);
    }
    int shared = 0;
    two.SortAhead([&](const std::function<void()>& there, const std::function<void()>& here) {
      std::thread other(there);
      here();
      other.join();
      ++shared;
    });
    EXPECT_EQ(shared, quick_only ? 1 : 0);
    LargeString text = one.Text();
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), quick_only ? 10000 : 35000);
    EXPECT_EQ(two.Text(), text);
    EXPECT_EQ(two.Items(), one.Items());
    one.Add("zzzz");
    two.Add("zzzz");
    EXPECT_EQ(two.Text(), one.Text());
  }
}

}  // namespace
}  // namespace wortreg
