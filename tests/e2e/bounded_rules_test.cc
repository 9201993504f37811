// Rule sets built to make the program and the workbench take long or much
// memory: each command must end within the run's timeout and the memory it
// states, with its verdict, however the rules count, grow or look far.
#include <random>
#include <string>
#include <vector>

#include "e2e/workbench_fixture.h"

namespace wortreg::testing {
namespace {

using RuleList = std::vector<std::vector<std::string>>;

// A binary counter in the word's last `bits` bytes (b one, a nought) that
// overflows to all noughts: "x" + bits × "a" comes back after 2^bits passes.
// `far_look` puts first a rule whose pattern wants a "Q" 61 bytes in front
// of the end, which no word holds: it looks past every shorter word.
RuleList Counter(int bits, bool far_look) {
  RuleList rules;
  if (far_look) rules.push_back({"", "", std::string(60, '?') + "Q"});
  for (int k = 0; k < bits; ++k) rules.push_back({"a" + std::string(k, 'b'), "b" + std::string(k, 'a'), "?"});
  rules.push_back({std::string(bits, 'b'), std::string(bits, 'a'), "?"});
  return rules;
}

// A counter of `bits` digits copied above itself, the copy counted up by
// one, until the copy overflows: "x" + bits × "a" + "go" grows to every
// count from 0 to 2^bits - 1, one after the other, and a "z". The copy
// moves a marker up one digit at a time, and each pass looks `bits` bytes
// back for the digit to copy: the word grows a byte at almost every pass.
RuleList CopiedCounter(int bits) {
  auto marker = [](int k) { return std::string(1, static_cast<char>(0x80 + k)); };
  const std::string count = "\xc0";  // Copied: count up.
  RuleList rules = {{"go", marker(0), "?"}};
  for (int k = 0; k < bits; ++k) {
    for (char digit : {'a', 'b'}) {
      rules.push_back({marker(k), std::string(1, digit) + marker(k + 1), std::string(bits - 1, '?') + digit});
    }
  }
  rules.push_back({marker(bits), count, "?"});
  for (int k = 0; k < bits; ++k) {
    rules.push_back({"a" + std::string(k, 'b') + count, "b" + std::string(k, 'a') + marker(0), "?"});
  }
  rules.push_back({std::string(bits, 'b') + count, "z", "?"});
  return rules;
}

// The stem CopiedCounter(bits) makes of "x" + bits × "a" + "go".
std::string CopiedCounterStem(int bits) {
  std::string stem = "x";
  for (uint32_t n = 0; n < (uint32_t{1} << bits); ++n) {
    for (int digit = bits - 1; digit >= 0; --digit) stem += (n >> digit & 1) != 0 ? 'b' : 'a';
  }
  return stem + "z";
}

class BoundedRulesTest : public WorkbenchTest {
 protected:
  // What a command may hold: check's bound and what the program needs
  // besides it. Under a sanitizer, its own memory comes on top.
  void ExpectWithinMemory(const Outcome& outcome, const std::string& what) {
    constexpr long kMemoryKb = (1024 + 128) * 1024;
    if (!Sanitized() && !OnWindows()) {
      EXPECT_LT(outcome.peak_rss_kb, kMemoryKb) << what;
    }
  }
};

// A counting cycle of 2^40 passes, beside a rule that looks 61 bytes far
// and never applies: the program names the word, check finds one.
TEST_F(BoundedRulesTest, ALongCountingCycleIsFoundBesideAFarLook) {
  for (bool far_look : {false, true}) {
    std::string what = far_look ? "beside the far look" : "alone";
    SetRuleSet(Counter(40, far_look), "");
    Write("in.txt", "x" + std::string(40, 'a'));
    Outcome run = Run({"in.txt", "out.ndx"}, {.timeout_seconds = 60});
    EXPECT_EQ(run.exit_code, 1) << what;
    EXPECT_EQ(MaskPosition(run.out),
              AfterStartupReport("Exception", "Endlose Suffixersetzung bei Wort x" + std::string(40, 'a')))
        << what;
    ExpectWithinMemory(run, what);
    Outcome check = Rules({"check"}, 60);
    EXPECT_EQ(check.exit_code, 2) << what << "\n" << check.out;
    EXPECT_TRUE(Lines(check.out).at(1).starts_with("Endlose Suffixersetzung bei Wort ")) << check.out;
    ExpectWithinMemory(check, what);
  }
}

// A word that grows a byte at every pass, to 100 KB: its run holds a
// summary open for each byte, and what they come to is the rest of the
// word for each; kept apart, they took gigabytes.
TEST_F(BoundedRulesTest, AWordGrownFarStaysWithinMemory) {
  SetRuleSet(CopiedCounter(13), "");
  Write("in.txt", "x" + std::string(13, 'a') + "go");
  Outcome run = Run({"in.txt", "out.ndx"}, {.timeout_seconds = 60});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(Read("out.ndx"), CopiedCounterStem(13) + "\r\n");
  ExpectWithinMemory(run, "the program");
}

// Short of memory, every command says so and exits as on its other
// failures: never an abort. The limits step through where loading the
// set, the collator and the command's own work run out.
TEST_F(BoundedRulesTest, EveryCommandReportsExhaustedMemory) {
  SKIP_ON_WINDOWS();
  if (Emulated()) GTEST_SKIP() << "the emulator itself needs more address space than the limit";
#ifdef WORTREG_SANITIZED
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  RuleList towers = TowersOfHanoi(12);
  towers.pop_back();  // So that every word's stripping ends.
  SetRuleSet(towers, "the\r\n");
  // Enough distinct words that each command's own work needs some MB.
  std::string text, groups;
  std::vector<std::string> trace = {"trace", "xgo", "the"};
  for (int n = 0; n < 200000; ++n) {
    std::string word = "w";
    for (int rest = n; rest > 0; rest /= 26) word += static_cast<char>('a' + rest % 26);
    text += word + " ";
    groups += word + (n % 4 == 3 ? "\r\n" : " ");
    if (n % 10000 == 0) trace.emplace_back();
    trace.back() += word + " ";
  }
  Write("text.txt", text + "the towers go xgo");
  Write("groups.txt", groups);
  const std::vector<std::vector<std::string>> commands = {
      {"check"}, trace, {"stats", "text.txt"}, {"score", "groups.txt"}};
  for (const std::vector<std::string>& command : commands) {
    int reported = 0;
    for (size_t kb = 36000; kb <= 64000; kb += 1000) {
      Invocation invocation;
      invocation.workbench = true;
      invocation.address_space_limit = kb * 1024;
      Outcome outcome = Run(command, invocation);
      std::string what = command[0] + " under " + std::to_string(kb) + " KiB";
      ASSERT_GE(outcome.exit_code, 0) << what << "\n" << outcome.out;
      if (outcome.exit_code == 1 && outcome.out.ends_with("Zu wenig Arbeitsspeicher\n")) ++reported;
    }
    EXPECT_GT(reported, 0) << command[0] << ": no limit tried was short enough";
  }
}

}  // namespace
}  // namespace wortreg::testing

