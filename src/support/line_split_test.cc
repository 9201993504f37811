/*
 * Checks SplitLines on a table of inputs, among them mixed line ends, NUL bytes and a leading byte
 * order mark.
 */
#include "support/line_split.h"

#include <gtest/gtest.h>

namespace wortreg {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitLinesTest, LineEndsAndNul) {
  using namespace std::string_literals;
  // The s suffix keeps the full length of the inputs holding "\0"; a plain literal would end at
  // the NUL, and the cut there would go untested.
  struct Case {
    std::string content;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\r\n", {""}},
      {"\r\r", {"", ""}},
      {"a \r\n", {"a "}},
      {"a\0b\r\nc"s, {"a"}},
      {"\0a"s, {}},
      {"\xEF\xBB\xBF" "ab\n", {"\xEF\xBB\xBF" "ab"}},
      {"a\x1A" "b\tc", {"a\x1A" "b\tc"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitLines(c.content), c.lines) << ::testing::PrintToString(c.content);
  }
}

}  // namespace
}  // namespace wortreg
