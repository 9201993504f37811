// The run as a whole: arguments, the input text, the start-up report.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "e2e/e2e_fixture.h"

namespace wortreg::testing {
namespace {

// The literal is split after \xFC because the "be" of "ber" are hex digits too and would be read
// as part of the escape.
const std::string kUsage = "Aufruf: wortreg text.txt ausgabe.ndx, oder \xFC" "ber wortreg.bat";

class RunTest : public E2eTest {};

TEST_F(RunTest, WrongArgumentCountsGiveTheUsageReport) {
  Write("in.txt", "a");
  // The last case has three arguments but only one that is not empty, so it counts as one, like
  // the second. The line given as input answers the report's request for the Enter key.
  const std::vector<std::string> cases[] = {
      {}, {"in.txt"}, {"in.txt", "out.ndx", "third"}, {"", "in.txt", ""}};
  for (const auto& args : cases) {
    Outcome outcome = Run(args, {.stdin_data = "\n"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, StartupReport(kUsage));
    EXPECT_FALSE(Exists(Path("out.ndx")));
  }
}

TEST_F(RunTest, EmptyArgumentsAreNotCountedAndNamesMayHoldBlanks) {
  Write("my text.txt", "Zeta alpha ZETA Beta");
  // Five arguments, of which the two that are not empty are the input and the index.
  Outcome outcome = Run({"", "my text.txt", "", "the index.ndx", ""});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(Read("the index.ndx"), "alpha\r\nbeta\r\nzeta\r\n");
}

TEST_F(RunTest, DistinctLowerCasedWordsInOrder) {
  Write("in.txt", "The cat and the hat sat.");
  EXPECT_EQ(Run({"in.txt", "out.ndx"}).exit_code, 0);
  EXPECT_EQ(Read("out.ndx"), "and\r\ncat\r\nhat\r\nsat\r\nthe\r\n");
}

TEST_F(RunTest, ARepeatedWordGivesOneLine) {
  std::string text;
  // Odd rounds add "Echo " and even ones "echo\n", so both spellings and both separators occur 500
  // times.
  for (int i = 0; i < 1000; ++i) text += i % 2 ? "Echo " : "echo\n";
  Write("in.txt", text);
  EXPECT_EQ(Run({"in.txt", "out.ndx"}).exit_code, 0);
  EXPECT_EQ(Read("out.ndx"), "echo\r\n");
}

TEST_F(RunTest, InputsWithoutWordsGiveAnEmptyIndex) {
  for (const std::string text : {"", "42 ... !", "\x1A" "words after the end mark"}) {
    Write("in.txt", text);
    // Content from before shows that a text without words still empties the index, rather than
    // leaving the file untouched.
    Write("out.ndx", "old content\r\n");
    Outcome outcome = Run({"in.txt", "out.ndx"});
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(Read("out.ndx"), "");
  }
}

TEST_F(RunTest, TheEndMarkEndsTheInput) {
  // The mark also closes the word before it: "ende" is indexed whole and is not joined with
  // "after".
  Write("in.txt", "before ende\x1A" "after");
  EXPECT_EQ(Run({"in.txt", "out.ndx"}).exit_code, 0);
  EXPECT_EQ(Read("out.ndx"), "before\r\nende\r\n");
}

TEST_F(RunTest, InputThatCannotBeOpenedGivesTheStartupReport) {
  mkdir(Path("folder").c_str(), 0755);
  Write("out.ndx", "kept\r\n");
  struct Case {
    std::string input;
    std::string message;
  } cases[] = {
      {"missing.txt", "Datei nicht gefunden"},
      {"nodir/missing.txt", "Ung\xFC" "ltiger Dateiname"},
      {"folder", "Dateizugriff verweigert"},
  };
  // The index must still hold its old content after each failure, so the program may not touch the
  // output before the input is open.
  for (const Case& c : cases) {
    Outcome outcome = Run({c.input, "out.ndx"}, {.stdin_data = "\r\n"});
    EXPECT_EQ(outcome.exit_code, 1) << c.input;
    EXPECT_EQ(outcome.out, StartupReport(c.message)) << c.input;
    EXPECT_EQ(Read("out.ndx"), "kept\r\n") << c.input;
  }
}

TEST_F(RunTest, StartupReportWaitsForOneLine) {
  // Nothing is written for 300 ms. A program that did not wait for the line would have ended by
  // then, and exited_before_input would be true.
  Outcome outcome = Run({}, {.stdin_data = "\n", .stdin_delay_ms = 300});
  EXPECT_FALSE(outcome.exited_before_input);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.out, StartupReport(kUsage));
}

TEST_F(RunTest, StartupReportEndsAtTheEndOfInput) {
  Write("empty", "");
  // Three ways for the input to end without a line: a pipe closed at once, an empty file, and an
  // end mark behind typed text. The short timeout turns a program that goes on waiting into a
  // quick failure with exit code -1.
  for (Invocation invocation : {Invocation{}, Invocation{.stdin_file = Path("empty")},
                                Invocation{.stdin_data = "typed\x1A" "more"}}) {
    invocation.timeout_seconds = 5;
    Outcome outcome = Run({}, invocation);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, StartupReport(kUsage));
  }
}

TEST_F(RunTest, AClosedStandardInputIsAFailureAfterStartup) {
  SKIP_ON_WINDOWS();
  Outcome outcome = Run({}, {.stdin_closed = true});
  EXPECT_EQ(outcome.exit_code, 1);
  // Two reports are expected in a row: the start-up report is written in full, then waiting for
  // its line fails and gives the second, whose code position is masked.
  EXPECT_EQ(MaskPosition(outcome.out),
            StartupReport(kUsage) + AfterStartupReport("EInOutError", "E/A-Fehler 31"));
}

TEST_F(RunTest, ReportsAreUtf8OnlyOnAUtf8Terminal) {
  SKIP_ON_WINDOWS();
  const std::string usage_utf8 = "Aufruf: wortreg text.txt ausgabe.ndx, oder \xC3\xBC" "ber wortreg.bat";
  const std::string report_utf8 =
      "Fataler Fehler bei der Initialisierung:\r\n  " + usage_utf8 +
      "\r\nDr\xC3\xBC" "cken Sie die Eingabetaste, um das Programm zu beenden\r\n";
  struct Case {
    std::string locale;
    bool terminal;
    std::string out;
  } cases[] = {
      {"LC_ALL=de_DE.UTF-8", true, report_utf8},
      {"LC_ALL=de_DE.utf8", true, report_utf8},
      {"LC_ALL=de_DE.ISO-8859-1", true, StartupReport(kUsage)},
      {"LC_ALL=de_DE.UTF-8", false, StartupReport(kUsage)},
  };
  // UTF-8 needs both a UTF-8 locale, in either spelling, and a terminal; the last two cases each
  // lack one of them. The locale given here replaces the LC_ALL=C that RunOnce's child starts
  // with.
  for (const Case& c : cases) {
    // The delay gives the child time to make its terminal raw; a "\r" written before that could be
    // echoed into the output or turned into "\n".
    Outcome outcome = Run(
        {}, {.stdin_data = "\r", .env = {c.locale}, .stdin_delay_ms = 200, .terminal = c.terminal});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, c.out) << c.locale << " " << c.terminal;
  }
}

