#include "collation/text_collator.h"
#include "collation/tailored_collator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "compare_sign.h"

namespace wortreg {
namespace {

using testing::Sign;

std::string Key(const TextCollator& collator, std::string_view text) {
  std::string key;
  collator.AppendSortKey(text, key);
  return key;
}

// Compare, its reverse and the sort keys agree on a pair.
void ExpectOrder(const TextCollator& collator, std::string_view a, std::string_view b, int sign) {
  EXPECT_EQ(Sign(collator.Compare(a, b)), sign) << a << " / " << b;
  EXPECT_EQ(Sign(collator.Compare(b, a)), -sign) << b << " / " << a;
  EXPECT_EQ(Sign(Key(collator, a).compare(Key(collator, b))), sign) << "keys of " << a << " / " << b;
}

TEST(TextCollatorTest, EqualWhereTheWindowsCollationIsEqual) {
  TextCollator root("");
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"cat", "CAT", 0},
      {"\xC4" "pfel", "\xE4" "PFEL", 0},    // Äpfel, äPFEL
      {"\x8A" "koda", "\x9A" "koda", 0},    // Škoda, škoda
      {"\x9F", "\xFF", 0},                  // Ÿ, ÿ
      {"", "", 0},
      {"stra\xDF" "e", "STRASSE", 0},       // ß is ss
      {"\xE6" "on", "aeon", 0},             // æ is ae, œ oe, þ th
      {"c\x9C" "ur", "coeur", 0},
      {"\xFE" "orn", "thorn", 0},
      {"\xAD" "a\xAD" "b", "ab", 0},        // the soft hyphen counts for nothing
      {"\x88", "^", 0},                     // modifier circumflex, circumflex
      {"cats", "cat's", -1},                // apostrophe and hyphen decide last
      {"coop", "co-op", -1},
      {"co'op", "co-op", -1},
      {"cat's", "catsup", -1},
      {"cat", "cats", -1},
      {"", "a", -1},
      {"x#y", "xy", -1},                    // other punctuation is a character
      {"a", "a1", -1},
      {"z", "\xE9", 1},                     // é
      {"\xE1" "b", "ac", -1},               // accents decide after the letters
      {"\xE4", "\xE3", -1},                 // ä before ã before å
      {"\xE3", "\xE5", -1},
      {"1", "\xB9", -1},                    // ¹ after 1, before 1 with an accent
      {"\xB9", "1\xE1", -1},
      {"\xD7", "\xF7", -1},                 // × and ÷ are no case pair
  };
  for (const Case& c : cases) ExpectOrder(root, c.a, c.b, c.sign);
}

std::vector<std::string> SortedBy(const TextCollator& collator, std::vector<std::string> words) {
  std::stable_sort(words.begin(), words.end(), [&](const std::string& a, const std::string& b) {
    return collator.Compare(a, b) < 0;
  });
  return words;
}

TEST(TextCollatorTest, SpecialCharactersFurtherRightSortFirst) {
  TextCollator root("");
  using Words = std::vector<std::string>;
  for (const Words& sorted : {
           Words{"cant", "can't"},
           Words{"ab'c", "a'bc", "'abc"},
           Words{"angels", "angels'", "angel's"},
           Words{"bos'n", "bo's'n"},
           Words{"abc'", "abc''", "abc'-", "abc-", "ab'c", "ab'c'", "ab''c", "ab-c", "a'bc"},
           Words{"its", "it's", "itsa"},
       }) {
    Words reversed(sorted.rbegin(), sorted.rend());
    EXPECT_EQ(SortedBy(root, reversed), sorted);
  }
}

TEST(TextCollatorTest, OrderFollowsTheLocale) {
  std::vector<std::string> words = {"ina", "hrad", "chata"};
  EXPECT_EQ(SortedBy(TextCollator(""), words),
            (std::vector<std::string>{"chata", "hrad", "ina"}));
  EXPECT_EQ(SortedBy(TextCollator("cs_CZ"), words),
            (std::vector<std::string>{"hrad", "chata", "ina"}));
}

TEST(TextCollatorTest, UnknownLocaleStillCompares) {
  TextCollator odd("xx_YY");
  EXPECT_LT(odd.Compare("a", "b"), 0);
}

TEST(TextCollatorTest, LongStringsCompareAsShortOnes) {
  TextCollator root("");
  std::string a(5000, 'a'), b = a;
  b.insert(4000, "'");
  ExpectOrder(root, a, b, -1);
  ExpectOrder(root, a + "'", b, -1);  // After 5,000 letters, further right than after 4,000.
  ExpectOrder(root, b + "'", a + "''", 1);
  ExpectOrder(root, std::string(300, 'S'), std::string(150, '\xDF'), 0);
}

