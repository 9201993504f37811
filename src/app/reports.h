// The two failure reports. Both end the process with exit code 1.
#ifndef WORTREG_APP_REPORTS_H_
#define WORTREG_APP_REPORTS_H_

#include <string>

#include "support/failures.h"

namespace wortreg {

// For a failure during start-up: three lines, then one line of standard
// input is read and thrown away, so that a window opened for the program
// stays until the user has read them.
[[noreturn]] void StartupFailureReport(const Exception& failure);

// For a failure after start-up: one text naming the failure's class, the
// program and the place of the raise, and the message. Needs no memory.
[[noreturn]] void AfterStartupFailureReport(const Exception& failure);

// Address in the caller, as the place where a failure without a raise site
// of its own (exhausted memory) was met.
__attribute__((noinline)) const void* CallerAddress();

}  // namespace wortreg

#endif  // WORTREG_APP_REPORTS_H_
