// Suffix stripping in whole runs, and rule sets that never stop.

#include "e2e/e2e_fixture.h"

namespace wortreg::testing {
namespace {

class StemmingTest : public E2eTest {};

TEST_F(StemmingTest, PoniesGivesPony) {
  SetRules({{"end.txt", "ies\r\n"}, {"replace.txt", "y\r\n"}, {"prereq0.txt", "*\r\n"}});
  EXPECT_EQ(IndexOf("Ponies pony"), "pony\r\n");
}

TEST_F(StemmingTest, AWordThatBecomesAStopWordByStrippingIsKept) {
  SetRules({{"end.txt", "s\r\n"}, {"replace.txt", "\r\n"}, {"prereq0.txt", "?\r\n"},
            {"ignore.txt", "the\r\n"}});
  // "thes" loses its s and becomes "the", which is indexed; "the" itself
  // is dropped before any stripping.
  EXPECT_EQ(IndexOf("the thes"), "the\r\n");
  EXPECT_EQ(IndexOf("the"), "");
}

TEST_F(StemmingTest, StemsEqualApartFromCaseGiveOneLineAsFirstAdded) {
  // "chatx" becomes "chAT", "chaty" becomes "chat": one stem, written as
  // the first of them that was added.
  SetRules({{"end.txt", "atx\r\naty\r\n"}, {"replace.txt", "AT\r\nat\r\n"},
            {"prereq0.txt", "h\r\n"}, {"prereq1.txt", "h\r\n"}});
  EXPECT_EQ(IndexOf("chatx chaty cat"), "cat\r\nchAT\r\n");
  EXPECT_EQ(IndexOf("chaty chatx cat"), "cat\r\nchat\r\n");
}

TEST_F(StemmingTest, RuleSetsThatNeverStopEndTheRunWithAReport) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> rules;
  } cases[] = {
      {"empty ending and replacement", {{"end.txt", "\r\n"}, {"replace.txt", "\r\n"},
                                        {"prereq0.txt", "?\r\n"}}},
      {"empty ending whose pattern still matches",
       {{"end.txt", "\r\n"}, {"replace.txt", "s\r\n"}, {"prereq0.txt", "?\r\n"}}},
      {"replacement that re-creates its ending",
       {{"end.txt", "y\r\n"}, {"replace.txt", "yy\r\n"}, {"prereq0.txt", "?\r\n"}}},
      {"two rules undoing each other",
       {{"end.txt", "y\r\nz\r\n"}, {"replace.txt", "z\r\ny\r\n"},
        {"prereq0.txt", "?\r\n"}, {"prereq1.txt", "?\r\n"}}},
      {"a megabyte appended a pass",
       {{"end.txt", "\r\n"}, {"replace.txt", std::string(1000000, 'm') + "\r\n"},
        {"prereq0.txt", "?\r\n"}}},
  };
  for (const Case& c : cases) {
    FreshDirectory();
    SetRules(c.rules);
    Write("in.txt", "Glossy words");
    Write("old.ndx", "old\r\n");
    // A stripping that is not found endless runs into the run's timeout;
    // one that grows the word without bound, into the memory check below.
    Outcome outcome = Run({"in.txt", "old.ndx"}, {.stdin_data = "\n"});
    EXPECT_FALSE(outcome.timed_out) << c.what;
    EXPECT_EQ(outcome.exit_code, 1) << c.what;
    EXPECT_EQ(MaskPosition(outcome.out),
              AfterStartupReport("Exception", "Endlose Suffixersetzung bei Wort glossy"))
        << c.what;
    EXPECT_EQ(Read("old.ndx"), "old\r\n") << c.what;
    EXPECT_EQ(dir().List(), (std::vector<std::string>{"in.txt", "old.ndx", "rules"}));
#ifndef WORTREG_SANITIZED
    if (!OnWindows()) {
      EXPECT_LT(outcome.peak_rss_kb, 32 * 1024) << c.what;
    }
#endif
  }
}

TEST_F(StemmingTest, TheWordInTheReportIsTheWordAsRead) {
  // The word grows by one byte a pass; the report names it as it was read.
  SetRules({{"end.txt", "\r\n"}, {"replace.txt", "a\r\n"}, {"prereq0.txt", "?\r\n"}});
  Write("in.txt", "Box");
  Outcome outcome = Run({"in.txt", "out.ndx"});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(MaskPosition(outcome.out),
            AfterStartupReport("Exception", "Endlose Suffixersetzung bei Wort box"));
  EXPECT_FALSE(Exists(Path("out.ndx")));
}

}  // namespace
}  // namespace wortreg::testing
