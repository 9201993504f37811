// The fault seam of the program: no call ever fails by plan.
#include "platform/fault_seam.h"

namespace wortreg::platform::faults {

bool Injected(Operation, const std::string&, int*) { return false; }
bool Injected(Operation, std::intptr_t, int*) { return false; }
void Opened(std::intptr_t, const std::string&) {}
void Closed(std::intptr_t) {}
uint64_t FailingReadOffset(const std::string&) { return UINT64_MAX; }
void Pause(const char*) {}

}  // namespace wortreg::platform::faults
