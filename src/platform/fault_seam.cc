// The fault seam of the fault-test build: planned faults by file and
// operation. The main loop reads on a thread of its own, so the plans are
// kept under a lock.
#include "platform/fault_seam.h"

#ifndef _WIN32
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>

#include "support/mutex.h"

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

// Guards the plans, the files and the failing reads.
Mutex& Lock() {
  static Mutex lock;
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
  MutexLock locked(Lock());
  return InjectedLocked(operation, file, error);
}

bool Injected(Operation operation, std::intptr_t handle, int* error) {
  MutexLock locked(Lock());
  auto file = Files().find(handle);
  return file != Files().end() && InjectedLocked(operation, file->second, error);
}

void Opened(std::intptr_t handle, const std::string& file) {
  MutexLock locked(Lock());
  Files()[handle] = file;
}

void Closed(std::intptr_t handle) {
  MutexLock locked(Lock());
  Files().erase(handle);
}

uint64_t FailingReadOffset(const std::string& text) {
  MutexLock locked(Lock());
  auto offset = FailingReads().find(text);
  return offset == FailingReads().end() ? UINT64_MAX : offset->second;
}

void PlanFailingReads(const std::string& text, uint64_t offset) {
  MutexLock locked(Lock());
  FailingReads()[text] = offset;
}

void Plan(Operation operation, const std::string& file, int nth, int error, bool onward) {
  MutexLock locked(Lock());
  Plans()[{operation, file}] = {0, nth, error, onward};
}

#ifdef _WIN32
void Pause(const char*) {}
#else
void Pause(const char* step) {
  const char* dir = std::getenv("WORTREG_PAUSES");
  if (dir == nullptr) return;
  std::string at = std::string(dir) + "/" + step + ".at";
  struct stat st;
  if (stat(at.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) return;
  // Blocking opens: each waits for the test's end of the FIFO.
  char byte = 1;
  int fd = open(at.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  ssize_t wrote = write(fd, &byte, 1);
  close(fd);
  if (wrote != 1) return;
  fd = open((std::string(dir) + "/" + step + ".go").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  while (read(fd, &byte, 1) < 0 && errno == EINTR) {
  }
  close(fd);
}
#endif

}  // namespace wortreg::platform::faults
