// Windows compares in levels (the sort key's sections): the primary weights
// of the letters and symbols, then their diacritic weights, then their case
// weights, and last the special weights of the punctuation characters, each
// with its place (the primary weights before it). A mark adds its diacritic
// weight to the letter's before it (or stands alone at the start), byte
// arithmetic; trailing diacritic and case weights of 2 or less count for
// nothing; of two sections one the start of the other, the shorter comes
// first. With NORM_IGNORECASE the case weights hold no letter case.
#include "collation/windows_weights.h"

#include <algorithm>
#include <cstring>

namespace wortreg {
namespace {

constexpr int kNonspace = 1;
constexpr int kPunctuation = 6;

bool IsPrivateUse(int script) { return script >= 169 && script <= 175; }

// A string's weights, a section each.
struct Sections {
  std::string primary, diacritic, letter_case, special;
};

// The longest sequence of bytes starting `text` that weighs as one letter.
const WindowsWeights::Sequence* FindSequence(const WindowsWeights& weights, std::string_view text) {
  const WindowsWeights::Sequence* found = nullptr;
  const WindowsWeights::Sequence* end = weights.sequences + weights.sequence_count;
  const WindowsWeights::Sequence* s =
      std::lower_bound(weights.sequences, end, text.substr(0, 1),
                       [](const WindowsWeights::Sequence& q, std::string_view first) {
                         return std::string_view(q.bytes, 1) < first;
                       });
  for (; s != end && s->bytes[0] == text[0]; ++s) {
    std::string_view bytes(s->bytes, s->length);
    if (text.substr(0, bytes.size()) == bytes && (found == nullptr || s->length > found->length)) {
      found = s;
    }
  }
  return found;
}

void AddElement(uint32_t element, Sections& out) {
  int script = static_cast<int>(element >> 24);
  char primary = static_cast<char>(element >> 16), diacritic = static_cast<char>(element >> 8),
       letter_case = static_cast<char>(element);
  if (script == kNonspace) {
    if (out.diacritic.empty()) {
      out.diacritic += diacritic;
    } else {
      out.diacritic.back() = static_cast<char>(out.diacritic.back() + diacritic);
    }
  } else if (script == kPunctuation) {
    uint16_t place = static_cast<uint16_t>(-static_cast<int>(out.primary.size() / 2) - 1);
    out.special += static_cast<char>(place >> 8);
    out.special += static_cast<char>(place);
    out.special += primary;
    out.special += diacritic;
  } else {
    out.primary += static_cast<char>(script);
    out.primary += primary;
    if (IsPrivateUse(script)) {
      out.primary += diacritic;
    } else {
      out.diacritic += diacritic;
    }
    out.letter_case += letter_case;
  }
}

void DropTrailingTwos(std::string& section) {
  while (!section.empty() && static_cast<unsigned char>(section.back()) <= 2) section.pop_back();
}

Sections Weigh(const WindowsWeights& weights, std::string_view text) {
  Sections out;
  while (!text.empty()) {
    uint16_t offset, count;
    size_t length = 1;
    if (const WindowsWeights::Sequence* s =
            weights.sequence_count > 0 ? FindSequence(weights, text) : nullptr) {
      offset = s->offset;
      count = s->count;
      length = s->length;
    } else {
      const WindowsWeights::Letter& letter = weights.bytes[static_cast<unsigned char>(text[0])];
      offset = letter.offset;
      count = letter.count;
    }
    for (uint16_t k = 0; k < count; ++k) AddElement(weights.elements[offset + k], out);
    text.remove_prefix(length);
  }
  DropTrailingTwos(out.diacritic);
  DropTrailingTwos(out.letter_case);
  return out;
}

// Bytes first, then the shorter first.
int CompareSection(const std::string& a, const std::string& b) {
  int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c != 0) return c;
  return (a.size() > b.size()) - (a.size() < b.size());
}

// A section in a key: each 00 byte as 00 FF, then 00 00, so that memcmp
// orders the keys as CompareSection the sections.
void AppendSection(const std::string& section, std::string& out) {
  for (char c : section) {
    out += c;
    if (c == '\0') out += '\xFF';
  }
  out += '\0';
  out += '\0';
}

}  // namespace

const WindowsWeights* FindWindowsWeights(const std::string& locale) {
  std::string language = locale.substr(0, locale.find_first_of("_-@."));
  for (size_t i = 0; i < kWindowsWeightsCount; ++i) {
    if (language == kWindowsWeights[i].language) return &kWindowsWeights[i];
  }
  return nullptr;
}

int CompareByWeights(const WindowsWeights& weights, std::string_view a, std::string_view b) {
  Sections left = Weigh(weights, a), right = Weigh(weights, b);
  if (int c = CompareSection(left.primary, right.primary)) return c;
  if (int c = CompareSection(left.diacritic, right.diacritic)) return c;
  if (int c = CompareSection(left.letter_case, right.letter_case)) return c;
  return CompareSection(left.special, right.special);
}

void AppendKeyByWeights(const WindowsWeights& weights, std::string_view text, std::string& out) {
  Sections sections = Weigh(weights, text);
  AppendSection(sections.primary, out);
  AppendSection(sections.diacritic, out);
  AppendSection(sections.letter_case, out);
  AppendSection(sections.special, out);
}

uint64_t PrimaryHashByWeights(const WindowsWeights& weights, std::string_view text) {
  Sections sections = Weigh(weights, text);
  uint64_t hash = 0xCBF29CE484222325ull;
  for (unsigned char c : sections.primary) hash = (hash ^ c) * 0x100000001B3ull;
  return hash;
}

}  // namespace wortreg
