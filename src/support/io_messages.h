// The messages of I/O failures, chosen by Windows system error code.
#ifndef WORTREG_SUPPORT_IO_MESSAGES_H_
#define WORTREG_SUPPORT_IO_MESSAGES_H_

#include <string>

namespace wortreg {

// The message for a failed text-file operation with this error code, as code
// page 1252 bytes. Codes outside the table read "E/A-Fehler <code>".
std::string IoFailureMessage(int code);

}  // namespace wortreg

#endif  // WORTREG_SUPPORT_IO_MESSAGES_H_
