// The rule set as one table: the form in which people read and write it
// (wortreg-rules table / build). Its files under a rule directory are
// rule_files.h.
//
// The table is UTF-8 text, a rule a line, the stop words after the line
// "[Stoppwörter]":
//
//   # comment
//   0<TAB>ies<TAB>y<TAB>*
//   1<TAB>ing<TAB>-<TAB>ts<TAB>st
//   [Stoppwörter]
//   the
//
// A rule line holds the rule's number (informative: rules are numbered by
// their order), its ending, its replacement and one or more patterns,
// separated by one tab each. A field is written as its code page 1252 bytes
// in UTF-8, with these escapes: "-" alone is the empty field, "\\" a
// backslash, "\t" a tab, "\s" a blank (needed at a field's ends, where a
// blank would not be seen), "\xHH" any byte (controls, the bytes the code
// page leaves undefined, the no-break space and the soft hyphen are written
// so). Empty lines and lines starting with "#" are skipped; a stop word
// that starts with "#" or "[" has that byte escaped.
#ifndef WORTREG_STEMMING_RULE_TABLE_H_
#define WORTREG_STEMMING_RULE_TABLE_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stemming/rule_set.h"

namespace wortreg {

struct RuleTable {
  std::vector<Rule> rules;              // In order: rule i is rules[i].
  std::vector<std::string> stop_words;  // In file order, repeats kept.

  bool operator==(const RuleTable&) const = default;
};

// The table as text.
std::string FormatRuleTable(const RuleTable& table);

// Reads a table. Raises Exception "Tabelle <name>, Zeile <n>: <what>" for
// the first line that is not of the form above; with no rule line the set
// has no rules.
RuleTable ParseRuleTable(std::string_view text, std::string_view name);

// A field as the table writes it, in code page 1252: for messages that show
// an ending, a pattern or a word whatever bytes it holds.
std::string WrittenField(std::string_view field);
// The same between double quotes.
std::string Quoted(std::string_view field);

}  // namespace wortreg

#endif  // WORTREG_STEMMING_RULE_TABLE_H_
