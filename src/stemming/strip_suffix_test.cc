#include "stemming/strip_suffix.h"

#include <gtest/gtest.h>

#include <random>

#include "stemming/test_rule_sets.h"

namespace wortreg {
namespace {

RuleSet MakeRules(const std::vector<Rule>& rules) {
  RuleSet set;
  set.Rules = rules;
  return set;
}

struct PassCase {
  std::vector<Rule> rules;
  std::string word;
  bool applied;
  std::string result;
};

// Rule by rule, and through the index by last byte.
void ExpectOnePass(const PassCase& c) {
  for (bool indexed : {false, true}) {
    RuleSet rules = MakeRules(c.rules);
    if (indexed) MakeRuleLookup(rules);
    std::string word = c.word;
    EXPECT_EQ(StripSuffix(rules, word), c.applied) << c.word << (indexed ? " (indexed)" : "");
    EXPECT_EQ(word, c.applied ? c.result : c.word) << c.word << (indexed ? " (indexed)" : "");
  }
}

TEST(StripSuffixTest, ExamplesOfOnePass) {
  const std::vector<Rule> ies = {{"ies", "y", {"*"}}};
  const std::vector<Rule> es_s = {{"es", "", {"s"}}, {"s", "", {"?"}}};
  const std::vector<Rule> love = {{"", "e", {"v%"}}};
  const std::vector<Rule> ly_ful = {{"ly", "", {"?"}}, {"ful", "", {"?"}}};
  const PassCase cases[] = {
      {ies, "ponies", true, "pony"},
      {ies, "pony", false, ""},
      {{{"ing", "", {"ts"}}}, "testing", true, "test"},
      {{{"ing", "", {"st"}}}, "testing", false, ""},
      {es_s, "houses", true, "hous"},
      {es_s, "boxes", true, "boxe"},
      {love, "lov", true, "love"},
      {love, "love", false, ""},
      {ly_ful, "hopefully", true, "hopeful"},
      {ly_ful, "hopeful", true, "hope"},
      {ly_ful, "hope", false, ""},
  };
  for (const PassCase& c : cases) ExpectOnePass(c);
}

TEST(StripSuffixTest, EdgeCasesOfOnePass) {
  const PassCase cases[] = {
      // No rules at all.
      {{}, "word", false, ""},
      // A word shorter than the ending, and one that is the ending alone.
      {{{"ness", "", {"?"}}}, "ess", false, ""},
      {{{"ness", "", {"?"}}}, "ness", false, ""},
      // A pattern longer than the bytes in front of the ending never
      // matches, even "?": at least one byte stays.
      {{{"s", "", {"??"}}}, "as", false, ""},
      {{{"s", "", {"??"}}}, "abs", true, "ab"},
      {{{"", "x", {"???"}}}, "ab", false, ""},
      // The empty ending: patterns against the last bytes, nothing deleted.
      {{{"", "e", {"?"}}}, "a", true, "ae"},
      // All patterns empty: never applies; an empty one does not hide a
      // later match.
      {{{"s", "", {"", ""}}}, "cats", false, ""},
      {{{"s", "", {"", "t"}}}, "cats", true, "cat"},
      // Case counts in endings and literal pattern bytes.
      {{{"S", "", {"?"}}}, "cats", false, ""},
      {{{"s", "", {"T"}}}, "cats", false, ""},
      // The classes: % vowels with y, * consonants and every upper-case
      // letter; neither takes the apostrophe or bytes from 0x80 up.
      {{{"s", "", {"%"}}}, "mays", true, "may"},
      {{{"s", "", {"%"}}}, "cats", false, ""},
      {{{"s", "", {"*"}}}, "mays", false, ""},
      {{{"s", "", {"*"}}}, "abs", true, "ab"},
      {{{"s", "", {"*"}}}, "aEs", true, "aE"},
      {{{"s", "", {"%"}}}, "aEs", false, ""},
      {{{"s", "", {"*"}}}, "a's", false, ""},
      {{{"s", "", {"%"}}}, "a's", false, ""},
      {{{"s", "", {"*"}}}, "a\xDFs", false, ""},
      {{{"s", "", {"%"}}}, "a\xE4s", false, ""},
      {{{"s", "", {"?"}}}, "a's", true, "a'"},
      // Wildcards are ordinary bytes in endings and replacements.
      {{{"%", "*", {"?"}}}, "a%", true, "a*"},
      {{{"%", "", {"?"}}}, "ae", false, ""},
      // Rule order is priority: the first rule that applies wins, a later
      // one waits for the next pass.
      {{{"s", "", {"?"}}, {"es", "", {"?"}}}, "boxes", true, "boxe"},
      // A replacement longer than the ending makes the word longer.
      {{{"y", "ies", {"*"}}}, "pony", true, "ponies"},
      // The pattern reads outwards from the ending.
      {{{"ed", "", {"pp"}}}, "stopped", true, "stopp"},
      {{{"ed", "", {"*%"}}}, "stopped", false, ""},
      {{{"ed", "", {"%p"}}}, "stoped", false, ""},
      {{{"ed", "", {"po"}}}, "stoped", true, "stop"},
      // Rules of many patterns, tried by the byte in front of the ending
      // when indexed: literals, classes, "?", empty patterns, a byte from
      // 0x80 up, the word that is the ending alone.
      {{{"s", "", {"x", "y", "%", "?t", "*"}}}, "cats", true, "cat"},
      {{{"s", "", {"a", "b", "c", "d", "%"}}}, "bs", true, "b"},
      {{{"s", "", {"a", "b", "c", "?"}}}, "s", false, ""},
      {{{"s", "", {"a", "b", "c", "?"}}}, "\xE4s", true, "\xE4"},
      {{{"s", "", {"", "", "", "", "t"}}}, "cats", true, "cat"},
      {{{"s", "", {"%", "*", "a", "b"}}}, "a's", false, ""},
      {{{"s", "", {"%", "*", "a", "ba"}}}, "abs", true, "ab"},
  };
  for (const PassCase& c : cases) ExpectOnePass(c);
}

}  // namespace
}  // namespace wortreg

