// The rule files: loading, their failures, and stop words.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "e2e/e2e_fixture.h"

namespace wortreg::testing {
namespace {

// Runs the program against rule sets laid out under rules/ and checks its exit code, its printed
// report and the index it leaves. The failure tests break a set by removing, replacing or locking
// files, then hand the expected message to ExpectStartupFailure, which looks at a new and an
// existing index. The other tests run a small text through working rules and compare the whole
// index, so one expected string shows both which words were dropped and which endings were
// stripped. The rules must be in place before the run they are meant for.
std::string OpenMessage(const std::string& name) {
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the two
  // letters f would become part of the escape.
  return "Datei " + name + " kann nicht ge\xF6" "ffnet werden";
}
const std::string kCountMessage = "Anzahl Endungen nicht gleich Anzahl Ersetzungen";
const std::string kEmptyPrereq = "Leere Voraussetzungsdatei";

// Three rules that strip nothing from the test words.
const std::map<std::string, std::string> kThreeRules = {
    {"end.txt", "qa\r\nqb\r\nqc\r\n"}, {"replace.txt", "\r\n\r\n\r\n"},
    {"prereq0.txt", "?\r\n"},         {"prereq1.txt", "?\r\n"},
    {"prereq2.txt", "?\r\n"},         {"ignore.txt", "the\r\n"}};

class RulesTest : public E2eTest {
 protected:
  // Also called by hand after FreshDirectory, since ExpectStartupFailure needs both files in the
  // current directory.
  void SetUp() override {
    Write("in.txt", "The cat and the hat sat");
    Write("old.ndx", "old index\r\n");
  }

  void Remove(const std::string& rule_file) { unlink(Path("rules/" + rule_file).c_str()); }
  // A rule file that exists but cannot be read as one.
  void MakeUnreadable(const std::string& rule_file) {
    // The name must be free first: mkdir fails on an existing file and would leave it readable.
    Remove(rule_file);
    mkdir(Path("rules/" + rule_file).c_str(), 0755);
  }

