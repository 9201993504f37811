#include "stemming/rule_set.h"

#include <gtest/gtest.h>

namespace wortreg {
namespace {

// A word is a stop word when it compares equal to one, whether or not the
// lookup by primary weights can answer for it.
TEST(StopWordsTest, AWordEqualToAStopWordIsOne) {
  struct Case {
    const char* locale;
    const char* word;
    bool stop;
  } cases[] = {
      {"", "the", true},        {"", "THE", true},      {"", "them", false},
      {"", "th", false},        {"", "strasse", true},  {"", "stra\xDF" "e", true},
      {"", "o'clock", true},    {"", "oclock", false},  {"", "o'clock'", false},
      {"", "aeon", true},       {"", "\xE6on", true},   {"", "co-op", true},
      {"", "coop", false},      {"", "", false},        {"", "\xFE" "e", true},
      {"cs_CZ", "chata", true}, {"cs_CZ", "hata", false}, {"cs_CZ", "c'hata", false},
  };
  for (const Case& c : cases) {
    TextCollator collator(c.locale);
    StopWords stop_words(collator);
    for (const char* word : {"The", "STRASSE", "o'clock", "\xE6on", "co-op", "chata"}) {
      stop_words.Add(word);
    }
    EXPECT_EQ(stop_words.Contains(c.word), c.stop) << c.locale << ": " << c.word;
  }
}

}  // namespace
}  // namespace wortreg
