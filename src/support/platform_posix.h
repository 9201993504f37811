// Parts of the POSIX platform layer that its tests reach directly.
#ifndef WORTREG_SUPPORT_PLATFORM_POSIX_H_
#define WORTREG_SUPPORT_PLATFORM_POSIX_H_

namespace wortreg::platform {

// The Windows system error code for an errno value. `path`, when given, is
// the name whose use failed: a missing file in an existing directory is 2,
// in a missing one 3.
int WindowsErrorCode(int error, const char* path);

}  // namespace wortreg::platform

#endif  // WORTREG_SUPPORT_PLATFORM_POSIX_H_
