#include "stemming/rule_table.h"

#include <cstdio>

#include "support/code_page.h"
#include "support/failures.h"
#include "support/line_split.h"

namespace wortreg {
namespace {

// Whether a byte is written as \xHH: it would not be seen, or not be kept.
bool Hidden(unsigned char c) {
  return c < 0x20 || c == 0x7F || !Cp1252Defined(c) || c == 0xA0 || c == 0xAD;
}

// A field in its written form: in UTF-8 for the table, or in code page 1252
// for messages.
void AppendField(std::string_view field, std::string& out, bool utf8 = true) {
  if (field.empty()) {
    out += '-';
    return;
  }
  if (field == "-") {
    out += "\\x2D";
    return;
  }
  for (size_t i = 0; i < field.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(field[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == ' ' && (i == 0 || i + 1 == field.size())) {
      out += "\\s";
    } else if (Hidden(c)) {
      char hex[5];
      std::snprintf(hex, sizeof(hex), "\\x%02X", c);
      out += hex;
    } else if (utf8) {
      AppendUtf8(Cp1252CodePoint(c), out);
    } else {
      out += static_cast<char>(c);
    }
  }
}

[[noreturn]] void Fail(std::string_view name, size_t line, std::string_view what) {
  Raise<Exception>(MessageId::kTableLine, name, std::to_string(line), what);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One line in code page 1252, from UTF-8.
std::string LineToCp1252(std::string_view line, std::string_view name, size_t number) {
  std::string out, fault;
  if (!Utf8ToCp1252(line, &out, &fault)) Fail(name, number, fault);
  return out;
}

// A field's bytes from its written form.
std::string ReadField(std::string_view text, std::string_view name, size_t number) {
  if (text.empty()) Fail(name, number, MessageText(MessageId::kEmptyField));
  if (text == "-") return "";
  if (text.front() == ' ' || text.back() == ' ') {
    Fail(name, number, MessageText(MessageId::kBlankAtFieldEdge));
  }
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (next == '\\' || next == 't' || next == 's') {
      out += next == '\\' ? '\\' : next == 't' ? '\t' : ' ';
      ++i;
    } else if (next == 'x' && i + 3 < text.size() && HexDigit(text[i + 2]) >= 0 &&
               HexDigit(text[i + 3]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
      i += 3;
    } else {
      Fail(name, number, MessageText(MessageId::kUnknownEscape));
    }
  }
  for (char c : out) {
    if (c == '\r' || c == '\n' || c == '\0') {
      Fail(name, number, MessageText(MessageId::kLineEndInField));
    }
  }
  return out;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

Rule ReadRule(std::string_view line, std::string_view name, size_t number) {
  std::vector<std::string_view> fields = SplitTabs(line);
  if (fields.size() < 4) {
    Fail(name, number, MessageText(MessageId::kRuleFieldsMissing));
  }
  if (fields[0].empty() || fields[0].find_first_not_of("0123456789") != std::string_view::npos) {
    Fail(name, number, MessageText(MessageId::kNoRuleNumber));
  }
  Rule rule;
  rule.ending = ReadField(fields[1], name, number);
  rule.replacement = ReadField(fields[2], name, number);
  for (size_t i = 3; i < fields.size(); ++i) rule.patterns.push_back(ReadField(fields[i], name, number));
  return rule;
}

}  // namespace

std::string FormatRuleTable(const RuleTable& table) {
  std::string out = Cp1252ToUtf8(MessageText(MessageId::kTableHeader));
  for (size_t i = 0; i < table.rules.size(); ++i) {
    const Rule& rule = table.rules[i];
    out += std::to_string(i);
    for (const std::string* field : {&rule.ending, &rule.replacement}) {
      out += '\t';
      AppendField(*field, out);
    }
    for (const std::string& pattern : rule.patterns) {
      out += '\t';
      AppendField(pattern, out);
    }
    out += '\n';
  }
  out += Cp1252ToUtf8(MessageText(MessageId::kStopWordsLine));
  out += '\n';
  for (const std::string& word : table.stop_words) {
    std::string line;
    AppendField(word, line);
    if (line[0] == '#' || line[0] == '[') {
      char hex[5];
      std::snprintf(hex, sizeof(hex), "\\x%02X", static_cast<unsigned char>(line[0]));
      line.replace(0, 1, hex);
    }
    out += line + '\n';
  }
  return out;
}

RuleTable ParseRuleTable(std::string_view text, std::string_view name) {
  RuleTable table;
  bool in_stop_words = false;
  ForEachEditedLine(text, [&](std::string_view raw, size_t number) {
    std::string line = LineToCp1252(raw, name, number);
    if (line.empty() || line[0] == '#') return;
    if (line == MessageText(MessageId::kStopWordsLine)) {
      if (in_stop_words) Fail(name, number, Say(MessageId::kStopWordsLineTwice, {MessageText(MessageId::kStopWordsLine)}));
      in_stop_words = true;
    } else if (in_stop_words) {
      if (line.find('\t') != std::string::npos) {
        Fail(name, number, MessageText(MessageId::kTabInStopWord));
      }
      table.stop_words.push_back(ReadField(line, name, number));
    } else {
      table.rules.push_back(ReadRule(line, name, number));
    }
  });
  return table;
}

std::string WrittenField(std::string_view field) {
  std::string out;
  AppendField(field, out, false);
  return out;
}

std::string Quoted(std::string_view field) {
  std::string quoted(1, '"');
  quoted += WrittenField(field);
  quoted += '"';
  return quoted;
}

}  // namespace wortreg