// The quick hash, where it answers, is the hash of the primary weights;
// it answers for words whose letters start a contraction but do not meet
// its next letter ("l" of Catalan "l\xB7l" in "hello").
TEST(TextCollatorTest, TheFastPrimaryHashIsThePrimaryHash) {
  const std::string alphabet = "aAcChHlLsSzZ4'-\xB7\xDF\xE6\xE5\xF1\xAD";
  std::mt19937 random(7);
  for (const char* locale : {"", "ca_ES", "cs_CZ", "da_DK", "es_ES@collation=traditional", "hu_HU"}) {
    TextCollator collator(locale);
    for (int i = 0; i < 20000; ++i) {
      std::string word(random() % 7, ' ');
      for (char& c : word) c = alphabet[random() % alphabet.size()];
      uint64_t hash;
      if (collator.FastPrimaryHash(word, hash)) {
        EXPECT_EQ(hash, collator.PrimaryHash(word)) << locale << ": " << word;
      }
    }
  }
  TextCollator root("");
  uint64_t hash;
  for (const char* word : {"hello", "LLAMA", "4all", "\x80l"}) {
    EXPECT_TRUE(root.FastPrimaryHash(word, hash)) << word;
  }
  EXPECT_FALSE(root.FastPrimaryHash("col\xB7lecci\xF3", hash));
}

// Where two words have quick keys that differ, the keys order them as
// Compare does; so words that compare equal have the same quick key. The
// locales: contractions (Czech "ch", Danish "aa", Hungarian "dzs"), French
// accents from the back, letters written with several on Windows, the
// recorded weights (no quick keys).
TEST(TextCollatorTest, DifferentQuickKeysOrderAsCompare) {
  const std::string alphabet = "aAcChHsSzZdDt4'-\xB7\xDF\xE6\xE5\xE9\xF1\xAD\x9A\xFE";
  std::mt19937 random(8);
  for (const char* locale : {"", "de_DE", "fr_FR", "cs_CZ", "da_DK", "hu_HU", "sv_SE", "ru_RU", "ja_JP"}) {
    TextCollator collator(locale);
    std::vector<std::string> words, keys;
    for (int i = 0; i < 3000; ++i) {
      std::string word(random() % 6, ' '), key;
      for (char& c : word) c = alphabet[random() % alphabet.size()];
      if (!collator.AppendQuickKey(word, key)) continue;
      ASSERT_FALSE(key.empty());
      EXPECT_EQ(key[0], '\0');
      words.push_back(word);
      keys.push_back(key);
    }
    if (std::string(locale) == "ja_JP") {
      EXPECT_TRUE(words.empty());
      continue;
    }
    EXPECT_GT(words.size(), 300u) << locale;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
      for (size_t j = i + 1; j < std::min(words.size(), i + 40); ++j) {
        int by_keys = keys[i].compare(keys[j]);
        if (by_keys == 0) continue;
        int compared = collator.Compare(words[i], words[j]);
        ASSERT_EQ(by_keys < 0, compared < 0) << locale << ": " << words[i] << " / " << words[j];
        ASSERT_NE(compared, 0) << locale << ": " << words[i] << " / " << words[j];
      }
    }
  }
}

