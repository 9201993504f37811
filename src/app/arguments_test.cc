/*
 * Hands CollectArguments made-up argv arrays: blanks and quotes inside an argument must survive,
 * empty ones must vanish, and a name of 5000 bytes must come back uncut.
 */
#include "app/arguments.h"

#include <gtest/gtest.h>

namespace wortreg {
namespace {

TEST(CollectArgumentsTest, SkipsTheProgramNameAndEmptyArguments) {
  const char* argv[] = {"wortreg", "my text.txt", "", "out \"x\".ndx", "", nullptr};
  EXPECT_EQ(CollectArguments(5, argv),
            (std::vector<std::string>{"my text.txt", "out \"x\".ndx"}));
  EXPECT_TRUE(CollectArguments(1, argv).empty());
  std::string long_name(5000, 'n');
  const char* long_argv[] = {"wortreg", long_name.c_str()};
  EXPECT_EQ(CollectArguments(2, long_argv)[0].size(), 5000u);
}

}  // namespace
}  // namespace wortreg
