// score: a rule set's stems measured against a gold standard of groups.
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "platform/platform.h"
#include "stemming/stem_word.h"
#include "support/line_split.h"
#include "support/messages.h"
#include "workbench/gold_standard.h"
#include "workbench/workbench.h"

namespace wortreg::workbench {
namespace {

// Numbers each stem's class: stems the collation calls equal share a line
// of the index, so they share a class.
class StemClasses {
 public:
  // Both the member reference and the comparator of `ordered_` point to the caller's collator,
  // which must outlive this object.
  explicit StemClasses(const TextCollator& collator)
      : collator_(collator), ordered_(Less{&collator}) {}

  // Classes are numbered 0, 1, 2, ... as they are first met. `next` is the number a new class
  // would get; emplace keeps an entry that is already there, so the result equals `next` only for
  // a new class. With three classes known, a stem of class 1 returns 1, and a new one returns 3
  // and is added to `stems_`.
  uint32_t Of(const std::string& stem) {
    auto next = static_cast<uint32_t>(stems_.size());
    uint32_t id;
    // With sort keys, equal keys mean one class and a hash lookup will do. Without them, the
    // ordered map finds equal stems through Compare. Only one of the two maps is filled, provided
    // the collator's answer stays the same.
    if (collator_.HasSortKeys()) {
      std::string key;
      collator_.AppendSortKey(stem, key);
      id = by_key_.emplace(std::move(key), next).first->second;
    } else {
      id = ordered_.emplace(stem, next).first->second;
    }
    if (id == next) stems_.push_back(stem);
    return id;
  }
  // The first stem met of a class.
  const std::string& Stem(uint32_t id) const { return stems_[id]; }

 private:
  // The map takes two stems as one key when neither sorts before the other, which is how stems
  // that compare as 0 come to share a class.
  struct Less {
    const TextCollator* collator;
    bool operator()(const std::string& a, const std::string& b) const {
      return collator->Compare(a, b) < 0;
    }
  };
  const TextCollator& collator_;
  std::unordered_map<std::string, uint32_t> by_key_;
  std::map<std::string, uint32_t, Less> ordered_;
  // Indexed by class number; its size is also the next free number, so it must grow by exactly one
  // for each new class.
  std::vector<std::string> stems_;
};

// word -> stem, from lines "word<TAB>stem" in UTF-8 or code page 1252 bytes
// as the stemmer wrote them (the words of a gold standard are ASCII).
std::unordered_map<std::string, std::string> ReadStems(const std::string& text) {
  std::unordered_map<std::string, std::string> stems;
  for (const std::string& line : SplitLines(text)) {
    size_t tab = line.find('\t');
    // The first tab parts word from stem, so any later tab belongs to the stem. Lines without a
    // tab are passed over, and of several lines for one word the last one counts.
    if (tab != std::string::npos) stems[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return stems;
}

// `format` must take exactly one double. The result holds at most 63 characters; snprintf cuts off
// the rest.
std::string Fixed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof(text), format, value);
  return text;
}

std::string Of(uint64_t part, uint64_t whole) {
  return Say(MessageId::kOf, {std::to_string(part), std::to_string(whole)});
}

void PrintFigures(const Figures& f, size_t longest, size_t left_out, const std::string& name,
                  Output& out) {
  const PairCounts& p = f.pairs;
  out.Line(Say(MessageId::kScoreGroups,
               {name, std::to_string(f.groups), std::to_string(f.words), std::to_string(left_out)}));
  out.Line(Say(MessageId::kScoreUi, {Fixed("%.4f", f.ui), Of(p.unachieved_merges, p.desired_merges)}));
  // Exponent form keeps the digits of a small index: 0.00001234 prints as 1.2340e-05, where "%.4f"
  // would show 0.0000.
  out.Line(Say(MessageId::kScoreOi, {Fixed("%.4e", f.oi), Of(p.wrong_merges, p.desired_non_merges)}));
  out.Line(Say(MessageId::kScoreOil, {Fixed("%.4f", f.oil), Of(p.wrong_merges, p.actual_merges)}));
  out.Line(Say(MessageId::kScoreSw, {Fixed("%.4e", f.sw)}));
  // ERRT may be NaN; the dash is padded to six characters, the width of a figure such as 0.5000,
  // so the text after it stays in line.
  out.Line(Say(MessageId::kScoreErrt,
               {std::isnan(f.errt) ? std::string("-     ") : Fixed("%.4f", f.errt), std::to_string(longest)}));
  // Without inflection pairs the share is shown as 0 rather than divided by zero. The factor 100.0
  // makes the division one of doubles: 1 split pair of 2 gives 50.00.
  double share = p.inflection_pairs == 0 ? 0 : 100.0 * p.inflection_pairs_split / p.inflection_pairs;
  out.Line(Say(MessageId::kScoreSplit, {Fixed("%.2f", share), Of(p.inflection_pairs_split, p.inflection_pairs)}));
}

// The words of `members`, those of one key together, keys parted by " | ".
template <class KeyOf>
std::string Parted(const std::vector<uint32_t>& members, const GoldStandard& gold, KeyOf key_of) {
  // The map gathers the words of each key, while `order` keeps the keys as first met, since the
  // map alone would give them sorted. Members cat, cats, catty with keys cat, cat, catti give
  // "cat: cat cats | catti: catty".
  std::map<std::string, std::string> parts;
  std::vector<std::string> order;
  for (uint32_t w : members) {
    std::string key = key_of(w);
    auto [at, fresh] = parts.emplace(key, key + ":");
    if (fresh) order.push_back(key);
    at->second += " " + gold.words[w];
  }
  std::string line;
  for (const std::string& key : order) line += (line.empty() ? "" : " | ") + parts[key];
  return line;
}

void PrintWorst(const GoldStandard& gold, const std::vector<uint32_t>& stem_class,
                const StemClasses& classes, size_t n, Output& out) {
  std::unordered_map<uint32_t, std::vector<uint32_t>> of_group, of_class;
  for (uint32_t w = 0; w < gold.words.size(); ++w) {
    // kLeftOut is no index into the stems of `classes`, so such words must not reach the lists
    // below.
    if (stem_class[w] == kLeftOut) continue;
    of_group[gold.group_of[w]].push_back(w);
    of_class[stem_class[w]].push_back(w);
  }
  out.Line(std::string(MessageText(MessageId::kWorstGroups)));
  for (const auto& [count, group] : WorstGroups(gold, stem_class, n)) {
    // A group's words are parted by stem, so each bar marks a place where the stemmer split the
    // group.
    out.Line("  " + std::to_string(count) + "  " + Parted(of_group[group], gold, [&](uint32_t w) {
               return classes.Stem(stem_class[w]);
             }));
  }
  out.Line(std::string(MessageText(MessageId::kWorstStems)));
  for (const auto& [count, stem] : WorstStems(gold, stem_class, n)) {
    out.Line("  " + std::to_string(count) + "  " + classes.Stem(stem) + ": " +
             Parted(of_class[stem], gold, [&](uint32_t w) {
               // A stem's words are parted by group, each group named by its first word not left
               // out. The list cannot be empty here, as `w` itself is in it.
               return gold.words[of_group[gold.group_of[w]].front()];
             }));
  }
}

}  // namespace

// Fills `options` while reading, so they may be half filled when it returns false. An option
// without its value, an unknown option and a second groups file all end in the last branch.
bool ScoreArguments(const std::vector<std::string>& arguments, ScoreOptions* options) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if ((a == "--worst" || a == "--stems") && i + 1 < arguments.size()) {
      const std::string& value = arguments[++i];
      if (a == "--stems") {
        options->stems_file = value;
        continue;
      }
      // At most nine digits, and nothing but digits, keep std::stoul from throwing: the largest
      // value is 999999999.
      if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos) {
        return false;
      }
      options->worst = std::stoul(value);
    } else if (options->groups_file.empty() && !a.empty() && a[0] != '-') {
      options->groups_file = a;
    } else {
      return false;
    }
  }
  return !options->groups_file.empty();
}

