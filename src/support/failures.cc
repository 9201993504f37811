#include "support/failures.h"

#include "support/io_messages.h"

namespace wortreg {

EInOutError::EInOutError(int code)
    : Exception(IoFailureMessage(code)), code_(code) {}

EOutOfMemory& OutOfMemory() {
  static EOutOfMemory failure("Zu wenig Arbeitsspeicher");
  return failure;
}

}  // namespace wortreg
