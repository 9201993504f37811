/*
 * Checks the failure classes: their printed names and parents, the text chosen for each error
 * code, and what Raise attaches to the object it throws. Expected catalogue texts are looked up
 * rather than spelled out, so rewording a message does not break the tests.
 */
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
  // EFOpenError and EFilerError both derive from EStreamError but not from each other, so this
  // cast gives null.
  EXPECT_EQ(dynamic_cast<EFilerError*>(static_cast<Exception*>(&open)), nullptr);
  EXPECT_NE(dynamic_cast<EHeapException*>(&OutOfMemory()), nullptr);
  EXPECT_STREQ(OutOfMemory().ClassName(), "EOutOfMemory");
  EXPECT_EQ(OutOfMemory().Message(), MessageText(MessageId::kOutOfMemory));
  EXPECT_EQ(&OutOfMemory(), &OutOfMemory());
}

TEST(FailuresTest, InOutErrorCarriesCodeAndItsMessage) {
  struct Case {
    int code;
    std::string message;
  } cases[] = {
      {2, std::string(MessageText(MessageId::kFileNotFound))},
      {3, std::string(MessageText(MessageId::kInvalidFileName))},
      {4, std::string(MessageText(MessageId::kTooManyOpenFiles))},
      {5, std::string(MessageText(MessageId::kFileAccessDenied))},
      {100, std::string(MessageText(MessageId::kReadBeyondEnd))},
      {101, std::string(MessageText(MessageId::kDiskFull))},
      {106, std::string(MessageText(MessageId::kInvalidNumericInput))},
      {32, Say(MessageId::kIoError, {"32"})},
      {1117, Say(MessageId::kIoError, {"1117"})},
  };
  // 32 and 1117 have no case of their own in IoFailureMessage, so they get the general text with
  // the number in it.
  for (const Case& c : cases) {
    EInOutError failure(c.code);
    EXPECT_EQ(failure.Code(), c.code);
    EXPECT_EQ(failure.Message(), c.message) << c.code;
    EXPECT_STREQ(failure.ClassName(), "EInOutError");
  }
}

TEST(FailuresTest, RaiseThrowsTheClassAndRemembersWhere) {
  try {
    Raise<EFCreateError>(MessageId::kCannotCreate, "a b");
    FAIL();
  } catch (const Exception& failure) {
    // Caught by reference to the base, the object is not sliced and still reports the class it was
    // raised as.
    EXPECT_STREQ(failure.ClassName(), "EFCreateError");
    EXPECT_EQ(failure.Message(), Say(MessageId::kCannotCreate, {"a b"}));
    EXPECT_NE(failure.RaiseAddress(), nullptr);
  }
}

}  // namespace
}  // namespace wortreg
