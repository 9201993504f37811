#include "support/failures.h"

#include <gtest/gtest.h>

#include "support/io_messages.h"

namespace wortreg {
namespace {

TEST(FailuresTest, ClassesHaveTheirNamesAndParents) {
  EWriteError write("x");
  EXPECT_STREQ(write.ClassName(), "EWriteError");
  EXPECT_NE(dynamic_cast<EFilerError*>(&write), nullptr);
  EXPECT_NE(dynamic_cast<EStreamError*>(&write), nullptr);
  EFOpenError open("x");
  EFCreateError create("x");
  EXPECT_STREQ(open.ClassName(), "EFOpenError");
  EXPECT_STREQ(create.ClassName(), "EFCreateError");
  EXPECT_NE(dynamic_cast<EStreamError*>(&open), nullptr);
  EXPECT_EQ(dynamic_cast<EFilerError*>(static_cast<Exception*>(&open)), nullptr);
  EXPECT_NE(dynamic_cast<EHeapException*>(&OutOfMemory()), nullptr);
  EXPECT_STREQ(OutOfMemory().ClassName(), "EOutOfMemory");
  EXPECT_EQ(OutOfMemory().Message(), "Zu wenig Arbeitsspeicher");
  EXPECT_EQ(&OutOfMemory(), &OutOfMemory());
}

TEST(FailuresTest, InOutErrorCarriesCodeAndItsMessage) {
  struct Case {
    int code;
    const char* message;
  } cases[] = {
      {2, "Datei nicht gefunden"},
      {3, "Ung\xFC" "ltiger Dateiname"},
      {4, "Zu viele ge\xF6" "ffnete Dateien"},
      {5, "Dateizugriff verweigert"},
      {100, "Versuch hinter dem Dateiende zu lesen"},
      {101, "Zu wenig Speicherplatz"},
      {106, "Ung\xFC" "ltige numerische Eingabe"},
      {32, "E/A-Fehler 32"},
      {1117, "E/A-Fehler 1117"},
  };
  for (const Case& c : cases) {
    EInOutError failure(c.code);
    EXPECT_EQ(failure.Code(), c.code);
    EXPECT_EQ(failure.Message(), c.message) << c.code;
    EXPECT_STREQ(failure.ClassName(), "EInOutError");
  }
}

TEST(FailuresTest, RaiseThrowsTheClassAndRemembersWhere) {
  try {
    Raise<EFCreateError>("Datei a b kann nicht erstellt werden");
    FAIL();
  } catch (const Exception& failure) {
    EXPECT_STREQ(failure.ClassName(), "EFCreateError");
    EXPECT_EQ(failure.Message(), "Datei a b kann nicht erstellt werden");
    EXPECT_NE(failure.RaiseAddress(), nullptr);
  }
}

}  // namespace
}  // namespace wortreg
