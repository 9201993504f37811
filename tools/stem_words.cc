// Stems words with the program's own rule set and code, for measuring a
// rule set: reads one word per line on standard input (as the word reader
// would yield it) and writes "word<TAB>stem" per line. A stop word has an
// empty stem; a word whose stripping never ends has the stem "!endless".
// Run it from the directory that holds rules/.
#include <iostream>
#include <string>

#include "collation/text_collator.h"
#include "platform/platform.h"
#include "stemming/rule_set.h"
#include "stemming/stem_word.h"
#include "support/failures.h"

int main() {
  // The stop words are looked up in the user's collation, as by the program.
  const wortreg::TextCollator collator(wortreg::platform::CollationLocale());
  wortreg::RuleSet rules;
  try {
    wortreg::LoadRuleSet(rules, collator);
  } catch (const wortreg::Exception& failure) {
    std::cerr << failure.Message() << "\n";
    return 1;
  }
  std::string word;
  while (std::getline(std::cin, word)) {
    std::string stem = word;
    if (rules.IgnoreList.Contains(word)) {
      stem.clear();
    } else {
      try {
        wortreg::StemWord(rules, stem);
      } catch (const wortreg::Exception&) {
        stem = "!endless";
      }
    }
    std::cout << word << '\t' << stem << '\n';
  }
  return 0;
}
