// Windows compares in levels (the sort key's sections): the primary weights
// of the characters, then their diacritic weights, then their case weights,
// then the kana weights (where both strings hold kana), and last the
// special weights of the punctuation characters, each with its place (the
// primary weights before it). A mark adds its diacritic weight to the
// letter's before it (or stands alone at the start), byte arithmetic;
// trailing diacritic and case weights of 2 or less count for nothing, as do
// trailing kana weights that say nothing. Of two sections one the start of
// the other, the shorter comes first, but for three of the four kana
// sections the longer. With NORM_IGNORECASE the case weights hold no
// letter case.
#include "collation/windows_weights.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace wortreg {
namespace {

constexpr int kNonspace = 1;
constexpr int kEastAsia = 3;
constexpr int kExtensionA = 5;
constexpr int kPunctuation = 6;
constexpr int kKana = 34;
constexpr uint8_t kFullWidth = 0x01, kFullSize = 0x02, kKatakana = 0x20;
// What NORM_IGNORECASE leaves of a case weight: no upper case, no subscript.
constexpr uint8_t kCaseMask = 0x27;
// The kana weights that say nothing, of each kana section.
constexpr uint8_t kKanaIgnored[4] = {0xC4 | kFullSize, 0x03, 0xC4 | kKatakana, 0xC4 | kFullWidth};

struct Element {
  int script;
  uint8_t primary, diacritic, letter_case;
};

Element Unpack(uint32_t e) {
  return {static_cast<int>(e >> 24), static_cast<uint8_t>(e >> 16), static_cast<uint8_t>(e >> 8),
          static_cast<uint8_t>(e)};
}

// A string's weights, a section each.
struct Sections {
  std::string primary, diacritic, letter_case, special;
  std::string kana[4];
  bool has_kana = false;
};

class Weigher {
 public:
  explicit Weigher(const WindowsWeights& weights) : weights_(weights) {}

  Sections Weigh(std::string_view text) {
    while (!text.empty()) {
      WindowsWeights::Letter letter;
      size_t length = NextCharacter(text, letter);
      history_.push_back(letter);
      for (uint16_t k = 0; k < letter.count; ++k) Add(Unpack(weights_.elements[letter.offset + k]));
      text.remove_prefix(length);
    }
    Finish();
    return std::move(out_);
  }

 private:
  // The weights of the character (or sequence) starting text; its length.
  size_t NextCharacter(std::string_view text, WindowsWeights::Letter& letter) const {
    unsigned char first = static_cast<unsigned char>(text[0]);
    if (weights_.leads != nullptr && weights_.leads[first]) {
      if (text.size() < 2) {
        letter = weights_.bytes[first];
        return 1;
      }
      letter = weights_.pairs[(first - 0x80) * 256 + static_cast<unsigned char>(text[1])];
      return 2;
    }
    if (const WindowsWeights::Sequence* s = FindSequence(text)) {
      letter = {s->offset, s->count};
      return s->length;
    }
    letter = weights_.bytes[first];
    return 1;
  }

