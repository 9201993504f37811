// The bookkeeping of the platform layer's fault seam (InjectFault), shared
// by the POSIX and the Win32 layer.
#ifndef WORTREG_PLATFORM_FAULT_SEAM_H_
#define WORTREG_PLATFORM_FAULT_SEAM_H_

#include "platform/platform.h"

namespace wortreg::platform {

// Counts a call of `operation`. True when this call is to fail; *error is
// then the system error to fail with, or 0 for a short transfer.
bool Faulty(Operation operation, int* error);

}  // namespace wortreg::platform

#endif  // WORTREG_PLATFORM_FAULT_SEAM_H_
