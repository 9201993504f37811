/*
 * Checks that RunBoth runs both callables and rethrows on the calling thread, whichever side
 * fails.
 */
#include "support/both_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace wortreg {
namespace {

TEST(RunBothTest, BothRunAndTheirFailuresComeHere) {
  std::atomic<int> ran{0};
  // Adding 1 and 2 makes a wrong sum tell which callable was missed: 2 means the first did not
  // run, 1 the second.
  RunBoth([&] { ran += 1; }, [&] { ran += 2; });
  EXPECT_EQ(ran, 3);

  struct Case {
    bool there_fails, here_fails;
    const char* raised;
  } cases[] = {{true, false, "there"}, {false, true, "here"}, {true, true, "here"}};
  // With both failing, the text expected is "here", since RunBoth rethrows that failure first.
  for (const Case& c : cases) {
    std::atomic<int> done{0};
    try {
      RunBoth(
          [&] {
            ++done;
            if (c.there_fails) throw std::runtime_error("there");
          },
          [&] {
            ++done;
            if (c.here_fails) throw std::runtime_error("here");
          });
      ADD_FAILURE() << "nothing raised";
    } catch (const std::runtime_error& failure) {
      EXPECT_EQ(std::string(failure.what()), c.raised);
    }
    // Where this thread's work failed, the other's still ran to its end.
    EXPECT_EQ(done, 2) << c.raised;
  }
}

}  // namespace
}  // namespace wortreg
