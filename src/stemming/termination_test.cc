#include "stemming/termination.h"

#include <gtest/gtest.h>

#include <random>

#include "stemming/dead_parts.h"
#include "stemming/stem_word.h"
#include "stemming/strip_suffix.h"
#include "stemming/test_rule_sets.h"
#include "support/failures.h"

namespace wortreg {
namespace {

using Verdict = TerminationReport::Verdict;

RuleSet Set(std::vector<Rule> rules, std::vector<std::string> stop_words = {}) {
  RuleSet set;
  set.Rules = std::move(rules);
  set.IgnoreList.Assign(stop_words);
  MakeRuleLookup(set);
  return set;
}

// Every word the reader can give over `alphabet` (letters and ') of up to
// `longest` bytes, a letter first, shorter ones first.
std::vector<std::string> ReaderWords(const std::string& alphabet, size_t longest) {
  std::vector<std::string> words, level = {""};
  for (size_t length = 1; length <= longest; ++length) {
    std::vector<std::string> longer;
    for (const std::string& word : level) {
      for (char c : alphabet) {
        if (!word.empty() || c != '\'') longer.push_back(word + c);
      }
    }
    words.insert(words.end(), longer.begin(), longer.end());
    level = std::move(longer);
  }
  return words;
}

// The first of those words, no stop word, on which the stripping fails.
std::string BruteForceEndless(const RuleSet& rules, const std::string& alphabet, size_t longest) {
  for (const std::string& word : ReaderWords(alphabet, longest)) {
    if (!rules.IgnoreList.Contains(word) && StrippingIsEndless(rules, word)) return word;
  }
  return "";
}

// Those words, no stop word, stripped pass by pass: for each rule, the
// words it applied to. `endless`: some word took too many passes.
std::vector<std::vector<std::string>> BruteForceFired(const RuleSet& rules, const std::string& alphabet,
                                                      size_t longest, bool* endless) {
  std::vector<std::vector<std::string>> fired(rules.Rules.size());
  *endless = false;
  for (const std::string& word : ReaderWords(alphabet, longest)) {
    if (rules.IgnoreList.Contains(word)) continue;
    std::string stem = word;
    int passes = 0;
    for (size_t rule; (rule = RuleFor(rules, stem)) != kNoRule;) {
      if (++passes > 100) {
        *endless = true;
        break;
      }
      if (fired[rule].empty() || fired[rule].back() != word) fired[rule].push_back(word);
      stem.resize(stem.size() - rules.Rules[rule].ending.size());
      stem += rules.Rules[rule].replacement;
    }
  }
  return fired;
}

bool IsReaderWord(const std::string& word) {
  if (word.empty() || word[0] < 'a' || word[0] > 'z') return false;
  for (char c : word) {
    if ((c < 'a' || c > 'z') && c != '\'') return false;
  }
  return true;
}

// The verdict, and that an endless word is one the reader gives, no stop
// word, and one on which the program's stripping fails.
void ExpectVerdict(const RuleSet& rules, Verdict expected, const char* what) {
  TerminationReport report = AnalyseTermination(rules);
  EXPECT_EQ(report.verdict, expected) << what << " (word " << report.endless_word << ")";
  if (report.verdict == Verdict::kEndless) {
    EXPECT_TRUE(IsReaderWord(report.endless_word)) << what << ": " << report.endless_word;
    EXPECT_FALSE(rules.IgnoreList.Contains(report.endless_word)) << what;
    EXPECT_TRUE(StrippingIsEndless(rules, report.endless_word)) << what << ": " << report.endless_word;
  }
  std::string brute = BruteForceEndless(rules, "abegiknqsvxy'", 4);
  EXPECT_EQ(brute.empty(), expected != Verdict::kEndless) << what << ": brute force " << brute;
}

TEST(TerminationTest, FindsEachKindOfEndlessWord) {
  struct Case {
    const char* what;
    std::vector<Rule> rules;
    std::vector<std::string> stop_words = {};
  } cases[] = {
      {"a rule that does not change the word", {{"s", "s", {"?"}}}},
      {"an empty ending with an empty replacement", {{"", "", {"k"}}}},
      {"a rule that makes the word grow", {{"", "x", {"?"}}}},
      {"a rule whose replacement puts its ending back further in", {{"b", "ab", {"?"}}}},
      {"a two-rule cycle that only q in front enables",
       {{"ab", "ba", {"q"}}, {"ba", "ab", {"q"}}}},
      {"a cycle reachable only after a shortening rule",
       {{"ing", "#", {"?"}}, {"#", "#", {"k"}}, {"#", "", {"?"}}}},
      {"a cycle behind an earlier rule that takes most words",
       {{"s", "", {"%", "x", "g", "n", "k", "q", "v", "b", "'"}}, {"s", "s", {"?"}}}},
      {"two rules that grow the word in turn", {{"a", "bc", {"?"}}, {"c", "ca", {"?"}}}},
      {"a cycle of three rules through two lengths",
       {{"ax", "b", {"?"}}, {"b", "c", {"?"}}, {"c", "ax", {"?"}}}},
      {"a cycle whose short words are stop words",
       {{"ks", "ks", {"?"}}}, {"aks", "bks", "eks"}},
  };
  for (const Case& c : cases) ExpectVerdict(Set(c.rules, c.stop_words), Verdict::kEndless, c.what);

  // The towers of Hanoi under B, which grows a y below itself each time
  // they are done: a byte of growth per 2^13 passes, a repeating head far
  // beyond any look-back over passes.
  std::vector<Rule> towers = TowersOfHanoi(11);
  towers.back().replacement = "yB" + towers.back().replacement.substr(1);
  TerminationReport report = AnalyseTermination(Set(towers));
  EXPECT_EQ(report.verdict, Verdict::kEndless);
  EXPECT_TRUE(StrippingIsEndless(Set(towers), report.endless_word)) << report.endless_word;
}

TEST(TerminationTest, ProvesSetsThatOnlyLookDangerous) {
  struct Case {
    const char* what;
    std::vector<Rule> rules;
  } cases[] = {
      {"no rules", {}},
      {"a rule that keeps the word, for a byte no word has", {{"s", "s", {"#"}}}},
      {"swapping back needs a byte no word has", {{"ab", "ba", {"?"}}, {"ba", "ab", {"#"}}}},
      {"an empty ending that stops matching once applied", {{"", "e", {"v"}}}},
      {"cutting the same ending again and again", {{"s", "", {"?"}}}},
      {"a marker and its rules", {{"ing", "#", {"?%"}}, {"#", "e", {"v"}}, {"#", "", {"?"}}}},
      {"cutting one of a doubled letter", {{"x", "", {"x"}}}},
      {"growth that a later pass undoes", {{"y", "ie", {"?"}}, {"ie", "", {"?"}}}},
      {"a cycle only through an empty pattern", {{"a", "a", {""}}}},
  };
  for (const Case& c : cases) ExpectVerdict(Set(c.rules), Verdict::kEnds, c.what);
}

TEST(TerminationTest, SaysSoWhenTheBoundStopsItBeforeAVerdict) {
  RuleSet rules = Set({{"a", "bbbbbbbbbbbbbbbbbbbb", {"?"}}, {"b", "", {"??????????"}}});
  TerminationLimits limits;
  limits.max_length = 8;
  TerminationReport report = AnalyseTermination(rules, limits);
  EXPECT_EQ(report.verdict, Verdict::kUndecided);
  EXPECT_FALSE(report.complete);
  EXPECT_EQ(AnalyseTermination(rules).verdict, Verdict::kEnds);

  // A shortening rule whose patterns tell many positions apart: a search
  // too large for a memory bound of 1 MiB stops there and says so; where
  // every rule shortens the word, every stripping ends all the same.
  std::vector<std::string> patterns;
  for (int k = 0; k <= 28; k += 2) patterns.push_back(std::string(k, '?') + "ab");
  TerminationLimits small;
  small.max_bytes = 1 << 20;
  TerminationReport shortening = AnalyseTermination(Set({{"z", "", patterns}}), small);
  EXPECT_EQ(shortening.verdict, Verdict::kEnds);
  EXPECT_FALSE(shortening.complete);
  TerminationReport bounded =
      AnalyseTermination(Set({{"z", "", patterns}, {"q", "kk", {"x"}}}), small);
  EXPECT_EQ(bounded.verdict, Verdict::kUndecided);
  EXPECT_EQ(bounded.bound, TerminationReport::Bound::kMemory);
  EXPECT_EQ(bounded.bound, TerminationReport::Bound::kMemory);
}

// Rules that count in the word's last bytes as the towers of Hanoi are
// moved: a cycle of some 2^66 passes, which the search finds by running a
// word of its path as the program does.
TEST(TerminationTest, FindsACycleTooLongToRunThrough) {
  std::vector<Rule> towers = TowersOfHanoi(64);
  RuleSet rules = Set(towers);
  TerminationReport report = AnalyseTermination(rules);
  EXPECT_EQ(report.verdict, Verdict::kEndless);
  EXPECT_TRUE(report.endless_word.ends_with("go")) << report.endless_word;
  EXPECT_TRUE(StrippingIsEndless(rules, report.endless_word));
}

std::string Describe(const std::vector<Rule>& rules) {
  std::string description;
  for (const Rule& r : rules) {
    description += "[" + r.ending + ">" + r.replacement;
    for (const std::string& p : r.patterns) description += " " + p;
    description += "]";
  }
  return description;
}

// A summary whose passes grow the word to 7 MB before it ends: under a
// bound of 4 MB the search stops inside that summary's work, at the bound,
// and says so.
TEST(TerminationTest, TheBoundHoldsInsideASummarysWork) {
  std::vector<Rule> rules = {{"zb", std::string(100'000, '\x01') + "z\x80", {"?"}}};
  for (int j = 0; j < 70; ++j) {
    rules.push_back({std::string("z") + static_cast<char>(0x80 + j),
                     std::string(100'000, '\x01') + "z" + static_cast<char>(0x81 + j), {"?"}});
  }
  TerminationLimits limits;
  limits.max_bytes = 4 << 20;
  TerminationReport report = AnalyseTermination(Set(rules), limits);
  EXPECT_EQ(report.verdict, Verdict::kUndecided);
  EXPECT_EQ(report.bound, TerminationReport::Bound::kMemory);
  // About: a pass's growth and the word's buffer doubling may go past it.
  EXPECT_LT(report.most_held, limits.max_bytes + (1 << 20));
  // Without the bound, the same search proves it.
  EXPECT_EQ(AnalyseTermination(Set(rules)).verdict, Verdict::kEnds);
}

// Random small rule sets, growing ones among them, some with long endings
// and far-looking patterns: each is decided;
// whenever a short word's stripping is endless, the search finds an
// endless word, and every word it names is endless; every rule a short
// word takes is found applied.
TEST(TerminationTest, AgreesWithBruteForceOnRandomRuleSets) {
  std::mt19937 random(20261213);
  for (int round = 0; round < 3000; ++round) {
    std::vector<Rule> rules = RandomRules(random, 4, "ab#", "ab%*?#");
    // Now and then a long ending, and a pattern that looks beyond most
    // words: tests that fail by the word's length, and long forms.
    if (round % 4 == 1) {
      std::string ending, far(5 + random() % 4, '?');
      for (size_t n = 4 + random() % 4; n > 0; --n) ending += "ab"[random() % 2];
      rules.insert(rules.begin() + random() % (rules.size() + 1), {ending, ending.substr(0, random() % 3), {"?"}});
    }
    if (round % 4 == 3) rules[random() % rules.size()].patterns.push_back(std::string(5 + random() % 4, '?'));
    RuleSet set = Set(rules);
    TerminationReport report = AnalyseTermination(set);
    std::string brute = BruteForceEndless(set, "abce'", 5);
    std::string description = Describe(rules);
    if (!brute.empty()) {
      EXPECT_NE(report.verdict, Verdict::kEnds) << description << " brute force: " << brute;
    }
    if (report.verdict == Verdict::kEndless) {
      EXPECT_TRUE(StrippingIsEndless(set, report.endless_word)) << description << " " << report.endless_word;
    }
    EXPECT_NE(report.verdict, Verdict::kUndecided) << description;
    EXPECT_TRUE(report.rules_known) << description;
    bool endless;
    std::vector<std::vector<std::string>> fired = BruteForceFired(set, "abce'", 4, &endless);
    for (size_t i = 0; i < rules.size(); ++i) {
      EXPECT_TRUE(fired[i].empty() || report.fired[i]) << description << " rule " << i;
    }
  }
}

// Stop words take words out of the search, and never cut a cycle for the
// other words that reach it: where the short endless words are stop words,
// the search still finds a longer one (or says it cannot decide), and
// never proves the set ends.
TEST(TerminationTest, StopWordsNeverMakeAnEndlessSetEnd) {
  std::vector<std::string> vowels_and_pairs = {"a", "e", "i", "o", "u", "y"};
  for (char c = 'a'; c <= 'z'; ++c) {
    for (char v : std::string("aeiouy")) vowels_and_pairs.push_back({c, v});
  }
  // Every word of up to three letters that ends in e: 703 of them.
  std::vector<std::string> short_e_words;
  for (const std::string& word : ReaderWords("abcdefghijklmnopqrstuvwxyz", 3)) {
    if (word.ends_with('e') && word.find('\'') == std::string::npos) short_e_words.push_back(word);
  }
  std::vector<std::string> ab_words = {"ab"};
  for (char c = 'a'; c <= 'z'; ++c) ab_words.push_back(std::string(1, c) + "ab");
  struct Case {
    const char* what;
    std::vector<Rule> rules;
    std::vector<std::string> stop_words;
  } cases[] = {
      {"only ab+ reaches the cycle, and ab is a stop word",
       {{"b", "", {"??"}}, {"b", "b", {"a"}}}, {"ab"}},
      {"every word ending in a vowel, the short ones stop words",
       {{"", "", {"%"}}}, vowels_and_pairs},
      {"two rules undoing each other, every word of three bytes a stop word",
       {{"b", "c", {"a"}}, {"c", "b", {"a"}}}, ab_words},
      {"every word ending in e, those of up to three letters stop words",
       {{"", "", {"e"}}}, short_e_words},
  };
  for (const Case& c : cases) ExpectVerdict(Set(c.rules, c.stop_words), Verdict::kEndless, c.what);

  // Random sets, with the shortest endless words made stop words.
  std::mt19937 random(2612);
  int cut = 0;
  for (int round = 0; round < 600; ++round) {
    std::vector<Rule> rules = RandomRules(random, 3, "ab", "ab%*?");
    std::vector<std::string> stop_words;
    for (int k = 0; k < 6; ++k) {
      std::string word = BruteForceEndless(Set(rules, stop_words), "ab", 3);
      if (word.empty()) break;
      stop_words.push_back(word);
    }
    if (stop_words.empty()) continue;
    ++cut;
    RuleSet set = Set(rules, stop_words);
    TerminationReport report = AnalyseTermination(set);
    std::string brute = BruteForceEndless(set, "abce'", 5);
    if (!brute.empty()) {
      EXPECT_NE(report.verdict, Verdict::kEnds) << round << " brute: " << brute;
    }
    if (report.verdict == Verdict::kEndless) {
      EXPECT_TRUE(StrippingIsEndless(set, report.endless_word)) << round;
      EXPECT_FALSE(set.IgnoreList.Contains(report.endless_word)) << round;
    }
    // No rule that a word reaches is said to take stop words only.
    bool endless;
    std::vector<std::vector<std::string>> fired = BruteForceFired(set, "abce'", 5, &endless);
    for (size_t i = 0; i < rules.size(); ++i) {
      if (!fired[i].empty()) {
        EXPECT_FALSE(report.stop_words_only[i]) << "rule " << i << " of " << Describe(rules) << " with stop words "
                                                << ::testing::PrintToString(stop_words) << " taken by " << fired[i][0];
      }
    }
  }
  EXPECT_GT(cut, 50);
}

// Where every stripping ends, the words the rules spell meet the rules
// without a search; a rule whose spelled words are stop words, or that an
// earlier rule takes first on them, is left to the search.
TEST(TerminationTest, ASetThatEndsMeetsItsRulesByTheWordsTheySpell) {
  struct Case {
    const char* what;
    RuleSet set;
    size_t most_forms;  // Of the search: 1 where none was needed.
    std::vector<bool> fired;
  } cases[] = {
      {"every rule met by its own word", Set({{"ies", "y", {"*"}}, {"s", "", {"?"}}}), 1, {true, true}},
      {"the spelled words stop words", Set({{"s", "", {"?"}}}, {"aas", "bas"}), SIZE_MAX, {true}},
      {"an earlier rule first on them", Set({{"s", "", {"?"}}, {"as", "", {"a"}}, {"bs", "", {"b"}}}), SIZE_MAX,
       {true, false, false}},
  };
  for (const Case& c : cases) {
    TerminationReport report = AnalyseTermination(c.set);
    EXPECT_EQ(report.verdict, Verdict::kEnds) << c.what;
    EXPECT_TRUE(report.rules_known) << c.what;
    EXPECT_EQ(report.fired, c.fired) << c.what;
    EXPECT_LE(report.forms, c.most_forms) << c.what;
  }
}

// Random sets whose rules never lengthen the word, each with words that
// some rule applies to made stop words: every rule that applies to a word
// is found applied, and a rule found to apply to stop words only applies
// to none of the words tried (those over a byte of each class up to 5
// bytes, c as well, and over a and b up to 9).
TEST(TerminationTest, RulesAppliedOnlyToStopWordsAreNeverApplied) {
  RuleSet only_ab = Set({{"b", "c", {"??"}}, {"b", "x", {"a"}}}, {"ab"});
  TerminationReport report = AnalyseTermination(only_ab);
  EXPECT_TRUE(report.rules_known);
  EXPECT_FALSE(report.fired[1]);
  EXPECT_TRUE(report.stop_words_only[1]);
  // Reached only through a longer word, which is none.
  RuleSet through = Set({{"bb", "", {"a?", "??"}}, {"ab", "ba", {"b?", "ba"}}, {"ab", "", {"b"}}}, {"bab"});
  EXPECT_TRUE(AnalyseTermination(through).fired[2]);

  std::mt19937 random(2614);
  int only_stop_words = 0;
  for (int round = 0; round < 1500; ++round) {
    // A rule before a chosen one takes its ending from words of three
    // bytes or more in front of it, and leaves a byte no rule takes: the
    // chosen one keeps a few words.
    std::vector<Rule> rules = RandomRules(random, 3, "ab", "ab%*?");
    size_t chosen = random() % rules.size();
    if (rules[chosen].ending.empty()) continue;
    rules.insert(rules.begin(), Rule{rules[chosen].ending, "c", {"???"}});
    ++chosen;
    bool grows = false;
    for (const Rule& rule : rules) grows |= rule.replacement.size() > rule.ending.size();
    if (grows) continue;
    bool endless;
    std::vector<std::vector<std::string>> by_word = BruteForceFired(Set(rules), "abcde'", 5, &endless);
    if (endless) continue;
    std::vector<std::string> stop_words;
    for (const std::string& word : by_word[chosen]) {
      // Of a and b only: d, e and ' stand for the other bytes of their
      // classes, of which a stop word would take one only.
      bool ab = word.find_first_not_of("ab") == std::string::npos;
      if (ab && stop_words.size() < 8) stop_words.push_back(word);
    }
    RuleSet set = Set(rules, stop_words);
    std::vector<std::vector<std::string>> fired = BruteForceFired(set, "abcde'", 5, &endless);
    std::vector<std::vector<std::string>> longer = BruteForceFired(set, "ab", 9, &endless);
    report = AnalyseTermination(set);
    ASSERT_EQ(report.verdict, Verdict::kEnds) << round;
    ASSERT_TRUE(report.rules_known) << round;
    for (size_t i = 0; i < rules.size(); ++i) {
      std::string what = "rule " + std::to_string(i) + " of " + Describe(rules) + " with stop words " +
                         ::testing::PrintToString(stop_words);
      EXPECT_TRUE((fired[i].empty() && longer[i].empty()) || report.fired[i]) << what;
      if (report.stop_words_only[i]) {
        EXPECT_FALSE(report.fired[i]) << what;
        EXPECT_TRUE(fired[i].empty() && longer[i].empty()) << what;
        ++only_stop_words;
      }
    }
  }
  EXPECT_GT(only_stop_words, 20);
}

TEST(DeadPartsTest, NamesRulesPatternsAndStopWordsThatDoNothing) {
  RuleSet rules = Set({{"s", "", {"?"}},
                       {"ss", "", {"?"}},         // Every word ending so is taken by rule 0.
                       {"X", "", {"?"}},          // No word holds X.
                       {"ed", "", {"Q", "%"}},    // Pattern 0 wants a Q.
                       {"ing", "", {""}}},        // Its one pattern is empty.
                      {"the", "the", "co-op", ""});
  TerminationReport report = AnalyseTermination(rules);
  TextCollator collator("");
  std::vector<std::string> lines = FindDeadParts(rules, report, collator);
  auto rule = [](const char* number, const char* ending) {
    return Say(MessageId::kRuleName, {number, ending});
  };
  std::vector<std::string> expected = {
      Say(MessageId::kRuleShadowed, {rule("1", "\"ss\"")}),
      Say(MessageId::kRuleEndingImpossible, {rule("2", "\"X\"")}),
      Say(MessageId::kPatternNeverAccepts,
          {rule("3", "\"ed\""), "0", "\"Q\"", Say(MessageId::kByteInNoWord, {"\"Q\""})}),
      Say(MessageId::kRuleNoPattern, {rule("4", "\"ing\"")}),
      Say(MessageId::kStopWordMatchesNoWord, {"\"-\""}),
      Say(MessageId::kStopWordMatchesNoWord, {"\"co-op\""}),
      Say(MessageId::kStopWordTwice, {"\"the\"", "\"the\""}),
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace wortreg