// The user's bytes in a message are shown as they are: a file name typed
// on a UTF-8 terminal comes back as typed, while the program's own text
// around it is converted.
TEST_F(RunTest, UserBytesInReportsAreNeverConverted) {
  SKIP_ON_WINDOWS();
  Write("in.txt", "words");
  const std::string name = "missingdir/\xC3\x9C" "bersicht.ndx";  // "Übersicht" in UTF-8.
  // This terminal brings neither input nor an end of it, so a program that waited for a line after
  // this report would run into the timeout and miss exit code 1.
  Outcome outcome =
      Run({"in.txt", name}, {.env = {"LC_ALL=de_DE.UTF-8"}, .terminal = true});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(MaskPosition(outcome.out),
            "Exception EFCreateError in Modul wortreg bei XXXXXXXX.\nDatei " + name +
                " kann nicht erstellt werden.\r\n");
}

// After a lone CR, the next byte of a file given as standard input is left
// for whoever reads on.
TEST_F(RunTest, TheLineAfterAStartupReportTakesNoMoreOfAFileThanItsLine) {
  SKIP_ON_WINDOWS();
  Write("answers.txt", "\rXYZ");
  // sh -c takes the argument after the command as $0, here the program's path. The program and
  // head inherit the same open file and so share one position: the program may take only the "\r",
  // and head must find "XYZ" next. The exit code is head's.
  Outcome outcome = Run({"-c", "{ \"$0\" >/dev/null; head -c 3 >rest.txt; } <answers.txt",
                         ProgramPath()},
                        {.binary = "/bin/sh"});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(Read("rest.txt"), "XYZ");
}