int ScoreCommand(const std::string& dir, const ScoreOptions& options, Output& out) {
  TextCollator collator(platform::CollationLocale());
  RuleSet rules;
  if (!LoadForCommand(dir, collator, rules, out)) return kNoRuleSet;
  GoldStandard gold;
  std::unordered_map<std::string, std::string> given;
  try {
    gold = ParseGoldStandard(ReadWholeFile(options.groups_file), options.groups_file);
    if (!options.stems_file.empty()) given = ReadStems(ReadWholeFile(options.stems_file));
  } catch (const Exception& failure) {
    out.Line(failure);
    return kFailed;
  }
  StemClasses classes(collator);
  // Every word starts as left out; only a word that gets a stem below is given a class.
  std::vector<uint32_t> stem_class(gold.words.size(), kLeftOut);
  size_t left_out = 0, longest = 0;
  for (size_t w = 0; w < gold.words.size(); ++w) {
    const std::string& word = gold.words[w];
    // Tested before the stems file is consulted, so a stem given there for a stop word has no
    // effect.
    if (rules.IgnoreList.Contains(word)) {
      ++left_out;
      continue;
    }
    std::string stem = word;
    if (!options.stems_file.empty()) {
      auto found = given.find(word);
      // A word the stems file does not list keeps itself as its stem and is still counted.
      if (found != given.end()) stem = found->second;
    } else if (StrippingIsEndless(rules, word)) {
      out.Line(Say(MessageId::kEndlessStripping, {word}));
      return kEndless;
    } else {
      StemWord(rules, stem);
    }
    stem_class[w] = classes.Of(stem);
    // Only counted words set the length, in bytes, up to which the truncation line is drawn.
    longest = std::max(longest, word.size());
  }
  Figures figures = Measure(gold, stem_class);
  figures.errt = Errt({figures.ui, figures.oi}, TruncationLine(gold, stem_class, longest));
  PrintFigures(figures, longest, left_out, options.groups_file, out);
  if (options.worst > 0) PrintWorst(gold, stem_class, classes, options.worst, out);
  return kEnds;
}

}  // namespace wortreg::workbench
