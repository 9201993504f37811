// Writes a text dense in words that differ only by their apostrophes and
// letter case: short words over a few letters with apostrophes at any
// place (in front, inside, doubled, at the end). The same seed gives the
// same bytes.
//
//   random_words <words> [seed] > text.txt
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: random_words <words> [seed]\n");
    return 2;
  }
  long words = std::atol(argv[1]);
  std::mt19937_64 rng(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
  const std::string letters = "aabeeinosstAEST";
  std::string text;
  for (long w = 0; w < words; ++w) {
    size_t length = 1 + rng() % 6;
    for (size_t i = 0; i <= length; ++i) {
      while (rng() % 4 == 0) text += '\'';  // Before each letter and at the end.
      if (i < length) text += letters[rng() % letters.size()];
    }
    text += (w % 12 == 11) ? '\n' : ' ';
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