namespace wortreg::testing {
namespace {

// The towers of Hanoi of 40 discs, without the rule that starts them
// again: "xgo" ends as "xB" after 2^42 - 2 passes, which the program and
// check take in moments. trace shows the first passes and then each
// stretch a summary makes as one line; stats counts the rules' uses
// through the summaries. Neither holds the passes.
TEST_F(BoundedRulesTest, TraceAndStatsRunAsTheProgramRuns) {
  RuleList towers = TowersOfHanoi(40);
  towers.pop_back();
  SetRuleSet(towers, "");
  Write("text.txt", "xgo go");
  Invocation invocation;
  invocation.workbench = true;
  invocation.timeout_seconds = 60;
  if (!OnWindows() && !Emulated()) invocation.address_space_limit = size_t{1} << 30;
#ifdef WORTREG_SANITIZED
  invocation.address_space_limit = 0;
#endif
  Outcome trace = Run({"trace", "xgo"}, invocation);
  ASSERT_EQ(trace.exit_code, 0) << trace.out.substr(0, 2000);
  std::vector<std::string> lines = Lines(trace.out);
  EXPECT_LT(lines.size(), 2000u);
  EXPECT_EQ(lines.at(0), "xgo");
  EXPECT_EQ(lines.at(1), "  1. Regel 0, Endung \"go\", Muster \"?\": \"xB\xA8" "0\"");
  EXPECT_EQ(lines.back(), "  Stamm: \"xB\"");
  const std::string last = lines.at(lines.size() - 2);
  EXPECT_TRUE(last.ends_with("\x96" "4398046511102. in einem Zug (2199023255551 Durchg\xE4nge): \"xB\"")) << last;
  ExpectWithinMemory(trace, "trace");

  Outcome stats = Run({"stats", "text.txt"}, invocation);
  ASSERT_EQ(stats.exit_code, 0) << stats.out;
  lines = Lines(stats.out);
  EXPECT_EQ(lines.at(0), "2 W\xF6rter, 2 verschiedene; davon 0 Stoppw\xF6rter, 1 ohne Regel");
  // The uses of all rules are the passes.
  uint64_t passes = 0;
  for (size_t i = 2; i < lines.size(); ++i) passes += std::stoull(lines[i].substr(23, 13));
  EXPECT_EQ(passes, 4398046511102u);
  EXPECT_TRUE(lines.at(2).starts_with("0      \"go\"            1            xgo")) << lines.at(2);
  ExpectWithinMemory(stats, "stats");
}

// A word of constant length whose passes come back only after 256 of
// them, and one that grows for ever: after the first 50 passes, trace says
// which it is.
TEST_F(BoundedRulesTest, TraceSaysHowAnEndlessStrippingGoesOn) {
  SetRuleSet(Counter(8, false), "");
  Outcome cycles = Rules({"trace", "x" + std::string(8, 'a')});
  EXPECT_EQ(cycles.exit_code, 2);
  std::vector<std::string> lines = Lines(cycles.out);
  ASSERT_EQ(lines.size(), 53u) << cycles.out;
  EXPECT_EQ(lines.at(51), "  ... (das Wort kehrt erst nach mehr Durchg\xE4ngen zu einer fr\xFC" "heren Form zur\xFC" "ck; weitere nicht gezeigt)");
  SetRuleSet({{"a", "ab", "?"}, {"b", "ba", "?"}}, "");
  Outcome grows = Rules({"trace", "xa"});
  EXPECT_EQ(grows.exit_code, 2);
  lines = Lines(grows.out);
  ASSERT_EQ(lines.size(), 53u) << grows.out;
  EXPECT_EQ(lines.at(51), "  ... (das Wort w\xE4" "chst weiter; weitere Durchg\xE4nge nicht gezeigt)");
}

}  // namespace
}  // namespace wortreg::testing