// The index drops a stem whose case folding it has met: strings of the
// same folding must compare equal, also where letter case parts letters
// that would be one ("cS" is no "cs" in Czech and Hungarian on Windows).
TEST(TextCollatorTest, StringsOfTheSameFoldingCompareEqual) {
  const std::string alphabet = "aAcChHsSyYzZtTdD'\xE6\xC6\xE5\xC5\x82\x81`";
  std::mt19937 random(9);
  for (const char* locale : {"", "cs_CZ", "da_DK", "hu_HU", "ja_JP", "zh_CN"}) {
    TextCollator collator(locale);
    for (int i = 0; i < 20000; ++i) {
      std::string word(1 + random() % 5, ' ');
      for (char& c : word) c = alphabet[random() % alphabet.size()];
      std::string other = word;
      for (char& c : other) {
        if (random() % 2 == 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
      std::string scratch_a, scratch_b;
      if (collator.CaseFolding(word, scratch_a) == collator.CaseFolding(other, scratch_b)) {
        ASSERT_EQ(Sign(collator.Compare(word, other)), 0) << locale << ": " << word << " / " << other;
      }
    }
  }
}

// In the double-byte code pages a lead byte and the byte after it, whatever
// that is, are one character; a lead byte at the end is the code page's
// default character (932: U+30FB, the others: "?"). Full-width letters
// equal in either case. As recorded under Wine.
TEST(TextCollatorTest, DoubleByteCodePagesReadALeadByteWithTheByteAfterIt) {
  struct Case {
    const char* locale;
    std::string a, b;
    int want;
  };
  const Case cases[] = {
      {"ja_JP", "\x82\x60", "\x82\x81", 0},       // Full-width A and a.
      {"ja_JP", "A\x82\x60", "a\x82\x81", 0},
      {"ja_JP", "A", "\x82\x60", -1},              // Full-width is not ASCII.
      {"ja_JP", "a\x81", "a\x81'", 0},             // No character: both the default one.
      {"ja_JP", "a\x81 ", "a\x81-", 0},
      {"ja_JP", "a\x81'", "a'", 1},                 // The apostrophe is no special character here.
      {"ja_JP", "a\xA0", "a\xFF", -1},              // U+F8F0 and U+F8F3.
      {"zh_CN", "a\x81", "a?", 0},
      {"zh_CN", "\xA3\xC1", "\xA3\xE1", 0},
      {"ko_KR", "\xA3\xC1", "\xA3\xE1", 0},
      {"ko_KR", "a\x81", "a?", 0},
      {"zh_TW", "\xA2\xCF", "\xA2\xE9", 0},
      {"zh_TW", "a\x81", "a?", 0},
      // Where the order is ICU's (no recorded weights), the same reading.
      {"zh_SG", "a\x81", "a?", 0},
      {"zh_SG", "\xA3\xC1", "\xA3\xE1", 0},
      {"zh_HK", "a\x81", "a?", 0},
      {"zh_HK", "\xA2\xCF", "\xA2\xE9", 0},
  };
  for (const Case& c : cases) {
    TextCollator collator(c.locale);
    EXPECT_EQ(Sign(collator.Compare(c.a, c.b)), c.want) << c.locale << ": " << c.a << " / " << c.b;
    EXPECT_EQ(Sign(Key(collator, c.a).compare(Key(collator, c.b))), c.want)
        << c.locale << ": " << c.a << " / " << c.b;
    EXPECT_EQ(Sign(collator.Compare(c.b, c.a)), -c.want) << c.locale;
  }
}

// The order CompareStringA gives the strings of tests/collation, recorded
// under Wine by scripts/record_collation.sh: each line "= " where it equals
// the line before, else "  " (and greater).
struct Recorded {
  std::vector<std::string> strings;
  std::vector<bool> equal_to_previous;
};

Recorded ReadRecorded(const std::string& name) {
  std::ifstream in(std::string(WORTREG_SOURCE_DIR) + "/tests/collation/" + name, std::ios::binary);
  Recorded recorded;
  std::string line;
  while (std::getline(in, line)) {
    recorded.equal_to_previous.push_back(line.compare(0, 2, "= ") == 0);
    recorded.strings.push_back(line.substr(2));
  }
  return recorded;
}

std::string Escaped(const std::string& s) {
  std::ostringstream out;
  for (unsigned char c : s) {
    if (c >= 0x21 && c < 0x7F) {
      out << c;
    } else {
      out << "\\x" << std::hex << static_cast<int>(c);
    }
  }
  return out.str();
}

// The locale ("" for none set) whose recorded order a test holds.
class RecordedOrderTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RecordedOrderTest, NeighboursCompareAsTheWindowsCollationSays) {
  std::string locale = GetParam();
  Recorded recorded = ReadRecorded(locale.empty() ? "windows_order.txt" : "windows_order." + locale + ".txt");
  ASSERT_GT(recorded.strings.size(), 7000u);
  TextCollator collator(locale);
  int failures = 0;
  for (size_t i = 1; i < recorded.strings.size() && failures < 20; ++i) {
    const std::string& a = recorded.strings[i - 1];
    const std::string& b = recorded.strings[i];
    int want = recorded.equal_to_previous[i] ? 0 : -1;
    int got = Sign(collator.Compare(a, b));
    int by_keys = Sign(Key(collator, a).compare(Key(collator, b)));
    if (got != want || by_keys != want) {
      ++failures;
      ADD_FAILURE() << "line " << i + 1 << ": " << Escaped(a) << " / " << Escaped(b) << ": want "
                    << want << ", Compare " << got << ", keys " << by_keys;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, RecordedOrderTest,
                         ::testing::Values("", "de_DE", "cs_CZ", "sv_SE", "es_ES", "tr_TR", "hu_HU",
                                           "da_DK", "nb_NO", "fr_FR", "pl_PL", "fi_FI", "lt_LT",
                                           "ru_RU", "el_GR", "uk_UA", "sk_SK", "ro_RO", "he_IL",
                                           "ar_SA", "vi_VN", "th_TH", "ja_JP", "zh_CN", "zh_TW",
                                           "ko_KR"));

}  // namespace
}  // namespace wortreg

namespace wortreg {
namespace {

// The collator built ahead with the program is the one its rules make now.
TEST(TailoredCollatorTest, ThePrebuiltCollatorIsTheBuiltOne) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* built = BuildTailoredCollator("", status);
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  std::string binary(static_cast<size_t>(ucol_cloneBinary(built, nullptr, 0, &status)), '\0');
  status = U_ZERO_ERROR;
  ucol_cloneBinary(built, reinterpret_cast<uint8_t*>(binary.data()),
                   static_cast<int32_t>(binary.size()), &status);
  PrebuiltCollation prebuilt = WindowsPrebuiltCollation();
  EXPECT_EQ(binary, std::string(reinterpret_cast<const char*>(prebuilt.binary), prebuilt.size));
  ContractionCodeUnits units = ContractionCodeUnitsOf(built, status);
  EXPECT_EQ(units.starting, prebuilt.starting_contraction);
  EXPECT_EQ(units.continuing, prebuilt.continuing_contraction);
  ucol_close(built);
}

}  // namespace
}  // namespace wortreg
