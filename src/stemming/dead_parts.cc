/*
 * Judges rules, patterns and stop words by the bytes they need: a byte that neither the reader nor
 * a replacement gives is never met, so a part that needs it is dead. PossibleBytes makes that set,
 * and PatternNeverAccepts and EndingImpossible test against it for both the pruning in
 * WithoutDeadParts and the messages of FindDeadParts. FindDeadParts also takes the search's
 * report, for rules the bytes alone do not condemn, and the collator, for the stop words. A set
 * passed in must cover the replacements of the rules judged, or live parts would be dropped.
 */
#include "stemming/dead_parts.h"

#include <array>

#include "stemming/rule_table.h"
#include "stemming/strip_suffix.h"
#include "support/messages.h"
#include "text/word_bytes.h"

namespace wortreg {

// Errs on the wide side: a replacement counts even where its own rule can never apply, so a byte
// missing from the set is sure not to occur.
std::array<bool, 256> PossibleBytes(const RuleSet& rules) {
  std::array<bool, 256> possible{};
  for (int n = 0; n < kReadWordBytes; ++n) possible[static_cast<unsigned char>(ReadWordByte(n))] = true;
  for (const Rule& rule : rules.Rules) {
    for (char c : rule.replacement) possible[static_cast<unsigned char>(c)] = true;
  }
  return possible;
}

namespace {

std::string RuleName(const RuleSet& rules, size_t i) {
  return Say(MessageId::kRuleName, {std::to_string(i), Quoted(rules.Rules[i].ending)});
}

// Why no byte can stand where the pattern wants one, or "".
std::string PatternNeverAccepts(std::string_view pattern, const std::array<bool, 256>& possible) {
  if (pattern.empty()) return std::string(MessageText(MessageId::kEmptyPattern));
  // Each byte is tried on its own, and one that accepts nothing possible condemns the whole
  // pattern. Callers read "" as "can accept".
  for (char q : pattern) {
    bool any = false;
    for (int c = 0; c < 256 && !any; ++c) any = possible[c] && PatternByteAccepts(q, static_cast<char>(c));
    if (!any) return Say(MessageId::kByteInNoWord, {Quoted(std::string(1, q))});
  }
  return "";
}

bool EndingImpossible(std::string_view ending, const std::array<bool, 256>& possible) {
  for (char c : ending) {
    if (!possible[static_cast<unsigned char>(c)]) return true;
  }
  return false;
}

// A word the reader could give that the stop word may equal: its letters
// in lower case, the letters Windows expands written out, the soft hyphen
// left out.
std::string WordLike(std::string_view stop_word) {
  std::string word;
  for (unsigned char c : stop_word) {
    // Bytes not handled here or below pass unchanged, for IsReaderWord to judge. "Gro", DF, "e"
    // gives "grosse"; soft hyphens alone give "", which IsReaderWord refuses.
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    switch (c) {
      case 0xDF: word += "ss"; break;
      case 0xE6: case 0xC6: word += "ae"; break;
      case 0x9C: case 0x8C: word += "oe"; break;
      case 0xFE: case 0xDE: word += "th"; break;
      case 0xAD: break;
      default: word += static_cast<char>(c);
    }
  }
  return word;
}

}  // namespace

bool RuleCanNeverApply(const Rule& rule, const std::array<bool, 256>& possible) {
  if (EndingImpossible(rule.ending, possible)) return true;
  for (const std::string& pattern : rule.patterns) {
    // One pattern that can accept keeps the rule alive; a rule without patterns falls through to
    // true.
    if (PatternNeverAccepts(pattern, possible).empty()) return false;
  }
  return true;
}

bool WithoutDeadParts(const RuleSet& rules, const std::array<bool, 256>& possible, RuleSet* live) {
  std::vector<Rule> kept = rules.Rules;
  bool changed = false;
  for (Rule& rule : kept) {
    std::erase_if(rule.patterns, [&](const std::string& pattern) {
      return !PatternNeverAccepts(pattern, possible).empty();
    });
    bool dead = rule.patterns.empty() || EndingImpossible(rule.ending, possible);
    // kept has the order of rules.Rules, so the offset finds the original rule: 3 patterns before
    // and 2 now is a change. A rule that came without patterns counts as one too.
    changed |= dead || rule.patterns.size() != rules.Rules[&rule - kept.data()].patterns.size();
    // Blanked, not erased, which would shift the numbers of the rules after it.
    if (dead) rule = {"", "", {}};
  }
  if (!changed) return false;
  live->Rules = std::move(kept);
  // After the move, so that the lookup is made from the pruned rules.
  MakeRuleLookup(*live);
  return true;
}

namespace {

bool IsReaderWord(std::string_view word) {
  if (word.empty() || word[0] == kApostrophe) return false;
  for (char c : word) {
    if (!IsReadWordByte(c)) return false;
  }
  return true;
}

void RuleFindings(const RuleSet& rules, const TerminationReport& search,
                  std::vector<std::string>& lines) {
  const std::array<bool, 256> possible = PossibleBytes(rules);
  for (size_t i = 0; i < rules.Rules.size(); ++i) {
    const Rule& rule = rules.Rules[i];
    std::vector<std::string> dead_patterns;
    for (size_t j = 0; j < rule.patterns.size(); ++j) {
      std::string why = PatternNeverAccepts(rule.patterns[j], possible);
      if (!why.empty()) {
        dead_patterns.push_back(Say(MessageId::kPatternNeverAccepts,
                                    {RuleName(rules, i), std::to_string(j), Quoted(rule.patterns[j]), why}));
      }
    }
    // Also true for a rule with no patterns, 0 of 0.
    bool no_pattern = dead_patterns.size() == rule.patterns.size();
    // Only the first reason that holds is given. The search's record comes last and is read only
    // where rules_known is set.
    if (EndingImpossible(rule.ending, possible)) {
      lines.push_back(Say(MessageId::kRuleEndingImpossible, {RuleName(rules, i)}));
    } else if (no_pattern) {
      lines.push_back(Say(MessageId::kRuleNoPattern, {RuleName(rules, i)}));
    } else if (search.rules_known && !search.fired[i]) {
      bool stop_words = i < search.stop_words_only.size() && search.stop_words_only[i];
      lines.push_back(Say(stop_words ? MessageId::kRuleOnlyStopWords : MessageId::kRuleShadowed,
                          {RuleName(rules, i)}));
    }
    // With every pattern dead the rule already has a line of its own. With 1 of 3 dead, that one
    // is listed, even under an impossible ending.
    if (!no_pattern) lines.insert(lines.end(), dead_patterns.begin(), dead_patterns.end());
  }
}

void StopWordFindings(const RuleSet& rules, const TextCollator& collator,
                      std::vector<std::string>& lines) {
  const TStringList& words = rules.IgnoreList.Words();  // Ascending.
  for (size_t i = 0; i < words.Count(); ++i) {
    std::string word = WordLike(words[i]);
    // Both tests count: the reader must be able to give the spelling, and the collator must hold
    // it equal to the listed word.
    if (!IsReaderWord(word) || collator.Compare(word, words[i]) != 0) {
      lines.push_back(Say(MessageId::kStopWordMatchesNoWord, {Quoted(words[i])}));
    }
    // Equal words stand side by side in ascending order, so neighbours are enough; three equal
    // ones give two lines.
    if (i > 0 && collator.Compare(words[i - 1], words[i]) == 0) {
      lines.push_back(Say(MessageId::kStopWordTwice, {Quoted(words[i]), Quoted(words[i - 1])}));
    }
  }
}

}  // namespace

std::vector<std::string> FindDeadParts(const RuleSet& rules, const TerminationReport& search,
                                       const TextCollator& collator) {
  std::vector<std::string> lines;
  RuleFindings(rules, search, lines);
  StopWordFindings(rules, collator, lines);
  return lines;
}

}  // namespace wortreg
