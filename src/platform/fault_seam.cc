#include "platform/fault_seam.h"

namespace wortreg::platform {
namespace {

// Per operation: the calls so far and the one to fail (0: none).
struct FaultPlan {
  int calls = 0;
  int nth = 0;
  int error = 0;
};
FaultPlan faults[static_cast<int>(Operation::kCount)];

}  // namespace

bool Faulty(Operation operation, int* error) {
  FaultPlan& plan = faults[static_cast<int>(operation)];
  if (++plan.calls != plan.nth || plan.nth == 0) return false;
  *error = plan.error;
  return true;
}

void InjectFault(Operation operation, int nth, int error) {
  faults[static_cast<int>(operation)] = {0, nth, error};
}

}  // namespace wortreg::platform
