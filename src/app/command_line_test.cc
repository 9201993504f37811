/*
 * Runs SplitCommandLine over a table of lines, each paired with the arguments expected behind the
 * program's name; a mismatch prints the line with its control bytes escaped.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace wortreg {
namespace {

using Args = std::vector<std::string>;

TEST(SplitCommandLineTest, QuotingAndSeparators) {
  using namespace std::string_literals;
  // The line with a NUL needs its s suffix, or the string would end before the NUL. Literals are
  // broken after \x01 and \x1F because a hex escape would take a following b or c as another
  // digit.
  struct Case {
    std::string line;
    Args arguments;
  } cases[] = {
      {"wortreg.exe", {}},
      {"wortreg text.txt out.ndx", {"text.txt", "out.ndx"}},
      {"  wortreg\t text.txt \t out.ndx  ", {"text.txt", "out.ndx"}},
      {"\"C:\\Program Files\\wortreg.exe\" a b", {"a", "b"}},
      {"wortreg \"my text.txt\" \"the index.ndx\"", {"my text.txt", "the index.ndx"}},
      {"wortreg a \"\" b", {"a", "b"}},  // A lone pair of quotes is no argument.
      {"wortreg a\"b c\"d e", {"ab cd", "e"}},
      {"wortreg \"unclosed text", {"unclosed text"}},
      {"wortreg a b \"", {"a", "b"}},  // A lone quote at the end: empty, not counted.
      {"wortreg a\x01" "b\x1F" "c", {"a", "b", "c"}},
      {"wortreg \"a\x01" "b\" c", {"a\x01" "b", "c"}},
      {"wortreg a\0b c"s, {"a"}},
      {"wortreg \xE4pfel.txt \xFC.ndx", {"\xE4pfel.txt", "\xFC.ndx"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << ::testing::PrintToString(c.line);
  }
}

}  // namespace
}  // namespace wortreg
