// What an ICU call's status says of memory: ICU reports exhausted memory as
// a status, the program as std::bad_alloc.
#ifndef WORTREG_COLLATION_ICU_STATUS_H_
#define WORTREG_COLLATION_ICU_STATUS_H_

#include <unicode/utypes.h>

#include <new>

namespace wortreg {

// Throws std::bad_alloc where `status` says memory ran out.
inline void CheckStatus(UErrorCode status) {
  if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
}

}  // namespace wortreg

#endif  // WORTREG_COLLATION_ICU_STATUS_H_
