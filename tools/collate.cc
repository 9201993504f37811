// Answers collation questions with the program's own comparison, so that
// the Linux build can be held against the Windows one under Wine:
//
//   collate pairs    each input line "a<TAB>b" gives the sign of a - b
//   collate sort     the input lines in ascending order, each prefixed
//                    with "= " when it equals the line before, else "  "
//
// Lines are bytes ending at LF; the locale is the program's (on Linux from
// LC_ALL/LC_COLLATE/LANG, on Windows the user's default).
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "collation/text_collator.h"
#include "platform/platform.h"


namespace {

std::vector<std::string> ReadLines() {
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(std::cin, line)) lines.push_back(line);
  return lines;
}

int Sign(int x) { return (x > 0) - (x < 0); }

void Pairs(const wortreg::TextCollator& collator) {
  for (const std::string& line : ReadLines()) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string_view all(line);
    std::cout << Sign(collator.Compare(all.substr(0, tab), all.substr(tab + 1))) << '\n';
  }
}

void Sort(const wortreg::TextCollator& collator) {
  std::vector<std::string> lines = ReadLines();
  std::stable_sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
    return collator.Compare(a, b) < 0;
  });
  for (size_t i = 0; i < lines.size(); ++i) {
    bool equal = i > 0 && collator.Compare(lines[i - 1], lines[i]) == 0;
    std::cout << (equal ? "= " : "  ") << lines[i] << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  wortreg::platform::BinaryStandardStreams();
  std::string mode = argc > 1 ? argv[1] : "";
  wortreg::TextCollator collator(wortreg::platform::CollationLocale());
  if (mode == "pairs") {
    Pairs(collator);
  } else if (mode == "sort") {
    Sort(collator);
  } else {
    std::cerr << "usage: collate pairs|sort <lines\n";
    return 2;
  }
  return 0;
}
