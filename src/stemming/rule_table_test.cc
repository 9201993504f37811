#include "stemming/rule_files.h"
#include "stemming/rule_table.h"

#include <gtest/gtest.h>

#include <random>

#include "support/failures.h"
#include "support/line_split.h"

namespace wortreg {
namespace {

// What the program reads back from the files RuleFiles writes.
RuleTable ReadBack(const std::vector<std::pair<std::string, std::string>>& files) {
  RuleTable table;
  auto content = [&](const std::string& name) {
    for (const auto& [file, text] : files) {
      if (file == name) return text;
    }
    ADD_FAILURE() << "no " << name;
    return std::string();
  };
  std::vector<std::string> endings = SplitLines(content("end.txt"));
  std::vector<std::string> replacements = SplitLines(content("replace.txt"));
  EXPECT_EQ(endings.size(), replacements.size());
  for (size_t i = 0; i < endings.size(); ++i) {
    table.rules.push_back(
        {endings[i], replacements[i], SplitLines(content("prereq" + std::to_string(i) + ".txt"))});
  }
  table.stop_words = SplitLines(content("ignore.txt"));
  EXPECT_EQ(files.size(), endings.size() + 3);
  return table;
}

// Any byte but CR, LF and NUL, the bytes that matter for the escapes often.
std::string RandomField(std::mt19937& random, size_t longest) {
  static const std::string kOften = " \t\\-#[x\xE4\xA0\xAD\x81\x7F\x01%*?";
  std::string out;
  size_t length = random() % (longest + 1);
  for (size_t i = 0; i < length; ++i) {
    char c;
    do {
      c = random() % 2 ? kOften[random() % kOften.size()] : static_cast<char>(random() % 256);
    } while (c == '\r' || c == '\n' || c == '\0');
    out += c;
  }
  return out;
}

TEST(RuleTableTest, WritesAndReadsBackEveryRuleSet) {
  std::mt19937 random(16);
  for (int round = 0; round < 300; ++round) {
    RuleTable table;
    size_t rules = random() % 6;
    for (size_t i = 0; i < rules; ++i) {
      Rule rule{RandomField(random, 4), RandomField(random, 4), {}};
      size_t patterns = 1 + random() % 3;
      for (size_t j = 0; j < patterns; ++j) rule.patterns.push_back(RandomField(random, 3));
      table.rules.push_back(rule);
    }
    size_t words = random() % 5;
    for (size_t i = 0; i < words; ++i) table.stop_words.push_back(RandomField(random, 5));
    std::string text = FormatRuleTable(table);
    ASSERT_EQ(ParseRuleTable(text, "t"), table) << text;
    EXPECT_EQ(ReadBack(RuleFiles(table)), table) << text;
  }
}

TEST(RuleTableTest, EscapesWhatWouldNotBeSeenOrKept) {
  RuleTable table;
  table.rules.push_back({"", " a b ", {"\t\\", "-", "\xE4\x81"}});
  table.stop_words = {"#x", "[Stoppw\xF6rter]", "", "\xA0"};
  std::string text = FormatRuleTable(table);
  std::string body = text.substr(text.find("\n0\t"));
  EXPECT_EQ(body,
            "\n0\t-\t\\sa b\\s\t\\t\\\\\t\\x2D\t\xC3\xA4\\x81\n"
            "[Stoppw\xC3\xB6rter]\n\\x23x\n\\x5BStoppw\xC3\xB6rter]\n-\n\\xA0\n");
}

TEST(RuleTableTest, NamesTheLineOfAMistake) {
  auto text = [](MessageId id) { return std::string(MessageText(id)); };
  struct Case {
    const char* text;
    const char* line;
    std::string what;
  } cases[] = {
      {"0\ts\t-\n", "1", text(MessageId::kRuleFieldsMissing)},
      {"# c\n\ns\t-\t?\t?\n", "3", text(MessageId::kNoRuleNumber)},
      {"0\ts\t\t?\n", "1", text(MessageId::kEmptyField)},
      {"0\ts\t-\t? \n", "1", text(MessageId::kBlankAtFieldEdge)},
      {"0\ts\\q\t-\t?\n", "1", text(MessageId::kUnknownEscape)},
      {"0\ts\\x0A\t-\t?\n", "1", text(MessageId::kLineEndInField)},
      {"0\ts\t-\t\xFF\n", "1", text(MessageId::kNoValidUtf8)},
      {"0\ts\t-\t\xE2\x82\xBF\n", "1", Say(MessageId::kNotInCp1252, {"U+20BF"})},
      {"[Stoppw\xC3\xB6rter]\na\tb\n", "2", text(MessageId::kTabInStopWord)},
      {"[Stoppw\xC3\xB6rter]\na\n[Stoppw\xC3\xB6rter]\n", "3",
       Say(MessageId::kStopWordsLineTwice, {MessageText(MessageId::kStopWordsLine)})},
  };
  for (const Case& c : cases) {
    try {
      ParseRuleTable(c.text, "t");
      ADD_FAILURE() << c.text;
    } catch (const Exception& failure) {
      EXPECT_EQ(failure.Message(), Say(MessageId::kTableLine, {"t", c.line, c.what}));
    }
  }
}

TEST(RuleTableTest, KnowsTheRuleFilesByName) {
  for (const char* name : {"end.txt", "replace.txt", "ignore.txt", "prereq0.txt", "prereq102.txt"}) {
    EXPECT_TRUE(IsRuleFileName(name)) << name;
  }
  for (const char* name : {"prereq.txt", "prereqx.txt", "prereq1.txt~", "README", "english.table"}) {
    EXPECT_FALSE(IsRuleFileName(name)) << name;
  }
}

}  // namespace
}  // namespace wortreg
