// Limits and hostile input: exhausted memory, very large and odd texts,
// concurrent runs and a full disk.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "e2e/e2e_fixture.h"

namespace wortreg::testing {
namespace {

class LimitsTest : public E2eTest {
 protected:
  // A run needs some 50 MB of address space for the program and ICU.
  static constexpr size_t kSmallAddressSpace = 100u << 20;
};

TEST_F(LimitsTest, ExhaustedMemoryInEitherPhaseIsReported) {
  SKIP_ON_WINDOWS();
  if (Emulated()) GTEST_SKIP() << "the emulator itself needs more address space than the limit";
#ifdef WORTREG_SANITIZED
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  Write("in.txt", "some words");
  SetRules({{"ignore.txt", std::string(120u << 20, 'x')}});
  Outcome startup = Run({"in.txt", "out.ndx"}, {.address_space_limit = kSmallAddressSpace});
  EXPECT_EQ(startup.exit_code, 1);
  EXPECT_EQ(startup.out, StartupReport("Zu wenig Arbeitsspeicher"));

  SetRules({{"ignore.txt", ""}});
  Write("in.txt", "a " + std::string(120u << 20, 'w') + " b");
  Write("out.ndx", "old\r\n");
  Outcome after = Run({"in.txt", "out.ndx"}, {.address_space_limit = kSmallAddressSpace});
  EXPECT_EQ(after.exit_code, 1);
  EXPECT_EQ(MaskPosition(after.out), AfterStartupReport("EOutOfMemory", "Zu wenig Arbeitsspeicher"));
  EXPECT_EQ(Read("out.ndx"), "old\r\n");
}

// Under a memory limit, more threads than one change nothing: the run that
// one thread completes completes, and the first failure (here an endless
// word near the end of the text) is the one of one thread, at every limit.
// One thread is had by the processor affinity (taskset).
TEST_F(LimitsTest, UnderAMemoryLimitTheWorkersChangeNoOutcome) {
  SKIP_ON_WINDOWS();
  if (Emulated()) GTEST_SKIP() << "the emulator itself needs more address space than the limits";
#ifdef WORTREG_SANITIZED
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limits";
#endif
  if (access("/usr/bin/taskset", X_OK) != 0) GTEST_SKIP() << "needs taskset";
  SetRules({{"end.txt", "zzq\r\n"}, {"replace.txt", "zzq\r\n"}, {"prereq0.txt", "?\r\n"}});
  std::string text;
  for (int i = 0; i < 1200000; ++i) {  // Distinct words of eight letters.
    std::string word;
    for (unsigned n = static_cast<unsigned>(i) * 2654435761u % 390625u * 64u + i % 64, k = 0; k < 8;
         ++k, n /= 5) {
      word += "bcdfg"[n % 5];
    }
    text += word + (i == 1100000 ? " abzzq " : " ");
  }
  Write("in.txt", text);
  std::string differences;
  for (size_t megabytes = 60; megabytes <= 200; megabytes += 10) {
    Outcome workers = Run({"in.txt", "out.ndx"}, {.address_space_limit = megabytes << 20});
    Outcome one = Run({"-c", "0", ProgramPath(), "in.txt", "out.ndx"},
                      {.binary = "/usr/bin/taskset", .address_space_limit = megabytes << 20});
    if (MaskPosition(workers.out) != MaskPosition(one.out) || workers.exit_code != one.exit_code) {
      differences += std::to_string(megabytes) + " MB: " + workers.out + " | " + one.out + "\n";
    }
  }
  EXPECT_EQ(differences, "");
}

// Memory that runs out on any thread of the loop that reads a pipe is
// reported as the program reports it, whatever the limit: never a
// failure that escapes a thread and aborts the program.
TEST_F(LimitsTest, MemoryRunningOutWhileAPipeIsReadIsReported) {
  SKIP_ON_WINDOWS();
  if (Emulated()) GTEST_SKIP() << "the emulator itself needs more address space than the limits";
#ifdef WORTREG_SANITIZED
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limits";
#endif
  std::string text;
  for (int i = 0; i < 130000; ++i) {  // Distinct words of seven letters.
    std::string word;
    for (int n = i * 7919 % 279936, k = 0; k < 7; ++k, n /= 6) word += "bcdfgh"[n % 6];
    text += word + " ";
  }
  Write("in.txt", text);
  for (size_t megabytes = 50; megabytes <= 80; megabytes += 2) {
    Outcome outcome = Run({"-c", "cat in.txt | \"$0\" /dev/stdin out.ndx", ProgramPath()},
                          {.binary = "/bin/sh", .address_space_limit = megabytes << 20});
    if (outcome.exit_code == 0) continue;
    EXPECT_EQ(outcome.exit_code, 1) << megabytes << " MB";
    if (outcome.out.starts_with("Fatal")) {
      EXPECT_EQ(outcome.out, StartupReport("Zu wenig Arbeitsspeicher")) << megabytes << " MB";
    } else {
      EXPECT_EQ(MaskPosition(outcome.out), AfterStartupReport("EOutOfMemory", "Zu wenig Arbeitsspeicher"))
          << megabytes << " MB";
    }
  }
}

// An endless first word is the failure one thread meets, before memory
// runs out on the words behind it: also where the text is large enough to
// be read in stretches by two threads, which need more memory.
TEST_F(LimitsTest, AnEndlessWordBeforeMemoryRunsOutIsReported) {
  SKIP_ON_WINDOWS();
  if (Emulated()) GTEST_SKIP() << "the emulator itself needs more address space than the limit";
#ifdef WORTREG_SANITIZED
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  SetRules({{"end.txt", "endless\r\n"}, {"replace.txt", "endless\r\n"}, {"prereq0.txt", "?\r\n"}});
  std::string text = "xendless";
  text.reserve(72u << 20);
  char word[10] = " q";
  for (int i = 0; i < 8000000; ++i) {  // 72 MB of distinct words.
    for (int k = 0, n = i; k < 7; ++k, n /= 10) word[2 + k] = "bcdfghjklm"[n % 10];
    text.append(word, 9);
  }
  Write("in.txt", text);
  for (int attempt = 0; attempt < 2; ++attempt) {
    Outcome outcome = Run({"in.txt", "out.ndx"}, {.timeout_seconds = 120, .address_space_limit = 300u << 20});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(MaskPosition(outcome.out),
              AfterStartupReport("Exception", "Endlose Suffixersetzung bei Wort xendless"));
  }
}

TEST_F(LimitsTest, FourGibibytesThroughAFifoInFlatMemory) {
  SKIP_ON_WINDOWS();
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  std::thread writer([this] {
    const std::string sentence = "Alpha beta, gamma's delta: EPSILON zeta,\n";  // 42 bytes.
    std::string block;
    for (int i = 0; i < 25000; ++i) block += sentence;
    int fd = open(Path("fifo").c_str(), O_WRONLY);
    for (int i = 0; i < 4091; ++i) {  // 4 GiB.
      if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
    }
    close(fd);
  });
  Outcome outcome = Run({"fifo", "out.ndx"}, {.timeout_seconds = 300});
  writer.join();
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(Read("out.ndx"), "alpha\r\nbeta\r\ndelta\r\nepsilon\r\ngamma's\r\nzeta\r\n");
#ifndef WORTREG_SANITIZED  // Its quarantine and shadow memory count as well.
  EXPECT_LT(outcome.peak_rss_kb, 64 * 1024) << "peak memory in KiB";
#endif
}

TEST_F(LimitsTest, AWordOfAHundredMegabytes) {
  std::string word(100u << 20, 'Z');
  Write("in.txt", "x " + word + "\n");
  Outcome outcome = Run({"in.txt", "out.ndx"}, {.timeout_seconds = 120});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(Read("out.ndx"), "x\r\n" + std::string(100u << 20, 'z') + "\r\n");
#ifndef WORTREG_SANITIZED  // Its quarantine and shadow memory count as well.
  // Held at most four times over, however the word travels: read across
  // buffers, met, stemmed, indexed, sorted and written.
  if (!OnWindows()) {
    EXPECT_LT(outcome.peak_rss_kb, 4 * 100 * 1024 + 16 * 1024);
  }
#endif
}

// A file large enough for the loop that cuts it in two gives the index of
// one stream: words met first in the second half, a case twin whose first
// comes in the first half (nax -> nas after naz -> naS), and an end mark in
// the first half that leaves the second out.
TEST_F(LimitsTest, ALargeFileCutInTwoGivesTheIndexOfOneStream) {
  SetRules({{"end.txt", "x\r\nz\r\n"}, {"replace.txt", "s\r\nS\r\n"}, {"prereq0.txt", "?\r\n"},
            {"prereq1.txt", "?\r\n"}});
  std::string half;
  for (int i = 0; half.size() < (40u << 20); ++i) half += "the " + std::to_string(i % 977) + "cat's naz, ";
  struct Case {
    std::string middle;
    std::string index;
  } cases[] = {
      {" first ", "cat's\r\nfirst\r\nlate\r\nnaS\r\nsecond\r\ntail\r\nthe\r\n"},
      {" first \x1A ", "cat's\r\nfirst\r\nnaS\r\nthe\r\n"},
  };
  for (const Case& c : cases) {
    Write("in.txt", half + c.middle + half + " second nax Late tail");
    Outcome outcome = Run({"in.txt", "out.ndx"}, {.timeout_seconds = 120});
    ASSERT_EQ(outcome.exit_code, 0) << outcome.out;
    EXPECT_EQ(Read("out.ndx"), c.index);
  }
}

TEST_F(LimitsTest, OnlySeparatorsAndEveryByteValue) {
  std::string separators;
  for (int i = 0; i < 100000; ++i) separators += "0-9 .,;\t\r\n\x80\xFF\"";
  EXPECT_EQ(IndexOf(separators), "");

  std::string every;
  for (int b = 0; b < 256; ++b) {
    if (b != 0x1A) every += static_cast<char>(b);
  }
  EXPECT_EQ(IndexOf(every + every), "abcdefghijklmnopqrstuvwxyz\r\n");
}

TEST_F(LimitsTest, TwoRunsWritingOneIndexLeaveOneCompleteIndex) {
  std::string first, second;
  for (int i = 0; i < 20000; ++i) {
    first += "alpha" + std::string(1 + i % 7, 'a' + static_cast<char>(i % 26)) + " ";
    second += "beta" + std::string(1 + i % 5, 'b' + static_cast<char>(i % 20)) + " ";
  }
  Write("first.txt", first);
  Write("second.txt", second);
  Run({"first.txt", "first.ndx"});
  Run({"second.txt", "second.ndx"});
  const std::string one = Read("first.ndx"), two = Read("second.ndx");
  for (int round = 0; round < 10; ++round) {
    std::thread other([this] { Run({"second.txt", "shared.ndx"}); });
    Run({"first.txt", "shared.ndx"});
    other.join();
    std::string result = Read("shared.ndx");
    EXPECT_TRUE(result == one || result == two) << "round " << round;
  }
  EXPECT_EQ(dir().List(), (std::vector<std::string>{"first.ndx", "first.txt", "rules",
                                                    "second.ndx", "second.txt", "shared.ndx"}));
}

TEST_F(LimitsTest, AFullDiskKeepsTheOldIndex) {
  SKIP_ON_WINDOWS();
  mkdir(Path("disk").c_str(), 0755);
  if (mount("tmpfs", Path("disk").c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and mount rights)";
  }
  Write("in.txt", DistinctWords(60000));
  WriteFile(Path("disk/index.ndx"), std::string(100000, 'o'));
  Outcome outcome = Run({"in.txt", "disk/index.ndx"});
  std::string kept = ReadFile(Path("disk/index.ndx"));
  struct stat st;
  bool only_index = stat(Path("disk/index.ndx").c_str(), &st) == 0;
  size_t entries = 0;
  if (DIR* d = opendir(Path("disk").c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      entries += name != "." && name != "..";
    }
    closedir(d);
  }
  umount(Path("disk").c_str());
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(MaskPosition(outcome.out), AfterStartupReport("EWriteError", "Stream-Write-Fehler"));
  EXPECT_EQ(kept, std::string(100000, 'o'));
  EXPECT_TRUE(only_index);
  EXPECT_EQ(entries, 1u) << "no temporary file is left on the full disk";
}

// A hard-linked index is written where it stands; on a disk without room
// for what it grows by, it stays whole, on both platforms (the Windows
// program under Wine sees the small disk through its drive Z:, and there
// a file it extends takes no room until written).
TEST_F(LimitsTest, AFullDiskKeepsAHardLinkedIndexWhole) {
  mkdir(Path("disk").c_str(), 0755);
  if (mount("tmpfs", Path("disk").c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and mount rights)";
  }
  Write("in.txt", DistinctWords(20000));
  const std::string old_index(4200, 'o');
  WriteFile(Path("disk/index.ndx"), old_index);
  bool linked = link(Path("disk/index.ndx").c_str(), Path("disk/other.ndx").c_str()) == 0;
  Outcome outcome = Run({"in.txt", "disk/index.ndx"});
  std::string kept = ReadFile(Path("disk/other.ndx"));
  std::vector<std::string> entries = ListDirectory(Path("disk"));
  umount(Path("disk").c_str());
  ASSERT_TRUE(linked);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(MaskPosition(outcome.out), AfterStartupReport("EWriteError", "Stream-Write-Fehler"));
  EXPECT_TRUE(kept == old_index) << kept.size() << " bytes, not the old index";
  EXPECT_EQ(entries, (std::vector<std::string>{"index.ndx", "other.ndx"}));
}

}  // namespace
}  // namespace wortreg::testing