namespace wortreg::testing {
namespace {

// A gold standard with one very long word: the truncation line has a point
// for each of its lengths, made in one pass over the sorted words, not one
// measuring of all words per length.
TEST_F(BoundedRulesTest, ScoreDoesNotGrowWithTheLongestWord) {
  const std::string groups = ReadFile(kSource + "/tables/english.groups");
  for (size_t longest : {3000, 5000}) {
    Write("groups.txt", groups + std::string(longest, 'q') + "\n");
    Outcome score = Rules({"-r", kSource + "/rules", "score", "groups.txt"}, 60);
    ASSERT_EQ(score.exit_code, 0) << score.out;
    std::vector<std::string> lines = Lines(score.out);
    EXPECT_EQ(lines.at(5), "ERRT  0.5185  gegen das Abschneiden nach 1 bis " + std::to_string(longest) + " Bytes");
  }
}

}  // namespace
}  // namespace wortreg::testing

namespace wortreg::testing {
namespace {

std::string RandomAb(std::mt19937& random, size_t length) {
  std::string bytes(length, 'a');
  for (char& c : bytes) c = "ab"[random() % 2];
  return bytes;
}

// Sets that took check past its bound or left it undecided: each is
// decided, within the bound.
TEST_F(BoundedRulesTest, CheckDecidesWithinItsBound) {
  std::mt19937 random(41);
  const std::string a2000 = RandomAb(random, 2000), b2000 = RandomAb(random, 2000);
  const std::string a5000 = RandomAb(random, 5000), b5000 = RandomAb(random, 5000);
  std::string short_e_words;  // Every word of up to three letters ending in e.
  for (char x = 'a'; x <= 'z'; ++x) {
    for (char y = 'a'; y <= 'z'; ++y) short_e_words += std::string{x, y, 'e'} + "\r\n";
    short_e_words += std::string{x, 'e'} + "\r\n";
  }
  short_e_words += "e\r\n";
  struct Case {
    const char* what;
    RuleList rules;
    std::string stop_words;
    int exit_code;
    std::string verdict;  // The start of check's second line.
  } cases[] = {
      {"endings of 2,000 bytes, no rule lengthening the word",
       {{"z", "", "?"}, {a2000, b2000, "x"}, {"a", "", std::string(2000, '?')}}, "", 0,
       "Endlosigkeit: ausgeschlossen"},
      {"endings of 5,000 bytes that undo each other",
       {{"z", "", "?"}, {a5000, b5000, "x"}, {b5000, a5000, "x"}, {"a", "", std::string(5000, '?')}}, "", 2,
       "Endlose Suffixersetzung bei Wort ax"},
      {"every word ending in e endless, the short ones stop words", {{"", "", "e"}}, short_e_words, 2,
       "Endlose Suffixersetzung bei Wort aaae"},
      {"a counter copied above itself until it overflows", CopiedCounter(12), "", 0,
       "Endlosigkeit: ausgeschlossen"},
  };
  for (const Case& c : cases) {
    SetRuleSet(c.rules, c.stop_words);
    Outcome check = Rules({"check"}, 60);
    EXPECT_EQ(check.exit_code, c.exit_code) << c.what << "\n" << check.out.substr(0, 1000);
    EXPECT_TRUE(Lines(check.out).at(1).starts_with(c.verdict)) << c.what << "\n" << check.out.substr(0, 1000);
    ExpectWithinMemory(check, c.what);
  }
}

}  // namespace
}  // namespace wortreg::testing

namespace wortreg::testing {
namespace {

// Where the process's memory ends before check's own bound, check says
// that, not the bound.
TEST_F(BoundedRulesTest, CheckNamesTheLimitItMet) {
  SKIP_ON_WINDOWS();
  if (Emulated()) GTEST_SKIP() << "the emulator itself needs more address space than the limit";
#ifdef WORTREG_SANITIZED
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  std::mt19937 random(41);
  const std::string a = RandomAb(random, 5000), b = RandomAb(random, 5000);
  SetRuleSet({{"z", "", "?"}, {a, b, "x"}, {b, a, "x"}, {"a", "", std::string(5000, '?')}}, "");
  Invocation invocation;
  invocation.workbench = true;
  invocation.address_space_limit = size_t{300} << 20;
  Outcome check = Run({"check"}, invocation);
  EXPECT_EQ(check.exit_code, 3) << check.out;
  EXPECT_TRUE(Lines(check.out).at(1).starts_with(
      "Endlosigkeit: nicht entschieden \x96 der Arbeitsspeicher des Prozesses ging zu Ende ("))
      << check.out;
}

}  // namespace
}  // namespace wortreg::testing