namespace wortreg {
namespace {

// What RuleAndLook says of a word holds for every word that ends in the
// bytes it names, of the same length where it says the length decided:
// random sets, random words, random bytes put in front.
TEST(StripSuffixTest, TheBytesALookNamesDecideThePass) {
  std::mt19937 random(1412);
  auto pick = [&](const std::string& from, size_t length) {
    std::string s(length, ' ');
    for (char& c : s) c = from[random() % from.size()];
    return s;
  };
  for (int set = 0; set < 2000; ++set) {
    RuleSet rules;
    rules.Rules = RandomRules(random, 4, "ab", "ab%*?");
    if (set % 2 == 0) MakeRuleLookup(rules);
    for (int w = 0; w < 10; ++w) {
      std::string word = pick("abe", random() % 6);
      size_t look;
      bool by_length;
      size_t rule = RuleAndLook(rules, word, &look, &by_length);
      ASSERT_EQ(rule, RuleFor(rules, word)) << word;
      ASSERT_LE(look, word.size());
      std::string end = word.substr(word.size() - look);
      std::string same_length = pick("abe", word.size() - look) + end;
      EXPECT_EQ(RuleFor(rules, same_length), rule) << word << " as " << same_length;
      if (by_length) continue;
      std::string longer = pick("abe", random() % 5) + end;
      EXPECT_EQ(RuleFor(rules, longer), rule) << word << " as " << longer;
    }
  }
}

// The index looks a rule up by its ending's last byte and tests a rule of
// many patterns through their trie: the same pass as rule after rule.
TEST(StripSuffixTest, TheIndexedPassIsThePlainOne) {
  std::mt19937 random(7);
  for (int set = 0; set < 3000; ++set) {
    RuleSet plain;
    plain.Rules = RandomRules(random, 6, "ab", "ab%*?", 12);
    RuleSet indexed = plain;
    MakeRuleLookup(indexed);
    for (int w = 0; w < 20; ++w) {
      std::string word;
      for (size_t n = random() % 7; n > 0; --n) word += "abeB"[random() % 4];
      ASSERT_EQ(RuleFor(indexed, word), RuleFor(plain, word)) << word << " in set " << set;
    }
  }
}

}  // namespace
}  // namespace wortreg
