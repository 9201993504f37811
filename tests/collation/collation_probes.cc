// Writes the strings whose order the collation fixture records, one a line:
// every byte of the code page alone and between letters, the special
// characters in every place and pairing, the letters that expand ("ß",
// "æ", "þ", "½") beside their expansions, the middle dot after an l, the
// letters some locales write with two in every mix of case, and random
// strings over letters, accents, digits, symbols, dashes and controls. The same bytes every run.
//
//   collation_probes > probes.txt
#include <cstdio>
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Bytes() {
  std::vector<std::string> bytes;
  for (int b = 1; b < 256; ++b) {
    if (b != '\n' && b != '\r') bytes.push_back(std::string(1, static_cast<char>(b)));
  }
  return bytes;
}

std::string Fill(const std::string& pattern, const std::string& x) {
  std::string out;
  for (char c : pattern) out += c == '%' ? x : std::string(1, c);
  return out;
}

// Every way to put up to `most` of `kinds` into `base`, before any letter
// or at the end.
void Insertions(const std::string& base, const std::vector<std::string>& kinds, int most,
                const std::string& done, size_t at, std::vector<std::string>& out) {
  out.push_back(done + base.substr(at));
  if (most == 0) return;
  for (size_t place = at; place <= base.size(); ++place) {
    for (const std::string& k : kinds) {
      Insertions(base, kinds, most - 1, done + base.substr(at, place - at) + k, place, out);
    }
  }
}

}  // namespace

int main() {
  std::vector<std::string> out;
  for (const std::string& x : Bytes()) {
    for (const char* p : {"%", "a%b", "a%a", "%a", "a%", "%b", "b%", "%%", "a%c", "%z", "z%"}) {
      out.push_back(Fill(p, x));
    }
  }
  const std::vector<std::string> specials = {"'", "-", "\x01", "\x1F", "\x7F", "\x96", "\x97"};
  for (const char* base : {"ab", "abc"}) {
    Insertions(base, specials, 1, "", 0, out);
    Insertions(base, {"'", "-", "\x01"}, 2, "", 0, out);
  }
  for (const char* e : {"ss", "sz", "st", "sr", "ae", "af", "ad", "oe", "of", "th", "tm", "ti",
                        "1/2", "12", "1", "\xDF", "\xE6", "\xC6", "\x9C", "\x8C", "\xFE", "\xDE",
                        "\x99", "\xBD", "\xBC", "\xBE", "\xB2", "\xB9", "\xB3", "\xAA", "\xBA",
                        "\xB5", "\x83", "\x80"}) {
    for (const char* p : {"%", "%'", "'%", "%'a", "a%'", "%a", "a%", "x%y", "%-x", "\xE1%",
                          "%\xE1", "%\x01"}) {
      out.push_back(Fill(p, e));
    }
  }
  std::string alphabet;
  for (int i = 0; i < 6; ++i) alphabet += "abcdefghijklmnopqrstuvwxyz";
  alphabet += "ABCDEZABCDEZ''''''''----";
  alphabet += "\xE9\xE8\xEA\xEB\xE1\xE0\xE2\xE4\xE3\xE5\xE6\xF8\xF6\xFC\xDF\xFE\xF0\xF1\xE7\x9C"
              "\x9A\x9E\xFF\xFD\xC9\xC4\xD6\xDC";
  alphabet += "0123456789#$%&*+/<=>@^\x88_~\xB9\xB2\xB3\xBC\xBD\xBE\xAA\xBA\xB5\x99\x80 \t\x01"
              "\x7F\xAD\x96\x97\x92\x91.,";
  std::mt19937 rng(14);
  const int lengths[] = {1, 2, 2, 3, 3, 3, 4, 4, 5, 6, 7};
  for (int i = 0; i < 5000; ++i) {
    int n = lengths[rng() % 11];
    std::string s;
    for (int k = 0; k < n; ++k) s += alphabet[rng() % alphabet.size()];
    out.push_back(s);
  }
  for (const char* w : {"can't", "cant", "it's", "its", "bos'n", "bo's'n", "angels", "angels'",
                        "angel's", "co-op", "coop", "we're", "were", "don'ts", "dont", "o'clock",
                        "oclock", "'tis", "tis", "ne'er", "neer"}) {
    out.push_back(w);
  }
  // The middle dot after an l, which ICU's root order takes with it as one
  // letter (Catalan) and Windows does not.
  for (const char* w : {"l\xB7", "L\xB7", "l\xB7l", "L\xB7L", "l\xB7L", "l\xB7\xB7", "l\xB7" "a",
                        "l\xB7'", "l'\xB7", "l-\xB7", "al\xB7la", "alla", "col\xB7lecci\xF3",
                        "colleccio", "l!", "l~", "l", "la", "n\xB7", "\xB7l"}) {
    out.push_back(w);
  }
  // The letters that are two in some locale, in every mix of case, alone,
  // between letters and doubled (Hungarian writes "tty" for "tyty"), beside
  // their own letters.
  for (const char* d : {"ch", "aa", "cs", "dz", "dzs", "gy", "ly", "ny", "sz", "ty", "zs", "ll", "ij"}) {
    std::string two = d;
    for (int mix = 0; mix < (1 << two.size()); ++mix) {
      std::string cased = two;
      for (size_t k = 0; k < two.size(); ++k) {
        if (mix & (1 << k)) cased[k] = static_cast<char>(cased[k] - 'a' + 'A');
      }
      for (const char* p : {"%", "a%", "%a", "b%b", "%z"}) out.push_back(Fill(p, cased));
      out.push_back(Fill("a%", std::string(1, cased[0]) + cased));
    }
    out.push_back(Fill("a%", std::string(1, two[0])));
    out.push_back(Fill("a%", two.substr(0, 1) + "z"));
    out.push_back(Fill("a%", two.substr(1)));
    out.push_back(Fill("a%a", two.substr(0, 1)));
  }
  // Each string once, in an order that is not sorted.
  std::set<std::string> seen;
  std::vector<std::string> unique;
  for (const std::string& s : out) {
    if (seen.insert(s).second) unique.push_back(s);
  }
  std::shuffle(unique.begin(), unique.end(), rng);
  for (const std::string& s : unique) std::printf("%s\n", s.c_str());
  return 0;
}
