// Writes the strings whose order the collation fixture records, one a line:
// every byte of the code page alone and between letters, the special
// characters in every place and pairing, the letters that expand ("ß",
// "æ", "þ", "½") beside their expansions, the middle dot after an l, the
// letters some locales write with two in every mix of case, and random
// strings over letters, accents, digits, symbols, dashes and controls. The same bytes every run.
// With --double-byte, the strings for the double-byte code pages instead:
// each lead byte with a spread of bytes after it, with bytes that make no
// character and at the end of the string; the full-width letters in both
// cases; kana and the marks that repeat them; random strings of such pairs
// among letters and special characters.
//
//   collation_probes [--double-byte] > probes.txt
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

// Prints each string once, a line each, in an order that is not sorted.
// Strings holding a line end are left out.
void PrintOnceShuffled(const std::vector<std::string>& strings, std::mt19937& rng) {
  std::set<std::string> seen;
  std::vector<std::string> unique;
  for (const std::string& s : strings) {
    if (s.find_first_of("\r\n") == std::string::npos && seen.insert(s).second) unique.push_back(s);
  }
  std::shuffle(unique.begin(), unique.end(), rng);
  for (const std::string& s : unique) std::printf("%s\n", s.c_str());
}

// The strings for the double-byte code pages (932, 936, 949, 950).
std::vector<std::string> DoubleByteProbes(std::mt19937& rng) {
  std::vector<std::string> out;
  auto pair = [](int lead, int next) {
    return std::string{static_cast<char>(lead), static_cast<char>(next)};
  };
  for (int lead = 0x81; lead < 0xFF; ++lead) {
    for (int next : {0x40, 0x41, 0x5C, 0x7E, 0x80, 0xA0, 0xA1, 0xBF, 0xE0, 0xFC, 0xFE}) {
      out.push_back(pair(lead, next));
      out.push_back(Fill("a%b", pair(lead, next)));
    }
    for (const char* p : {"%", "a%", "%a", "a%b"}) {
      for (int next : {0x20, 0x27, 0x2D, 0x01, 0x7F}) out.push_back(Fill(p, pair(lead, next)));
      if (p[std::string(p).size() - 1] == '%') out.push_back(Fill(p, std::string(1, static_cast<char>(lead))));
    }
  }
  // Full-width letters (932: 82 60 / 82 81; 936 and 949: A3 C1 / A3 E1;
  // 950: A2 CF / A2 E9), beside each other and the ASCII ones.
  const int lower_starts[][3] = {{0x82, 0x60, 0x81}, {0xA3, 0xC1, 0xE1}, {0xA2, 0xCF, 0xE9}};
  for (const auto& l : lower_starts) {
    for (int k = 0; k < 26; ++k) {
      std::string upper = pair(l[0], l[1] + k), lower = pair(l[0], l[2] + k);
      std::string ascii(1, static_cast<char>('a' + k));
      for (const std::string& x : {upper, lower}) {
        for (const char* p : {"%", "a%", "%a", "x%y", "%'", "%-"}) out.push_back(Fill(p, x));
        out.push_back(x + ascii);
        out.push_back(ascii + x);
      }
    }
  }
  // Kana and the marks that repeat the kana before them (932: the prolonged
  // sound mark, the iteration marks, the half-width prolonged sound mark):
  // after kana of each kind, after other characters, at the start, twice.
  const std::vector<std::string> kana = {"\x82\xA0", "\x83\x41", "\xB1", "\x82\x9F", "\x83\x94",
                                         "\x82\xAA", "a", "'", "1", "\x88\x9F", ""};
  const std::vector<std::string> marks = {"\x81\x5B", "\x81\x54", "\x81\x55", "\x81\x52",
                                          "\x81\x53", "\x81\x58", "\xB0"};
  for (const std::string& k : kana) {
    for (const std::string& m : marks) {
      for (const char* tail : {"", "a", "\x82\xA0", "'"}) {
        out.push_back(k + m + tail);
        out.push_back(k + m + m + tail);
        out.push_back(k + "'" + m + tail);
      }
    }
    for (const std::string& other : kana) out.push_back(k + other);
  }
  std::string alphabet = "abcxyzABZ''--\x01~\\";
  for (int i = 0; i < 4000; ++i) {
    int n = 1 + static_cast<int>(rng() % 5);
    std::string s;
    for (int k = 0; k < n; ++k) {
      if (rng() % 2 == 0) {
        s += alphabet[rng() % alphabet.size()];
      } else {
        s += pair(0x81 + static_cast<int>(rng() % 0x7E), 0x40 + static_cast<int>(rng() % 0xBF));
      }
    }
    out.push_back(s);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> out;
  if (argc > 1 && std::string(argv[1]) == "--double-byte") {
    std::mt19937 rng(15);
    PrintOnceShuffled(DoubleByteProbes(rng), rng);
    return 0;
  }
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
  PrintOnceShuffled(out, rng);
  return 0;
}