// A file given as standard input is read from where it stands to its end
// and left at its end, as one thread reads it, also where it is large
// enough to be read in stretches: at its first byte, and at a place behind
// the middle of the file.
TEST_F(RunTest, AStreamAtAPlaceIsReadFromThereToItsEnd) {
  SKIP_ON_WINDOWS();
  // The header is one line of at least 2 MiB and the rest a little over 1 MiB, so the place behind
  // the first line lies past the middle of the file.
  std::string header;
  while (header.size() < (2u << 20)) header += "skippedheader ";
  std::string rest;
  for (int i = 0; rest.size() < (1u << 20); ++i) {
    std::string word = "w";
    // Spells i in base 26 with the lowest digit first, which makes each word different: 0 gives
    // "w", 26 gives "wab" and 27 gives "wbb".
    for (int n = i; n > 0; n /= 26) word += static_cast<char>('a' + n % 26);
    rest += word + " ";
  }
  Write("text.txt", header + "\n" + rest);
  Write("rest.txt", rest);
  // The indexes to compare with come from the same texts opened by name. They differ, as only
  // text.txt holds "skippedheader".
  ASSERT_EQ(Run({"rest.txt", "rest.ndx"}).exit_code, 0);
  ASSERT_EQ(Run({"text.txt", "text.ndx"}).exit_code, 0);
  struct Case {
    const char* skip;
    const char* index;
  } cases[] = {{"head -n 1 >/dev/null", "rest.ndx"}, {":", "text.ndx"}};
  for (const Case& c : cases) {
    // The cat at the end prints whatever the program left unread, so empty output means the stream
    // stands at its end. The exit code is cat's; a report from the program would show up as output
    // instead.
    Outcome outcome =
        Run({"-c", std::string("{ ") + c.skip + "; \"$0\" /dev/stdin at.ndx; cat; } <text.txt", ProgramPath()},
            {.timeout_seconds = 60, .binary = "/bin/sh"});
    EXPECT_EQ(outcome.exit_code, 0) << c.skip;
    EXPECT_EQ(outcome.out.size(), 0u) << c.skip << ": bytes left behind the place the program stopped at";
    // Compared as a bool, so that a failure does not print both large indexes.
    EXPECT_TRUE(Read("at.ndx") == Read(c.index)) << c.skip << ": not the words from the place on";
  }
}