  // Runs into both a new and an existing index name; on a failure neither
  // may change.
  void ExpectStartupFailure(const std::string& message, const std::string& what) {
    for (const char* index : {"new.ndx", "old.ndx"}) {
      Outcome outcome = Run({"in.txt", index}, {.stdin_data = "\n"});
      EXPECT_EQ(outcome.exit_code, 1) << what;
      EXPECT_EQ(outcome.out, StartupReport(message)) << what;
    }
    // Checked after both runs, so neither run may have created the one index or touched the other.
    EXPECT_FALSE(Exists(Path("new.ndx"))) << what;
    EXPECT_EQ(Read("old.ndx"), "old index\r\n") << what;
  }

};

TEST_F(RulesTest, BrokenRuleSetsGiveTheirReport) {
  // Files that come later in the loading order are often broken too, so the expected message also
  // fixes which failure is met first. With 3 endings and 2 replacements, prereq0.txt is missing as
  // well, yet the count is reported: it is compared before any prerequisite file is opened. One
  // final line end adds no line, a second one does: "a\r\nb\r\n\r\n" counts as 3 against 2.
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    std::vector<std::string> missing;
    std::vector<std::string> unreadable;  // Made a directory.
    std::string message;
  } cases[] = {
      {"end.txt missing, later files unreadable", kThreeRules, {"end.txt"},
       {"replace.txt", "ignore.txt"}, OpenMessage(RuleFileName("end.txt"))},
      {"replace.txt missing", kThreeRules, {"replace.txt"}, {"prereq0.txt"},
       OpenMessage(RuleFileName("replace.txt"))},
      {"prereq0.txt missing", kThreeRules, {"prereq0.txt"}, {"prereq1.txt"},
       OpenMessage(RuleFileName("prereq0.txt"))},
      {"prereq1.txt missing", kThreeRules, {"prereq1.txt"}, {"prereq2.txt", "ignore.txt"},
       OpenMessage(RuleFileName("prereq1.txt"))},
      {"ignore.txt missing", kThreeRules, {"ignore.txt"}, {}, OpenMessage(RuleFileName("ignore.txt"))},
      {"end.txt unreadable", kThreeRules, {}, {"end.txt"}, OpenMessage(RuleFileName("end.txt"))},
      {"3 endings, 2 replacements", {{"end.txt", "a\r\nb\r\nc"}, {"replace.txt", "x\r\ny\r\n"}},
       {"prereq0.txt"}, {}, kCountMessage},
      {"a second line end in end.txt only",
       {{"end.txt", "a\r\nb\r\n\r\n"}, {"replace.txt", "x\r\ny\r\n"}}, {}, {"prereq0.txt"},
       kCountMessage},
      {"a second line end in replace.txt only",
       {{"end.txt", "a\nb\n"}, {"replace.txt", "x\ny\n\n"}}, {}, {}, kCountMessage},
      {"empty prerequisite file", {{"end.txt", "a"}, {"replace.txt", "b"}, {"prereq0.txt", ""}},
       {}, {"prereq1.txt"}, kEmptyPrereq},
      {"prerequisite file whose first byte is NUL",
       {{"end.txt", "a\nb"}, {"replace.txt", "\n\n"}, {"prereq0.txt", "?"},
        {"prereq1.txt", std::string("\0?\r\n", 4)}},
       {}, {"ignore.txt"}, kEmptyPrereq},
      {"prereq5.txt missing, prereq05.txt present",
       {{"end.txt", "a\nb\nc\nd\ne\nf\n"}, {"replace.txt", "\n\n\n\n\n\n"},
        {"prereq0.txt", "?"}, {"prereq1.txt", "?"}, {"prereq2.txt", "?"},
        {"prereq3.txt", "?"}, {"prereq4.txt", "?"}, {"prereq05.txt", "?"}},
       {}, {}, OpenMessage(RuleFileName("prereq5.txt"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshDirectory();  // Each case on a rules/ directory of its own.
    SetUp();
    SetRules(c.files);
    // The damage comes after SetRules, which would otherwise write the files anew.
    for (const std::string& f : c.missing) Remove(f);
    for (const std::string& f : c.unreadable) MakeUnreadable(f);
    ExpectStartupFailure(c.message, c.what);
  }
}

TEST_F(RulesTest, NoRulesDirectory) {
  ASSERT_EQ(system(("rm -r '" + Path("rules") + "'").c_str()), 0);
  ExpectStartupFailure(OpenMessage(RuleFileName("end.txt")), "no rules/");
}

TEST_F(RulesTest, ARuleFileHeldByAWriterCannotBeOpened) {
  SKIP_ON_WINDOWS();
  SetRules(kThreeRules);
  int writer = open(Path("rules/prereq1.txt").c_str(), O_WRONLY);
  // The lock is advisory and belongs to the open descriptor, so the descriptor stays open until
  // both runs are over.
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  ExpectStartupFailure(OpenMessage(RuleFileName("prereq1.txt")), "locked");
  close(writer);
}

// Rule files are read to their end however they come: from a FIFO, or as
// standard input (a pipe), neither of which tells its size.
TEST_F(RulesTest, RuleFilesFromFifosAndStandardInputAreReadWhole) {
  SKIP_ON_WINDOWS();
  Write("in.txt", "Cats and dogs");
  SetRules({{"end.txt", "s\r\n"}, {"replace.txt", "\r\n"}});
  ASSERT_EQ(mkfifo(Path("rules/prereq0.txt").c_str(), 0600), 0);
  // Opening a FIFO for writing blocks until a reader opens it, and the reader is the program
  // started by Run below; hence a thread of its own.
  std::thread writer([this] {
    int fd = open(Path("rules/prereq0.txt").c_str(), O_WRONLY);
    std::string pattern = "?\r\n";
    EXPECT_EQ(write(fd, pattern.data(), pattern.size()), 3);
    close(fd);
  });
  // symlink does not replace an existing name.
  unlink(Path("rules/ignore.txt").c_str());
  ASSERT_EQ(symlink("/dev/stdin", Path("rules/ignore.txt").c_str()), 0);
  Outcome outcome = Run({"in.txt", "out.ndx"}, {.stdin_data = "AND\r\n"});
  writer.join();
  EXPECT_EQ(outcome.exit_code, 0) << outcome.out;
  EXPECT_EQ(Read("out.ndx"), "cat\r\ndog\r\n");
}

TEST_F(RulesTest, StopWordsAreLeftOut) {
  SetRules({{"ignore.txt", "the\r\nand\r\n"}});
  std::string index = IndexOf("The cat and the hat sat");
  EXPECT_EQ(index, "cat\r\nhat\r\nsat\r\n");
  // Three words of three letters, each with a two-byte line end: 3 * 5 = 15.
  EXPECT_EQ(index.size(), 15u);
}

TEST_F(RulesTest, StopWordsInCapitalsRepeatedUnsortedOrWithABlank) {
  // The blank after mango is part of the stop word, so the word mango stays in the index. The
  // empty line drops nothing, and the last line counts without a line end.
  SetRules({{"ignore.txt", "ZEBRA\r\nthe\r\nApple\r\nthe\r\nmango \r\n\r\nAnd\r\nzebra"}});
  EXPECT_EQ(IndexOf("the apple and a mango, zebra THE kiwi"), "a\r\nkiwi\r\nmango\r\n");
}

TEST_F(RulesTest, AnEmptyStopListDropsNothing) {
  SetRules({{"ignore.txt", ""}});
  EXPECT_EQ(IndexOf("the cat"), "cat\r\nthe\r\n");
}

TEST_F(RulesTest, EmptyEndAndReplaceMeanNoRulesEvenWithPrereqFiles) {
  SetRules({{"prereq0.txt", ""}});  // Never opened: there is no rule 0.
  EXPECT_EQ(IndexOf("cats running"), "cats\r\nrunning\r\n");
}

TEST_F(RulesTest, APrerequisiteFileWithOnlyALineEndPasses) {
  // Its one pattern is empty and never matches.
  SetRules({{"end.txt", "s\r\n"}, {"replace.txt", "\r\n"}, {"prereq0.txt", "\r\n"}});
  // A file of no bytes fails at startup with kEmptyPrereq; this one loads, but its rule strips
  // nothing.
  EXPECT_EQ(IndexOf("cats"), "cats\r\n");
}

TEST_F(RulesTest, AByteOrderMarkBelongsToTheFirstLine) {
  // The second lines show that both files were loaded: "and" is dropped and "bird" loses its d.
  SetRules({{"ignore.txt", "\xEF\xBB\xBFthe\r\nand\r\n"},
            {"end.txt", "\xEF\xBB\xBFs\r\nd\r\n"}, {"replace.txt", "\r\n\r\n"},
            {"prereq0.txt", "?"}, {"prereq1.txt", "?"}});
  // "the" is no stop word and "s" no ending; the second lines work.
  EXPECT_EQ(IndexOf("the cats and bird"), "bir\r\ncats\r\nthe\r\n");
}

TEST_F(RulesTest, LineEndsOfEveryKindAndEndMarksInRuleFiles) {
  // A lone CR, a lone LF and CRLF each end a line, but 0x1A is an ordinary byte: "four" and "five"
  // form one line with it and both stay in the index. In prereq0.txt LF and CR are two line ends,
  // so "?" is the third pattern and still lets "cats" become "cat". In prereq1.txt the 0x1A
  // belongs to the pattern, which therefore does not match, and "played" keeps its ending.
  SetRules({{"ignore.txt", "one\rtwo\nthree\r\nfour\x1A" "five"},
            {"end.txt", "s\ned"}, {"replace.txt", "\r\n\r\n"},
            {"prereq0.txt", "\n\r?"}, {"prereq1.txt", "?\x1A"}});
  EXPECT_EQ(IndexOf("one two three four five cats played"), "cat\r\nfive\r\nfour\r\nplayed\r\n");
}

}  // namespace
}  // namespace wortreg::testing
