// wortreg-rules, end to end: the table and back, trace, check, stats.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <sstream>
#include <filesystem>
#include <thread>

#include "e2e/workbench_fixture.h"
#include "e2e/pause_points.h"

namespace wortreg::testing {
namespace {

// The repository's table of the English set, and the table the workbench
// writes of the shipped files, both build those files, byte for byte; what
// the directory held besides the rule set stays, stale prereq files go,
// and nothing is left beside it.
TEST_F(WorkbenchTest, TheTableBuildsTheRuleFilesItWasMadeFrom) {
  Outcome table = Rules({"-r", kSource + "/rules", "table"});
  ASSERT_EQ(table.exit_code, 0) << table.out;
  Write("written.table", table.out);
  Write("english.table", ReadFile(kSource + "/tables/english.table"));
  for (const char* source : {"english.table", "written.table"}) {
    SetRules({{"prereq200.txt", "?\r\n"}, {"notes.txt", "mine"}});
    Outcome build = Rules({"build", source});
    ASSERT_EQ(build.exit_code, 0) << build.out;
    EXPECT_EQ(build.out, "108 Regeln und 168 Stoppw\xF6rter nach rules geschrieben\n");
    std::vector<std::string> shipped = ListDirectory(kSource + "/rules");
    shipped.push_back("notes.txt");
    std::sort(shipped.begin(), shipped.end());
    EXPECT_EQ(dir().List(), (std::vector<std::string>{"english.table", "rules", "written.table"}));
    EXPECT_EQ(ListDirectory(Path("rules")), shipped) << source;
    for (const std::string& file : ListDirectory(kSource + "/rules")) {
      EXPECT_EQ(Read("rules/" + file), ReadFile(kSource + "/rules/" + file)) << source << " " << file;
    }
    EXPECT_EQ(Read("rules/notes.txt"), "mine");
  }
}

TEST_F(WorkbenchTest, AFaultyTableChangesNothing) {
  SetRuleSet({{"s", "", "?"}}, "the\r\n");
  Write("bad.table", "0\ts\t-\t?\n1\tly\n");
  Outcome build = Rules({"build", "bad.table"});
  EXPECT_EQ(build.exit_code, 1);
  EXPECT_EQ(build.out,
            "Tabelle bad.table, Zeile 2: eine Regel braucht Nummer, Endung, Ersetzung und mindestens "
            "ein Muster\n");
  EXPECT_EQ(Read("rules/end.txt"), "s\r\n");
  EXPECT_EQ(dir().List(), (std::vector<std::string>{"bad.table", "rules"}));
  Outcome missing = Rules({"build", "none.table"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, "Datei none.table kann nicht ge\xF6" "ffnet werden\n");
}

// A program that is reading the rule set holds it; the new set takes its
// place only after that, so the reader sees the old set whole.
TEST_F(WorkbenchTest, BuildWaitsForAReaderOfTheOldSet) {
  SKIP_ON_WINDOWS();
  SetRuleSet({{"s", "", "?"}}, "");
  Write("new.table", "0\tly\t-\t?\n");
  int held = open(Path("rules").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_SH), 0);
  // The build stops where it finds the set held, until let go.
  PausePoints pauses(Path(".pauses"));
  pauses.Arm("rules-lock-busy");
  Invocation invocation;
  invocation.binary = FaultyRulesProgramPath();
  invocation.env = {pauses.Environment()};
  Outcome build;
  std::thread builder([&] { build = Run({"build", "new.table"}, invocation); });
  EXPECT_TRUE(pauses.WaitAt("rules-lock-busy"));
  EXPECT_EQ(Read("rules/end.txt"), "s\r\n");
  close(held);
  pauses.Release("rules-lock-busy");
  builder.join();
  EXPECT_EQ(build.exit_code, 0) << build.out;
  EXPECT_EQ(Read("rules/end.txt"), "ly\r\n");
  EXPECT_EQ(dir().List(), (std::vector<std::string>{".pauses", "new.table", "rules"}));
}

// A table of `fillers` rules that never apply behind the rule `first`
// (ending, replacement), and the given stop words.
std::string BigTable(const std::string& first_end, const std::string& first_replace,
                     const std::string& filler, int fillers, const std::string& stop_word) {
  std::string table = "0\t" + first_end + "\t" + (first_replace.empty() ? "-" : first_replace) +
                      "\t?\n";
  for (int i = 1; i <= fillers; ++i) {
    table += std::to_string(i) + "\t" + filler + std::to_string(i) + "\t-\t?\n";
  }
  return table + "[Stoppw\xC3\xB6rter]\n" + stop_word + "\n";
}

// Two builds of different sets at once, again and again, while the program
// reads the set in a loop: every run sees one whole set, never a mix, and
// nothing is left beside the directory.
TEST_F(WorkbenchTest, ConcurrentBuildsLetEveryReaderSeeOneWholeSet) {
  SKIP_ON_WINDOWS();
  Write("a.table", BigTable("s", "", "zzq", 1000, "the"));
  Write("b.table", BigTable("ed", "", "zzr", 1000, "and"));
  Write("in.txt", "the and walks walked\n");
  ASSERT_EQ(Rules({"build", "a.table"}).exit_code, 0);
  const std::string index_a = "and\r\nwalk\r\nwalked\r\n", index_b = "the\r\nwalk\r\nwalks\r\n";
  std::atomic<bool> building = true;
  std::vector<std::string> seen;
  std::thread reader([&] {
    while (building) {
      Outcome run = Run({"in.txt", "out.ndx"});
      std::string index = run.exit_code == 0 ? Read("out.ndx") : run.out;
      if (index != index_a && index != index_b) seen.push_back(index);
    }
  });
  std::vector<Outcome> failed;
  std::mutex failed_lock;
  auto builder = [&](const char* table) {
    for (int round = 0; round < 6; ++round) {
      Outcome build = Rules({"build", table});
      std::lock_guard<std::mutex> locked(failed_lock);
      if (build.exit_code != 0) failed.push_back(build);
    }
  };
  std::thread first(builder, "a.table"), second(builder, "b.table");
  first.join();
  second.join();
  building = false;
  reader.join();
  EXPECT_EQ(seen, std::vector<std::string>{});
  EXPECT_TRUE(failed.empty()) << failed.front().out;
  EXPECT_EQ(dir().List(),
            (std::vector<std::string>{"a.table", "b.table", "in.txt", "out.ndx", "rules"}));
}

// What a killed build left beside the directory is found by the next one:
// the old directory of a build killed after its exchange still holds the
// directories it carried over, which go back; its new directory, killed
// before, goes. One that a live build holds stays.
TEST_F(WorkbenchTest, TheNextBuildRecoversWhatAKilledBuildLeft) {
  SKIP_ON_WINDOWS();
  SetRuleSet({{"s", "", "?"}}, "");
  Write("new.table", "0\tly\t-\t?\n");
  mkdir(Path(".rules.neu-0123456789ab").c_str(), 0755);
  mkdir(Path(".rules.neu-0123456789ab/notes").c_str(), 0755);
  Write(".rules.neu-0123456789ab/notes/mine.txt", "mine");
  Write(".rules.neu-0123456789ab/end.txt", "s\r\n");
  mkdir(Path(".rules.neu-fedcba987654").c_str(), 0755);
  Write(".rules.neu-fedcba987654/end.txt", "x\r\n");
  mkdir(Path(".rules.neu-00000000beef").c_str(), 0755);
  int held = open(Path(".rules.neu-00000000beef").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  Outcome build = Rules({"build", "new.table"});
  close(held);
  EXPECT_EQ(build.exit_code, 0) << build.out;
  EXPECT_EQ(Read("rules/end.txt"), "ly\r\n");
  EXPECT_EQ(Read("rules/notes/mine.txt"), "mine");
  EXPECT_EQ(dir().List(), (std::vector<std::string>{".rules.neu-00000000beef", "new.table", "rules"}));
}

// Only names of exactly the shape a build gives are taken for its
// leftovers: a directory of the user's that merely starts alike, or has the
// shape of an earlier naming, keeps every entry, and nothing of it moves.
TEST_F(WorkbenchTest, ABuildLeavesTheUsersDirectoriesAlone) {
  SKIP_ON_WINDOWS();
  SetRuleSet({{"s", "", "?"}}, "");
  Write("new.table", "0\tly\t-\t?\n");
  const std::vector<std::string> users = {".rules.neu-mine", ".rules.neu-2024-backup",
                                          ".rules.neu-Ab3xYz", ".rules.neu-0123456789AB",
                                          ".rules.neu-0123456789abc", ".rules.neu-0123456789ab.old"};
  for (const std::string& name : users) {
    mkdir(Path(name).c_str(), 0755);
    mkdir(Path(name + "/sub").c_str(), 0755);
    Write(name + "/end.txt", "mine\r\n");
    Write(name + "/sub/notes.txt", "notes");
  }
  Outcome build = Rules({"build", "new.table"});
  EXPECT_EQ(build.exit_code, 0) << build.out;
  EXPECT_EQ(Read("rules/end.txt"), "ly\r\n");
  EXPECT_FALSE(std::filesystem::exists(Path("rules/sub")));
  for (const std::string& name : users) {
    EXPECT_EQ(Read(name + "/end.txt"), "mine\r\n") << name;
    EXPECT_EQ(Read(name + "/sub/notes.txt"), "notes") << name;
  }
}

// Killed at each call that changes the directories (strace's fault
// injection): afterwards, and after one more build, the directory holds
// a whole set and every entry it had. A catchable signal in the exchange
// waits until it is done.
TEST_F(WorkbenchTest, AKilledBuildLosesNoEntryOfTheDirectory) {
  SKIP_ON_WINDOWS();
  SKIP_UNLESS_STRACE_SEES_THE_PROGRAM();
  Write("new.table", "0\tly\t-\t?\n");
  auto reset = [&] {
    std::filesystem::remove_all(Path("rules"));
    for (const std::string& name : dir().List()) {
      if (name.starts_with(".rules")) std::filesystem::remove_all(Path(name));
    }
    mkdir(Path("rules").c_str(), 0755);
    SetRuleSet({{"s", "", "?"}}, "");
    mkdir(Path("rules/notes").c_str(), 0755);
    Write("rules/notes/mine.txt", "mine");
  };
  auto build_traced = [&](const std::string& inject) {
    Invocation invocation;
    invocation.binary = kStrace;
    return Run({"-f", "-qq", "-o", "/dev/null", "-e", "inject=" + inject, RulesProgramPath(),
                "build", "new.table"},
               invocation);
  };
  int kills = 0;
  for (const char* call : {"mkdir", "link", "renameat2", "rename", "unlink", "rmdir"}) {
    for (int k = 1; k <= 8; ++k, ++kills) {
      reset();
      build_traced(std::string(call) + ":signal=KILL:when=" + std::to_string(k));
      std::string end = Read("rules/end.txt");
      EXPECT_TRUE(end == "s\r\n" || end == "ly\r\n") << call << " " << k << ": " << end;
      Outcome again = Rules({"build", "new.table"});
      EXPECT_EQ(again.exit_code, 0) << call << " " << k << ": " << again.out;
      EXPECT_EQ(Read("rules/notes/mine.txt"), "mine") << call << " " << k;
      EXPECT_EQ(dir().List(), (std::vector<std::string>{"new.table", "rules"})) << call << " " << k;
    }
  }
  for (const char* signal : {"INT", "TERM"}) {
    reset();
    build_traced(std::string("renameat2:signal=") + signal);
    EXPECT_EQ(Read("rules/end.txt"), "ly\r\n") << signal;
    EXPECT_EQ(Read("rules/notes/mine.txt"), "mine") << signal;
    EXPECT_EQ(dir().List(), (std::vector<std::string>{"new.table", "rules"})) << signal;
  }
}

// The program and trace agree on strippings that end only after growing
// far, and on those whose cycle is too long to run through: rules that
// count in the word's last bytes as the towers of Hanoi are moved (2^66
// passes before a form comes back).
TEST_F(WorkbenchTest, TheProgramAndTraceAgreeOnLongStrippings) {
  // Rule i: "z" and its code, to 1,000 "y", "z" and the next code.
  auto code = [](int i) { return std::string{static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26)}; };
  std::vector<std::vector<std::string>> growing;
  for (int i = 0; i < 70; ++i) {
    growing.push_back({"z" + code(i), std::string(1000, 'y') + "z" + code(i + 1), "?"});
  }
  SetRuleSet(growing, "");
  Write("in.txt", "xzaa");
  Outcome run = Run({"in.txt", "out.ndx"});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  const std::string stem = "x" + std::string(70000, 'y') + "z" + code(70);
  EXPECT_TRUE(Read("out.ndx") == stem + "\r\n");
  Outcome trace = Rules({"trace", "xzaa"});
  EXPECT_EQ(trace.exit_code, 0);
  EXPECT_TRUE(trace.out.ends_with("  Stamm: \"" + stem + "\"\n"));

  std::vector<std::vector<std::string>> towers = TowersOfHanoi(64);
  FreshDirectory();
  SetRuleSet(towers, "");
  Write("in.txt", "xgo");
  run = Run({"in.txt", "out.ndx"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(MaskPosition(run.out),
            AfterStartupReport("Exception", "Endlose Suffixersetzung bei Wort xgo"));
  trace = Rules({"trace", "xgo"});
  EXPECT_EQ(trace.exit_code, 2);
  EXPECT_TRUE(trace.out.ends_with("Endlose Suffixersetzung bei Wort xgo\n"));

  // The same beside a rule that could look 100 bytes far.
  towers.push_back({"qqq", "", std::string(100, '?')});
  FreshDirectory();
  SetRuleSet(towers, "");
  Write("in.txt", "xgo");
  run = Run({"in.txt", "out.ndx"});
  EXPECT_EQ(MaskPosition(run.out),
            AfterStartupReport("Exception", "Endlose Suffixersetzung bei Wort xgo"));
}

TEST_F(WorkbenchTest, TraceShowsEveryPass) {
  SetRuleSet({{"ly", "", "?"}, {"ful", "", "x", "e"}, {"e", "e", "r"}}, "The\r\n");
  Outcome trace = Rules({"trace", "The hopefully,", "more"});
  EXPECT_EQ(trace.exit_code, 2);
  EXPECT_EQ(trace.out,
            "the: Stoppwort, kommt nicht ins Register\n"
            "hopefully\n"
            "  1. Regel 0, Endung \"ly\", Muster \"?\": \"hopeful\"\n"
            "  2. Regel 1, Endung \"ful\", Muster \"e\": \"hope\"\n"
            "  Stamm: \"hope\"\n"
            "more\n"
            "  1. Regel 2, Endung \"e\", Muster \"r\": \"more\"\n"
            "  (wie vor Durchgang 1: von hier an wiederholen sich die Durchg\xE4nge)\n"
            "Endlose Suffixersetzung bei Wort more\n");
}

TEST_F(WorkbenchTest, StatsCountsTheRulesOverTheDistinctWords) {
  SetRuleSet({{"ly", "", "?"}, {"ful", "", "?"}, {"ness", "", "?"}}, "the\r\n");
  Write("text.txt", "The hopefully hopefully usefully, sadly the end");
  Outcome stats = Rules({"stats", "text.txt"});
  EXPECT_EQ(stats.exit_code, 0) << stats.out;
  EXPECT_EQ(stats.out,
            "7 W\xF6rter, 5 verschiedene; davon 1 Stoppw\xF6rter, 1 ohne Regel\n"
            "Regel  Endung          Anwendungen  erstes Wort\n"
            "0      \"ly\"            3            hopefully\n"
            "1      \"ful\"           2            hopefully\n"
            "2      \"ness\"          0            -\n");
}

TEST_F(WorkbenchTest, CheckProvesTheShippedSetEndlessFree) {
  std::filesystem::remove_all(Path("rules"));
  std::filesystem::copy(kSource + "/rules", Path("rules"));
  Outcome check = Rules({"check"}, 300);
  EXPECT_EQ(check.exit_code, 0) << check.out;
  std::vector<std::string> lines = Lines(check.out);
  ASSERT_EQ(lines.size(), 3u) << check.out;
  EXPECT_TRUE(lines[0].starts_with("Regelsatz rules: 108 Regeln, 168 Stoppw\xF6rter; gepr\xFC" "ft in "));
  // No rule lengthens a word, and no chain of those that keep its length
  // comes back to one: proved by the rules; the search goes on until it
  // has met every rule, for the parts that do nothing.
  EXPECT_EQ(lines[1],
            "Endlosigkeit: ausgeschlossen \x96 keine Regel macht das Wort l\xE4nger, und keine Folge von Regeln, "
            "die seine L\xE4nge halten, kehrt zu einer ihrer Regeln zur\xFC" "ck");
  EXPECT_EQ(lines[2], "Tote Teile: keine");
}

// check and the program agree where stop words cut a cycle for its short
// words only, and on a cycle too long to run through; where every rule
// shortens the word, check proves it.
TEST_F(WorkbenchTest, CheckAndTheProgramAgreeOnStopWordsAndLongCycles) {
  SetRuleSet({{"b", "", "??"}, {"b", "b", "a"}}, "ab\r\n");
  Outcome check = Rules({"check"});
  EXPECT_EQ(check.exit_code, 2) << check.out;
  EXPECT_EQ(Lines(check.out).at(1), "Endlose Suffixersetzung bei Wort abb");
  EXPECT_EQ(Lines(check.out).back(), "Tote Teile: keine");  // abb takes rule 1.
  Write("in.txt", "ab abb");
  Outcome run = Run({"in.txt", "out.ndx"});
  EXPECT_EQ(MaskPosition(run.out),
            AfterStartupReport("Exception", "Endlose Suffixersetzung bei Wort abb"));

  FreshDirectory();
  std::vector<std::vector<std::string>> towers = TowersOfHanoi(40);
  SetRuleSet(towers, "");
  check = Rules({"check"});
  EXPECT_EQ(check.exit_code, 2) << check.out;
  EXPECT_EQ(Lines(check.out).at(1), "Endlose Suffixersetzung bei Wort ago");

  FreshDirectory();
  SetRuleSet({{"z", "", "ab", "??ab", "????ab"}}, "");
  check = Rules({"check"});
  EXPECT_EQ(check.exit_code, 0) << check.out;
  EXPECT_TRUE(Lines(check.out).at(1).starts_with("Endlosigkeit: ausgeschlossen")) << check.out;

  // The stop word "a\xDF" equals "ass" only: "bass" and the others
  // still never end.
  FreshDirectory();
  SetRuleSet({{"s", "s", "sa"}}, "a\xDF\r\n");
  check = Rules({"check"});
  EXPECT_EQ(check.exit_code, 2) << check.out;
  EXPECT_TRUE(Lines(check.out).at(1).starts_with("Endlose Suffixersetzung bei Wort ")) << check.out;
  Write("in.txt", "ass bass");
  run = Run({"in.txt", "out.ndx"});
  EXPECT_EQ(MaskPosition(run.out),
            AfterStartupReport("Exception", "Endlose Suffixersetzung bei Wort bass"));
}

// check decides sets whose words grow far and end: one that grows 70,000
// bytes beside a pattern of 80,000 bytes, one whose words halve down
// letter by letter through some 2^25 passes; and where every rule
// shortens the word, it names no rule as unknown. Where memory runs out
// first, it says so and exits 3.
TEST_F(WorkbenchTest, CheckDecidesSetsThatGrowFarAndEnd) {
  auto code = [](int i) { return std::string{static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26)}; };
  std::vector<std::vector<std::string>> growing;
  for (int i = 0; i < 70; ++i) {
    growing.push_back({"z" + code(i), std::string(1000, 'y') + "z" + code(i + 1), "?"});
  }
  growing.push_back({"qqq", "", std::string(80000, '?')});
  SetRuleSet(growing, "");
  Outcome check = Rules({"check"}, 300);
  EXPECT_EQ(check.exit_code, 0) << check.out;
  EXPECT_TRUE(Lines(check.out).at(1).starts_with("Endlosigkeit: ausgeschlossen \x96 bei jedem Wort enden"))
      << check.out;

  std::vector<std::vector<std::string>> halving;
  for (char c = 'z'; c > 'a'; --c) halving.push_back({std::string(1, c), std::string(2, c - 1), "?"});
  halving.push_back({"a", "", "?"});
  FreshDirectory();
  SetRuleSet(halving, "");
  check = Rules({"check"}, 300);
  EXPECT_EQ(check.exit_code, 0) << check.out;
  EXPECT_TRUE(Lines(check.out).at(1).starts_with("Endlosigkeit: ausgeschlossen \x96 bei jedem Wort enden"))
      << check.out;
  Write("in.txt", "xy");
  Outcome run = Run({"in.txt", "out.ndx"});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(Read("out.ndx"), "x\r\n");

  std::vector<std::string> shortening = {"z", ""};
  for (int k = 0; k <= 28; k += 2) shortening.push_back(std::string(k, '?') + "ab");
  FreshDirectory();
  SetRuleSet({shortening}, "");
  check = Rules({"check"}, 300);
  EXPECT_EQ(check.exit_code, 0) << check.out;
  EXPECT_EQ(Lines(check.out).size(), 3u) << check.out;
  EXPECT_EQ(Lines(check.out).at(1), "Endlosigkeit: ausgeschlossen \x96 jede Regel macht das Wort k\xFCrzer");

  SKIP_ON_WINDOWS();
  if (Emulated()) GTEST_SKIP() << "the emulator itself needs more address space than the limit";
#ifdef WORTREG_SANITIZED
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  // The same patterns beside a rule that lengthens the word: millions of
  // word forms, more than 150 MB of address space hold. The limit met is
  // the process's, and check names it.
  FreshDirectory();
  SetRuleSet({shortening, {"q", "kk", "x"}}, "");
  Invocation small;
  small.workbench = true;
  small.timeout_seconds = 300;
  small.address_space_limit = 150u << 20;
  check = Run({"check"}, small);
  EXPECT_EQ(check.exit_code, 3) << check.out;
  EXPECT_TRUE(Lines(check.out).at(1).starts_with(
      "Endlosigkeit: nicht entschieden \x96 der Arbeitsspeicher des Prozesses ging zu Ende ("))
      << check.out;
}

// The word check names makes the program fail as said; a set with parts
// that do nothing, or none that loads, has its own exit code.
TEST_F(WorkbenchTest, CheckNamesAnEndlessWordThatTheProgramFailsOn) {
  SetRuleSet({{"ing", "#", "?"}, {"#", "#", "k"}, {"#", "", "?"}}, "");
  Outcome check = Rules({"check"});
  EXPECT_EQ(check.exit_code, 2) << check.out;
  std::vector<std::string> lines = Lines(check.out);
  ASSERT_GE(lines.size(), 2u);
  const std::string prefix = "Endlose Suffixersetzung bei Wort ";
  ASSERT_TRUE(lines[1].starts_with(prefix)) << check.out;
  std::string word = lines[1].substr(prefix.size());
  Write("in.txt", "Nothing wrong here, then " + word + ".");
  Outcome program = Run({"in.txt", "out.ndx"});
  EXPECT_EQ(program.exit_code, 1);
  EXPECT_EQ(MaskPosition(program.out), AfterStartupReport("Exception", prefix + word));

  SetRuleSet({{"s", "", "?"}, {"ss", "", "?"}}, "the\r\n");
  check = Rules({"check"});
  EXPECT_EQ(check.exit_code, 1) << check.out;
  EXPECT_EQ(Lines(check.out).back(),
            "Regel 1 (Endung \"ss\"): nie angewandt \x96 jedes Wort, das sie n\xE4hme, nimmt eine "
            "fr\xFChere Regel");

  // Rule 1 takes "ab" alone, a stop word.
  SetRuleSet({{"b", "c", "??"}, {"b", "x", "a"}}, "ab\r\n");
  check = Rules({"check"});
  EXPECT_EQ(check.exit_code, 1) << check.out;
  EXPECT_EQ(Lines(check.out).back(),
            "Regel 1 (Endung \"b\"): nie angewandt \x96 jedes Wort, das sie n\xE4hme, ist ein Stoppwort");

  // The word grows far beyond what a pass looks at, and ends: decided.
  SetRuleSet({{"a", std::string(100, 'b'), "?"}}, "");
  check = Rules({"check"});
  EXPECT_EQ(check.exit_code, 0) << check.out;
  EXPECT_TRUE(Lines(check.out)[1].starts_with("Endlosigkeit: ausgeschlossen")) << check.out;

  std::filesystem::remove(Path("rules/replace.txt"));
  check = Rules({"check"});
  EXPECT_EQ(check.exit_code, 4);
  EXPECT_EQ(check.out, "Datei " + RuleFileName("replace.txt") + " kann nicht ge\xF6" "ffnet werden\n");
}

// The figures of a small gold standard, each counted by hand (ERRT also
// by a model of its own): "news" is wrongly merged with "new", "doggy"
// split from its group; "the" is a stop word; one neutral pair.
TEST_F(WorkbenchTest, ScoreMeasuresTheStemsAgainstTheGroups) {
  SetRuleSet({{"s", "", "?"}}, "the\r\n");
  Write("g.txt", "cat cats\ncatalog catalogs\ndog dogs, doggy\ndot dots\nnew\nnews\nThe\n~ cat dog\n");
  Outcome score = Rules({"score", "g.txt", "--worst", "2"});
  EXPECT_EQ(score.exit_code, 0) << score.out;
  EXPECT_EQ(score.out,
            "Goldstandard g.txt: 6 Gruppen, 11 W\xF6rter (1 Stoppw\xF6rter nicht gez\xE4hlt)\n"
            "UI    0.3333  getrennt: 2 von 6 Paaren einer Gruppe\n"
            "OI    2.0833e-02  vereint: 1 von 48 Paaren verschiedener Gruppen\n"
            "OIL   0.2000  falsch vereint: 1 von 5 Paaren eines Stamms\n"
            "SW    6.2500e-02  OI/UI\n"
            "ERRT  0.6000  gegen das Abschneiden nach 1 bis 8 Bytes\n"
            "Wort und Flexionsform getrennt: 0.00 % (0 von 4 Paaren)\n"
            "Die Gruppen mit den meisten getrennten Paaren (Paare, Stamm: W\xF6rter):\n"
            "  2  dog: dog dogs | doggy: doggy\n"
            "Die St\xE4mme mit den meisten falsch vereinten Paaren (Paare, Stamm: W\xF6rter je Gruppe):\n"
            "  1  new: new: new | news: news\n");
  // Another stemmer's stems, the rule set's stop words still left out.
  Write("stems.txt", "cats\tcat\r\ndogs\tdog\r\ncatalogs\tcat\r\n");
  Outcome given = Rules({"score", "--stems", "stems.txt", "g.txt"});
  EXPECT_EQ(given.exit_code, 0) << given.out;
  std::vector<std::string> lines = Lines(given.out);
  ASSERT_EQ(lines.size(), 7u) << given.out;
  EXPECT_EQ(lines[1], "UI    0.6667  getrennt: 4 von 6 Paaren einer Gruppe");
  EXPECT_EQ(lines[3], "OIL   0.5000  falsch vereint: 2 von 4 Paaren eines Stamms");
  EXPECT_EQ(lines[6], "Wort und Flexionsform getrennt: 50.00 % (2 von 4 Paaren)");
}

// The shipped English set on the project's gold standard: the figures it
// was tuned to, so that a change of the rules that loses them is seen.
TEST_F(WorkbenchTest, TheEnglishSetHoldsItsFiguresOnTheGoldStandard) {
  Outcome score = Rules({"-r", kSource + "/rules", "score", kSource + "/tables/english.groups"}, 300);
  ASSERT_EQ(score.exit_code, 0) << score.out;
  std::map<std::string, double> figures;
  for (const std::string& line : Lines(score.out)) {
    std::istringstream fields(line);
    std::string name;
    double value;
    if (fields >> name >> value) figures[name] = value;
    if (line.starts_with("Wort und Flexionsform getrennt: ")) {
      figures["split"] = std::stod(line.substr(line.find(": ") + 2));
    }
  }
  EXPECT_LE(figures["ERRT"], 0.52) << score.out;
  EXPECT_LE(figures["OIL"], 0.0735) << score.out;
  EXPECT_LE(figures["UI"], 0.36) << score.out;
  EXPECT_LE(figures["split"], 4.0) << score.out;
}

TEST_F(WorkbenchTest, ScoreFailsWithTheCauseAndItsExitCode) {
  SetRuleSet({{"s", "", "?"}, {"e", "ee", "?"}}, "the\r\n");
  Write("good.txt", "cat cats\n");
  Write("bad.txt", "cat cats\ndog, ,dogs\n");
  Write("endless.txt", "cat\nhope\n");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out;
  } cases[] = {
      {{"score", "bad.txt"}, 1, "Gruppendatei bad.txt, Zeile 2: ein leerer Teil zwischen Kommas\n"},
      {{"score", "none.txt"}, 1, "Datei none.txt kann nicht ge\xF6" "ffnet werden\n"},
      {{"score", "endless.txt"}, 2, "Endlose Suffixersetzung bei Wort hope\n"},
      {{"-r", "elsewhere", "score", "good.txt"}, 4,
       std::string("Datei elsewhere") + (OnWindows() ? "\\" : "/") +
           "end.txt kann nicht ge\xF6" "ffnet werden\n"},
  };
  for (const Case& c : cases) {
    Outcome outcome = Rules(c.args);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.args.back();
    EXPECT_EQ(outcome.out, c.out) << c.args.back();
  }
  for (std::vector<std::string> args : {std::vector<std::string>{"score"},
                                        {"score", "good.txt", "--worst", "x"},
                                        {"score", "good.txt", "bad.txt"},
                                        {"score", "good.txt", "--stems"}}) {
    EXPECT_EQ(Rules(args).exit_code, 64) << args.back();
  }
}

TEST_F(WorkbenchTest, AnUnknownCommandLineGetsTheUsage) {
  for (std::vector<std::string> args : {std::vector<std::string>{}, {"tables"}, {"build"}, {"-r"}}) {
    Outcome outcome = Rules(args);
    EXPECT_EQ(outcome.exit_code, 64);
    EXPECT_TRUE(outcome.out.starts_with("Aufruf: wortreg-rules [-r VERZEICHNIS] BEFEHL")) << outcome.out;
  }
}

}  // namespace
}  // namespace wortreg::testing
