/*
 * Checks the list through its public methods: search results, adds with and without the sorted
 * flag, sorting, loading and writing out. The ordering tests pass in a comparison that ignores
 * case, so words that differ in bytes can be equal; the load and text tests use the default byte
 * order.
 */
#include "stemming/string_list.h"

#include <gtest/gtest.h>
#include <strings.h>

#include "support/failures.h"
#include "test_files.h"

namespace wortreg {
namespace {

// Case-insensitive byte order: enough to show the list's own logic.
int CompareNoCase(std::string_view a, std::string_view b) {
  // A string_view need not end in a NUL, so the comparison is bounded by the shorter length.
  size_t n = std::min(a.size(), b.size());
  int c = strncasecmp(a.data(), b.data(), n);
  if (c != 0) return c;
  // Where the shared bytes agree, the shorter word comes first: "fig" against "figs" gives -1.
  return (a.size() > b.size()) - (a.size() < b.size());
}

TEST(StringListTest, FindGivesFoundAndInsertPosition) {
  TStringList list(&CompareNoCase);
  // The flag is off, so these are appended as they come; Find needs them given in ascending order.
  for (const char* w : {"b", "d", "f", "h"}) list.Add(w);
  struct Case {
    const char* word;
    bool found;
    size_t position;
  } cases[] = {{"a", false, 0}, {"b", true, 0}, {"C", false, 1}, {"D", true, 1},
               {"e", false, 2}, {"h", true, 3}, {"z", false, 4}};
  for (const Case& c : cases) {
    // 99 is no position in a list of four, so a Find that sets nothing shows up.
    size_t position = 99;
    EXPECT_EQ(list.Find(c.word, &position), c.found) << c.word;
    EXPECT_EQ(position, c.position) << c.word;
  }
  size_t position = 99;
  EXPECT_FALSE(TStringList(&CompareNoCase).Find("a", &position));
  EXPECT_EQ(position, 0u);
}

TEST(StringListTest, SortedAddInsertsInOrderAndKeepsTheFirstOfEquals) {
  TStringList list(&CompareNoCase);
  list.SetSorted(true);
  // "apple" and "FIG" meet equal entries and are dropped: seven adds leave five entries.
  for (const char* w : {"pear", "Apple", "fig", "apple", "FIG", "zucchini", "banana"}) {
    list.Add(w);
  }
  EXPECT_EQ(list.Items(),
            (std::vector<std::string>{"Apple", "banana", "fig", "pear", "zucchini"}));
}

TEST(StringListTest, UnsortedAddAppendsAndSortOrders) {
  TStringList list(&CompareNoCase);
  for (const char* w : {"the", "and", "The", "a"}) list.Add(w);
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"the", "and", "The", "a"}));
  list.Sort();
  EXPECT_EQ(list[0], "a");
  EXPECT_EQ(list[1], "and");
  size_t position;
  // Both "the" and "The" equal this word, so the position is left unchecked.
  EXPECT_TRUE(list.Find("THE", &position));
}

TEST(StringListTest, TurningSortedOnSortsTheList) {
  TStringList list(&CompareNoCase);
  for (const char* w : {"c", "a", "b"}) list.Add(w);
  list.SetSorted(true);
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(StringListTest, LoadReadsLinesAndFailsWithTheName) {
  testing::TempDir dir;
  // Mixes the three line ends; the last one must not add an empty fourth entry.
  testing::WriteFile(dir / "list.txt", "one\r\ntwo\rthree\n");
  TStringList list;
  list.Add("old");
  list.LoadFromFile(dir / "list.txt");
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"one", "two", "three"}));

  // A missing file, a directory, and a path through a missing directory.
  for (const std::string& name : {dir / "missing.txt", dir.path(), dir / "no/such.txt"}) {
    try {
      list.LoadFromFile(name);
      FAIL() << name;
    } catch (const EFOpenError& failure) {
      EXPECT_EQ(failure.Message(), Say(MessageId::kCannotOpen, {name}));
      EXPECT_EQ(failure.Message().substr(failure.UserBegin(), failure.UserEnd() - failure.UserBegin()), name)
          << "the name is the user's bytes";
    }
    // The three entries come from the successful load above.
    EXPECT_EQ(list.Count(), 3u) << "a failed load leaves the list as it was";
  }
}

TEST(StringListTest, TextIsEachEntryWithCrLf) {
  TStringList list;
  EXPECT_EQ(list.Text(), "");
  list.Add("cat");
  list.Add("h\xE4t");
  EXPECT_EQ(list.Text(), "cat\r\nh\xE4t\r\n");
}

}  // namespace
}  // namespace wortreg
