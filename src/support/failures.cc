/*
 * Builds failure messages and recognises exhausted memory. The catalogue constructor joins the
 * pieces of a text around the inserted values and notes where the user's bytes lie.
 */
#include "support/failures.h"

#include <new>
#include <stdexcept>
#include <vector>

#include "support/io_messages.h"

namespace wortreg {

Exception::Exception(MessageId message, std::string_view user,
                     std::initializer_list<std::string_view> values) {
  std::vector<std::string_view> pieces = MessagePieces(message);
  message_.assign(pieces[0]);
  user_begin_ = message_.size();
  message_ += user;
  user_end_ = message_.size();
  const std::string_view* value = values.begin();
  // The user's bytes already fill the gap before piece 1, so values start before piece 2; with too
  // few values, the later gaps stay empty.
  for (size_t i = 1; i < pieces.size(); ++i) {
    if (i > 1 && value != values.end()) message_ += *value++;
    message_ += pieces[i];
  }
}

EInOutError::EInOutError(int code)
    : Exception(IoFailureMessage(code)), code_(code) {}

EOutOfMemory& OutOfMemory() {
  static EOutOfMemory failure(MessageId::kOutOfMemory);
  return failure;
}

bool IsOutOfMemory(std::exception_ptr failure) {
  // Rethrowing a null exception_ptr is undefined, so null is answered first.
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (const std::length_error&) {
    return true;
  } catch (const EOutOfMemory&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace wortreg
