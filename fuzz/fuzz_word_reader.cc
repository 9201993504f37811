// The word reader and the program's scanner, over any bytes and buffer
// size, against a model of what a word is.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "reference_index.h"
#include "text/read_word.h"
#include "text/word_scanner.h"

namespace {

// The words of a text: from each letter not inside a word, the letters and
// apostrophes that follow, lower-cased; the input ends at the first 0x1A.
std::vector<std::string> ModelWords(std::string_view text) {
  text = text.substr(0, text.find('\x1A'));
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  std::vector<std::string> words;
  for (size_t i = 0; i < text.size();) {
    if (!letter(text[i])) {
      ++i;
      continue;
    }
    std::string word;
    while (i < text.size() && (letter(text[i]) || text[i] == '\'')) {
      word += text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
      ++i;
    }
    words.push_back(word);
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wortreg::fuzz::FuzzReader reader(data, size);
  size_t buffer_size = 1 + reader.Byte();
  std::string_view text = reader.Rest();
  std::vector<std::string> expected = ModelWords(text);

  if (wortreg::testing::ReadAllWords(text, buffer_size) != expected) std::abort();

  wortreg::BufferedInput fast(buffer_size);
  fast.OpenBytes(text);
  std::vector<std::string> scanned;
  wortreg::ScanWords(fast, [&](wortreg::WordBatch batch) {
    for (std::string_view w : batch) scanned.emplace_back(w);
  });
  fast.Close();
  if (scanned != expected) std::abort();
  return 0;
}
