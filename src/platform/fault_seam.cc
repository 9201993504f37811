// The fault seam of the fault-test build: planned faults by file and
// operation.
#include "platform/fault_seam.h"

#include <map>
#include <utility>

namespace wortreg::platform::faults {
namespace {

struct FaultPlan {
  int calls = 0;  // Of the operation on the file so far.
  int nth = 0;
  int error = 0;
};

std::map<std::pair<Operation, std::string>, FaultPlan>& Plans() {
  static std::map<std::pair<Operation, std::string>, FaultPlan> plans;
  return plans;
}

std::map<std::intptr_t, std::string>& Files() {
  static std::map<std::intptr_t, std::string> files;
  return files;
}

}  // namespace

bool Injected(Operation operation, const std::string& file, int* error) {
  auto plan = Plans().find({operation, file});
  if (plan == Plans().end() || ++plan->second.calls != plan->second.nth) return false;
  *error = plan->second.error;
  return true;
}

bool Injected(Operation operation, std::intptr_t handle, int* error) {
  auto file = Files().find(handle);
  return file != Files().end() && Injected(operation, file->second, error);
}

void Opened(std::intptr_t handle, const std::string& file) { Files()[handle] = file; }

void Closed(std::intptr_t handle) { Files().erase(handle); }

void Plan(Operation operation, const std::string& file, int nth, int error) {
  Plans()[{operation, file}] = {0, nth, error};
}

}  // namespace wortreg::platform::faults
