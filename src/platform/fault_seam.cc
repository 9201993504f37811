// The fault seam of the fault-test build: planned faults by file and
// operation. The main loop reads on a thread of its own, so the plans are
// kept under a lock.
#include "platform/fault_seam.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace wortreg::platform::faults {
namespace {

struct FaultPlan {
  int calls = 0;  // Of the operation on the file so far.
  int nth = 0;
  int error = 0;
  bool onward = false;
};

std::map<std::pair<Operation, std::string>, FaultPlan>& Plans() {
  static std::map<std::pair<Operation, std::string>, FaultPlan> plans;
  return plans;
}

std::map<std::intptr_t, std::string>& Files() {
  static std::map<std::intptr_t, std::string> files;
  return files;
}

std::map<std::string, uint64_t>& FailingReads() {
  static std::map<std::string, uint64_t> offsets;
  return offsets;
}

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

bool InjectedLocked(Operation operation, const std::string& file, int* error) {
  auto plan = Plans().find({operation, file});
  if (plan == Plans().end()) return false;
  int call = ++plan->second.calls;
  if (call != plan->second.nth && !(plan->second.onward && call > plan->second.nth)) return false;
  *error = plan->second.error;
  return true;
}

}  // namespace

bool Injected(Operation operation, const std::string& file, int* error) {
  std::lock_guard<std::mutex> locked(Lock());
  return InjectedLocked(operation, file, error);
}

bool Injected(Operation operation, std::intptr_t handle, int* error) {
  std::lock_guard<std::mutex> locked(Lock());
  auto file = Files().find(handle);
  return file != Files().end() && InjectedLocked(operation, file->second, error);
}

void Opened(std::intptr_t handle, const std::string& file) {
  std::lock_guard<std::mutex> locked(Lock());
  Files()[handle] = file;
}

void Closed(std::intptr_t handle) {
  std::lock_guard<std::mutex> locked(Lock());
  Files().erase(handle);
}

uint64_t FailingReadOffset(const std::string& text) {
  std::lock_guard<std::mutex> locked(Lock());
  auto offset = FailingReads().find(text);
  return offset == FailingReads().end() ? UINT64_MAX : offset->second;
}

void PlanFailingReads(const std::string& text, uint64_t offset) {
  std::lock_guard<std::mutex> locked(Lock());
  FailingReads()[text] = offset;
}

void Plan(Operation operation, const std::string& file, int nth, int error, bool onward) {
  std::lock_guard<std::mutex> locked(Lock());
  Plans()[{operation, file}] = {0, nth, error, onward};
}

}  // namespace wortreg::platform::faults
