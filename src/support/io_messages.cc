/*
 * Turns an error code into message text: seven codes have a catalogue text of their own, and the
 * others share a general one that shows the number, so 32 gives kIoError filled with "32".
 */
#include "support/io_messages.h"

#include "support/messages.h"

namespace wortreg {

std::string IoFailureMessage(int code) {
  switch (code) {
    case 2: return std::string(MessageText(MessageId::kFileNotFound));
    case 3: return std::string(MessageText(MessageId::kInvalidFileName));
    case 4: return std::string(MessageText(MessageId::kTooManyOpenFiles));
    case 5: return std::string(MessageText(MessageId::kFileAccessDenied));
    case 100: return std::string(MessageText(MessageId::kReadBeyondEnd));
    case 101: return std::string(MessageText(MessageId::kDiskFull));
    case 106: return std::string(MessageText(MessageId::kInvalidNumericInput));
    default: return Say(MessageId::kIoError, {std::to_string(code)});
  }
}

}  // namespace wortreg