  // The longest sequence of bytes starting `text` that weighs as one letter.
  const WindowsWeights::Sequence* FindSequence(std::string_view text) const {
    const WindowsWeights::Sequence* found = nullptr;
    const WindowsWeights::Sequence* end = weights_.sequences + weights_.sequence_count;
    const WindowsWeights::Sequence* s = std::lower_bound(
        weights_.sequences, end, text.substr(0, 1),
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

  bool Wide(int script) const {
    return (script >= 169 && script <= 175) || (weights_.three_byte_cjk && script >= 192 && script <= 239);
  }

  void Add(const Element& e) {
    switch (e.script) {
      case kNonspace:
        if (out_.diacritic.empty()) {
          out_.diacritic += static_cast<char>(e.diacritic);
        } else {
          out_.diacritic.back() = static_cast<char>(out_.diacritic.back() + e.diacritic);
        }
        break;
      case kPunctuation: {
        uint16_t place = static_cast<uint16_t>(-static_cast<int>(out_.primary.size() / 2) - 1);
        out_.special += static_cast<char>(place >> 8);
        out_.special += static_cast<char>(place);
        out_.special += static_cast<char>(e.primary);
        out_.special += static_cast<char>(e.diacritic);
        break;
      }
      case kEastAsia:
        AddKana(e);
        break;
      case kExtensionA:
        out_.primary += "\xFD\xFF";
        out_.primary += static_cast<char>(e.primary);
        out_.primary += static_cast<char>(e.diacritic);
        out_.diacritic += '\x02';
        out_.letter_case += '\x02';
        break;
      default:
        AddNormal(e);
    }
  }

  void AddNormal(const Element& e) {
    out_.primary += static_cast<char>(e.script);
    out_.primary += static_cast<char>(e.primary);
    if (Wide(e.script)) {
      out_.primary += static_cast<char>(e.diacritic);
    } else {
      out_.diacritic += static_cast<char>(e.diacritic);
    }
    out_.letter_case += static_cast<char>(e.letter_case);
  }

  // A kana, or a kana mark (primary 0 or 1), which weighs as the kana
  // before it (the prolonged sound mark with its own width), as any other
  // character before it itself, and alone as FF FF.
  void AddKana(const Element& e) {
    uint8_t primary = e.primary, case_weight = e.letter_case & kCaseMask, extra = 3;
    if (primary <= 1) {
      const Element* before = KanaBefore();
      if (before == nullptr) {
        out_.primary += "\xFF\xFF";
        return;
      }
      if (before->script != kEastAsia) {  // Repeated, in one case.
        Element repeated = *before;
        if (repeated.script == kPunctuation) repeated.diacritic >>= 3;
        repeated.letter_case = 2;
        AddNormal(repeated);
        return;
      }
      case_weight = before->letter_case & kCaseMask;
      extra = static_cast<uint8_t>(4 + e.primary);
      primary = before->primary;
      if (e.primary == 1) {
        primary &= 0x87;
        case_weight = static_cast<uint8_t>((case_weight & ~kFullWidth) | (e.letter_case & kFullWidth));
      }
    }
    out_.kana[0] += static_cast<char>(0xC4 | (case_weight & kFullSize));
    out_.kana[1] += static_cast<char>(extra);
    out_.kana[2] += static_cast<char>(0xC4 | (case_weight & kKatakana));
    out_.kana[3] += static_cast<char>(0xC4 | (case_weight & kFullWidth));
    out_.has_kana = true;
    out_.primary += static_cast<char>(kKana);
    out_.primary += static_cast<char>(primary);
    out_.diacritic += static_cast<char>(e.diacritic);
    out_.letter_case += '\x02';
  }

  // The character a kana mark repeats: the last one before it that weighs
  // (marks and kana marks passed over); null where there is none or it is
  // weighed as several.
  const Element* KanaBefore() {
    for (size_t i = history_.size() - 1; i-- > 0;) {
      const WindowsWeights::Letter& letter = history_[i];
      if (letter.count == 0) continue;
      if (letter.count > 1) return nullptr;
      before_ = Unpack(weights_.elements[letter.offset]);
      if (before_.script == kNonspace) continue;
      if (before_.script == kEastAsia && before_.primary <= 1) continue;
      return &before_;
    }
    return nullptr;
  }

  void Finish() {
    auto drop = [](std::string& section, auto counts_for_nothing) {
      while (!section.empty() && counts_for_nothing(static_cast<unsigned char>(section.back()))) {
        section.pop_back();
      }
    };
    drop(out_.diacritic, [](unsigned char c) { return c <= 2; });
    drop(out_.letter_case, [](unsigned char c) { return c <= 2; });
    for (int k = 0; k < 4; ++k) {
      drop(out_.kana[k], [k](unsigned char c) { return c == kKanaIgnored[k]; });
    }
  }

  const WindowsWeights& weights_;
  std::vector<WindowsWeights::Letter> history_;
  Element before_{};
  Sections out_;
};

// Bytes first, then the shorter first (the longer where longer_first).
int CompareSection(const std::string& a, const std::string& b, bool longer_first = false) {
  int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c != 0) return c;
  int shorter_first = (a.size() > b.size()) - (a.size() < b.size());
  return longer_first ? -shorter_first : shorter_first;
}

// A kana section whose longer string comes first: 3 of the 4.
bool LongerFirst(int kana_section) { return kana_section != 1; }

// A section in a key, so that memcmp orders the keys as CompareSection the
// sections: each 00 byte as 00 FF, then 00 00; where the longer comes
// first, each FF byte as FF 00, then FF FF.
void AppendSection(const std::string& section, std::string& out, bool longer_first = false) {
  const char mark = longer_first ? '\xFF' : '\0';
  for (char c : section) {
    out += c;
    if (c == mark) out += static_cast<char>(~mark);
  }
  out += mark;
  out += mark;
}

}  // namespace

const WindowsWeights* FindWindowsWeights(const std::string& locale) {
  for (size_t i = 0; i < kWindowsWeightsCount; ++i) {
    std::string_view key = kWindowsWeights[i].language;
    if (locale.compare(0, key.size(), key) == 0 &&
        (locale.size() == key.size() || std::strchr("_-@.", locale[key.size()]) != nullptr)) {
      return &kWindowsWeights[i];
    }
  }
  return nullptr;
}

int CompareByWeights(const WindowsWeights& weights, std::string_view a, std::string_view b) {
  Sections left = Weigher(weights).Weigh(a), right = Weigher(weights).Weigh(b);
  if (int c = CompareSection(left.primary, right.primary)) return c;
  if (int c = CompareSection(left.diacritic, right.diacritic)) return c;
  if (int c = CompareSection(left.letter_case, right.letter_case)) return c;
  if (left.has_kana != right.has_kana) return left.has_kana ? 1 : -1;
  if (left.has_kana) {
    for (int k = 0; k < 4; ++k) {
      if (int c = CompareSection(left.kana[k], right.kana[k], LongerFirst(k))) return c;
    }
  }
  return CompareSection(left.special, right.special);
}

void AppendKeyByWeights(const WindowsWeights& weights, std::string_view text, std::string& out) {
  Sections sections = Weigher(weights).Weigh(text);
  AppendSection(sections.primary, out);
  AppendSection(sections.diacritic, out);
  AppendSection(sections.letter_case, out);
  out += sections.has_kana ? '\x01' : '\0';
  if (sections.has_kana) {
    for (int k = 0; k < 4; ++k) AppendSection(sections.kana[k], out, LongerFirst(k));
  }
  AppendSection(sections.special, out);
}

uint64_t PrimaryHashByWeights(const WindowsWeights& weights, std::string_view text) {
  Sections sections = Weigher(weights).Weigh(text);
  uint64_t hash = 0xCBF29CE484222325ull;
  for (unsigned char c : sections.primary) hash = (hash ^ c) * 0x100000001B3ull;
  return hash;
}

}  // namespace wortreg
