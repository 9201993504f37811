/*
 * Tests the catalogue through its public functions: the conversion of the texts, the filling and
 * cutting at the markers, and the place of the user's own bytes in a failure's message.
 */
#include "support/messages.h"

#include <gtest/gtest.h>

#include "support/failures.h"

namespace wortreg {
namespace {

// Every text of the catalogue is there in code page 1252: its German
// letters as single bytes, nothing of their UTF-8 form left.
TEST(MessagesTest, EveryTextIsInCodePage1252) {
  for (int i = 0; i < static_cast<int>(MessageId::kCount); ++i) {
    std::string_view text = MessageText(static_cast<MessageId>(i));
    EXPECT_FALSE(text.empty()) << i;
    // 0xC3 leads the UTF-8 form of the German umlauts and ß, 0xE2 that of the en dash.
    EXPECT_EQ(text.find('\xC3'), std::string_view::npos) << i << ": " << text;
    EXPECT_EQ(text.find('\xE2'), std::string_view::npos) << i << ": " << text;
  }
  // The literal is split because a hex escape takes in every hex digit after it, and the c of
  // "cken" is one.
  EXPECT_EQ(MessageText(MessageId::kPressEnter),
            "Dr\xFC" "cken Sie die Eingabetaste, um das Programm zu beenden");
  EXPECT_EQ(MessageText(MessageId::kEndsShorter),
            "Endlosigkeit: ausgeschlossen \x96 jede Regel macht das Wort k\xFCrzer");
}

TEST(MessagesTest, ValuesGoWhereTheTextMarksThem) {
  EXPECT_EQ(Say(MessageId::kOf, {"3", "4"}), "3 von 4");
  EXPECT_EQ(Say(MessageId::kOf, {"3"}), "3 von ") << "a value not given is left out";
  EXPECT_EQ(Say(MessageId::kCannotOpen, {"{}\xFC"}), "Datei {}\xFC kann nicht ge\xF6" "ffnet werden")
      << "a value is put in as it is";
  EXPECT_EQ(MessagePieces(MessageId::kAfterStartupReport),
            (std::vector<std::string_view>{"Exception ", " in Modul ", " bei ", ".\n"}));
}

TEST(MessagesTest, AFailureKnowsWhichBytesAreTheUsers) {
  Exception failure(MessageId::kTableLine, "r\xFC.table", "7", "x");
  EXPECT_EQ(failure.Message(), "Tabelle r\xFC.table, Zeile 7: x");
  // "Tabelle " has 8 bytes and the file name 8 more, so the range should run from 8 to 16.
  EXPECT_EQ(failure.Message().substr(failure.UserBegin(), failure.UserEnd() - failure.UserBegin()),
            "r\xFC.table");
}

}  // namespace
}  // namespace wortreg