// One processor and two, a file and a pipe: the same index bytes, the same
// report and exit code, for a text that indexes and for one whose endless
// word stands after megabytes of words (the first failure in text order).
TEST_F(RunTest, OneProcessorAndTwoGiveTheSameOutcome) {
  SKIP_ON_WINDOWS();
  // Fails where taskset is not installed or neither processor may be used, and the test is then
  // skipped.
  if (std::system("taskset -c 0,1 true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no two processors to set";
  SetRules({{"end.txt", "x\r\nz\r\n"}, {"replace.txt", "s\r\nS\r\n"}, {"prereq0.txt", "?\r\n"},
            {"prereq1.txt", "?\r\n"}, {"ignore.txt", "the\r\nnax\r\n"}});
  std::string text;
  for (int i = 0; text.size() < (3u << 20); ++i) {
    // The number before "cat's" repeats after 977 rounds while the one in "w...x" never does, so
    // the text mixes recurring words with new ones up to its end.
    text += "the " + std::to_string(i % 977) + "cat's naz w" + std::to_string(i) + "x, ";
  }
  Write("good.txt", text);
  // An endless rule set reads ahead of nothing: the same failure on a pipe.
  Write("endless.txt", text + " xendless " + text);
  struct Case {
    const char* what;
    const char* input;
    const char* command;
  } cases[] = {
      {"file", "good.txt", "\"$0\" good.txt out.ndx"},
      {"pipe", "good.txt", "cat good.txt | \"$0\" /dev/stdin out.ndx"},
      {"file, endless", "endless.txt", "\"$0\" endless.txt out.ndx"},
      {"pipe, endless", "endless.txt", "cat endless.txt | \"$0\" /dev/stdin out.ndx"},
  };
  // The order of the cases matters: the endless rules are set from the third case on and are not
  // set back in this loop.
  for (const Case& c : cases) {
    if (std::string(c.what).ends_with("endless")) {
      // The third lines of end.txt and replace.txt are the same word, so replacing the ending of
      // "xendless" brings the same ending back.
      SetRules({{"end.txt", "x\r\nz\r\nendless\r\n"}, {"replace.txt", "s\r\nS\r\nendless\r\n"},
                {"prereq2.txt", "?\r\n"}});
    }
    Outcome outcomes[2];
    std::string indexes[2];
    const char* cpus[2] = {"0", "0,1"};
    for (int n = 0; n < 2; ++n) {
      // Without this a run that writes no index would be compared by the one left from the run
      // before, instead of by "(none)".
      std::remove(Path("out.ndx").c_str());
      outcomes[n] = Run({"-c", std::string("taskset -c ") + cpus[n] + " " + c.command, ProgramPath()},
                        {.timeout_seconds = 60, .binary = "/bin/sh"});
      indexes[n] = Exists(Path("out.ndx")) ? Read("out.ndx") : "(none)";
    }
    EXPECT_EQ(outcomes[0].exit_code, outcomes[1].exit_code) << c.what;
    EXPECT_EQ(outcomes[0].out, outcomes[1].out) << c.what;
    EXPECT_TRUE(indexes[0] == indexes[1]) << c.what << ": the indexes differ";
    if (std::string(c.what).ends_with("endless")) {
      EXPECT_NE(outcomes[0].out.find("Endlose Suffixersetzung bei Wort xendless"), std::string::npos)
          << c.what << ": " << outcomes[0].out;
    } else {
      EXPECT_EQ(outcomes[0].exit_code, 0) << c.what << ": " << outcomes[0].out;
    }
  }
}

TEST_F(RunTest, AnInputHeldByAWriterIsASharingViolation) {
  SKIP_ON_WINDOWS();
  Write("in.txt", "locked");
  int writer = open(Path("in.txt").c_str(), O_WRONLY);
  // A flock lock belongs to the open file and not to the process. The program's own open of in.txt
  // therefore meets the lock, even though the child inherits this descriptor.
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  Outcome outcome = Run({"in.txt", "out.ndx"});
  close(writer);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.out, StartupReport("E/A-Fehler 32"));
  EXPECT_FALSE(Exists(Path("out.ndx")));
}

// Windows has share modes: a file another process holds open for writing
// cannot be opened for reading with FILE_SHARE_READ alone.
TEST_F(RunTest, AnInputHeldOpenForWritingIsASharingViolationOnWindows) {
  if (!OnWindows()) GTEST_SKIP() << "a case of the Windows program only";
  Write("in.txt", "held");
  // One pipe carries the holder's sign that it has the file open, the other keeps it waiting until
  // the test closes its end.
  int to_holder[2], from_holder[2];
  ASSERT_EQ(pipe(to_holder), 0);
  ASSERT_EQ(pipe(from_holder), 0);
  pid_t holder = fork();
  if (holder == 0) {
    dup2(to_holder[0], 0);
    dup2(from_holder[1], 1);
    // The holder must not keep a writing end of its own input, or closing the test's end would not
    // end that input.
    close(to_holder[1]);
    close(from_holder[0]);
    if (chdir(dir().path().c_str()) != 0) _exit(127);
    std::string exe = getenv("WORTREG_E2E_HOLD_OPEN");
    std::string loader = WineLoader();
    execl(loader.c_str(), loader.c_str(), exe.c_str(), "in.txt", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(to_holder[0]);
  close(from_holder[1]);
  char ready[6] = {};
  // Blocks until the holder has written, so the program starts only after that; a holder that ends
  // without writing gives 0.
  ASSERT_EQ(read(from_holder[0], ready, sizeof(ready)), 6) << "the holder did not start";
  Outcome outcome = Run({"in.txt", "out.ndx"});
  close(to_holder[1]);  // Lets the holder go.
  waitpid(holder, nullptr, 0);
  close(from_holder[0]);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.out, StartupReport("E/A-Fehler 32"));
  EXPECT_FALSE(Exists(Path("out.ndx")));
}

TEST_F(RunTest, InputFromAFifo) {
  SKIP_ON_WINDOWS();
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  // Opening a FIFO for writing blocks until a reader opens it, so the writer needs a thread of its
  // own while Run starts the program.
  std::thread writer([this] {
    int fd = open(Path("fifo").c_str(), O_WRONLY);
    std::string text = "Piped words, piped\n";
    // 10000 times 19 bytes are 190000, more than a pipe holds by default on Linux, so the program
    // must read while the writer still writes.
    for (int i = 0; i < 10000; ++i) {
      // If the program ends early, write returns an error, since RunOnce has ignored SIGPIPE for
      // the whole test process before the program could open the FIFO.
      if (write(fd, text.data(), text.size()) < 0) break;
    }
    close(fd);
  });
  Outcome outcome = Run({"fifo", "out.ndx"});
  writer.join();
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(Read("out.ndx"), "piped\r\nwords\r\n");
}

TEST_F(RunTest, DevicesAndStandardInputWorkAsInput) {
  SKIP_ON_WINDOWS();
  EXPECT_EQ(Run({"/dev/null", "out.ndx"}).exit_code, 0);
  EXPECT_EQ(Read("out.ndx"), "");
  // The name leads back to the pipe that stdin_data is written to, so the words arrive without a
  // file of their own.
  EXPECT_EQ(Run({"/dev/stdin", "out.ndx"}, {.stdin_data = "From the pipe"}).exit_code, 0);
  EXPECT_EQ(Read("out.ndx"), "from\r\npipe\r\nthe\r\n");
}

TEST_F(RunTest, ReportPositionIsTheSameFromRunToRun) {
  Write("in.txt", "a");
  Outcome first = Run({"in.txt", "nodir/out.ndx"});
  Outcome second = Run({"in.txt", "nodir/out.ndx"});
  EXPECT_EQ(first.exit_code, 1);
  // Compared without masking, so the code position itself has to be equal in both runs.
  EXPECT_EQ(first.out, second.out);
  // MaskPosition returns a text without a position unchanged, so a difference proves that the
  // report held one.
  EXPECT_NE(first.out, MaskPosition(first.out)) << "8 upper-case hex digits";
}

}  // namespace
}  // namespace wortreg::testing
