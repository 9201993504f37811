// The failure classes. Every failure the program raises is one of these; each
// carries its message as code page 1252 bytes, and remembers where in the
// program it was raised so that the report of a failure after start-up can
// name that place.
#ifndef WORTREG_SUPPORT_FAILURES_H_
#define WORTREG_SUPPORT_FAILURES_H_

#include <cstddef>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "support/messages.h"

namespace wortreg {

class Exception {
 public:
  // A message of the program's own text alone.
  explicit Exception(std::string message) : message_(std::move(message)) {}
  // A message of the catalogue: its text alone.
  explicit Exception(MessageId message) : message_(MessageText(message)) {}
  // A message of the catalogue whose first "{}" holds bytes of the user's
  // (a file name, a word) and whose others hold `values`, which are the
  // program's own text.
  template <class... Values>
  Exception(MessageId message, std::string_view user, const Values&... values)
      : Exception(message, user, {std::string_view(values)...}) {}
  Exception(MessageId message, std::string_view user, std::initializer_list<std::string_view> values);
  virtual ~Exception() = default;

  // The kind name shown in reports: the name of the most derived class.
  virtual const char* ClassName() const { return "Exception"; }
  const std::string& Message() const { return message_; }
  // Where the user's bytes stand in Message(): [UserBegin(), UserEnd()),
  // empty when it holds none. Reports show them as they are, never
  // converted as the program's own text may be.
  size_t UserBegin() const { return user_begin_; }
  size_t UserEnd() const { return user_end_; }

  // Address of the instruction that raised the failure; null if unknown.
  const void* RaiseAddress() const { return raise_address_; }
  void SetRaiseAddress(const void* address) { raise_address_ = address; }

 private:
  std::string message_;
  size_t user_begin_ = 0, user_end_ = 0;
  const void* raise_address_ = nullptr;
};

// `kind` is the name the reports print for the class.
#define WORTREG_FAILURE_CLASS(Name, Parent, kind)               \
  class Name : public Parent {                                  \
   public:                                                      \
    using Parent::Parent;                                       \
    const char* ClassName() const override { return kind; }     \
  }

// A failed operation on a text file (the input text, standard input). The
// message follows from the Windows system error code alone.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code);
  const char* ClassName() const override { return "EInOutError"; }
  int Code() const { return code_; }

 private:
  int code_;
};

WORTREG_FAILURE_CLASS(EHeapException, Exception, "EHeapException");
WORTREG_FAILURE_CLASS(EOutOfMemory, EHeapException, "EOutOfMemory");
WORTREG_FAILURE_CLASS(EStreamError, Exception, "EStreamError");
WORTREG_FAILURE_CLASS(EFOpenError, EStreamError, "EFOpenError");
WORTREG_FAILURE_CLASS(EFCreateError, EStreamError, "EFCreateError");
WORTREG_FAILURE_CLASS(EFilerError, EStreamError, "EFilerError");
WORTREG_FAILURE_CLASS(EWriteError, EFilerError, "EWriteError");

#undef WORTREG_FAILURE_CLASS

// The one EOutOfMemory object. It is made before start-up so that reporting
// exhausted memory never needs memory.
EOutOfMemory& OutOfMemory();

// Whether `failure` is exhausted memory, in any of the forms it takes:
// std::bad_alloc, std::length_error (a string or vector asked to grow past
// its limit) or EOutOfMemory.
bool IsOutOfMemory(std::exception_ptr failure);

// Throws a failure of class E made from args, remembering the caller's
// address as the place of the raise. Never inlined, so that the return
// address is the raise site in the caller.
template <class E, class... Args>
[[noreturn]] __attribute__((noinline)) void Raise(Args&&... args) {
  E failure(std::forward<Args>(args)...);
  failure.SetRaiseAddress(__builtin_return_address(0));
  throw failure;
}

}  // namespace wortreg

#endif  // WORTREG_SUPPORT_FAILURES_H_
