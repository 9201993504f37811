// wortreg with injected faults, for the fault tests: the real program,
// whose platform layer first takes the faults named in WORTREG_FAULTS:
//
//   WORTREG_FAULTS=read:in.txt:2:EIO,close:out.ndx:1:short
//
// each as operation:file:nth:error: the nth call (from 1) of the operation
// on the file as the program names it fails with the errno name, or, with
// "short", transfers only part of its bytes; with nth written "N+", the Nth
// call and every one after it. Built as build/faulty/wortreg
// so its reports name the same module as the program's.
#include <errno.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "app/program.h"
#include "platform/fault_seam.h"

int main(int argc, char** argv) {
  using wortreg::platform::faults::Operation;
  const std::map<std::string, Operation> operations = {
      {"open", Operation::kOpen},     {"read", Operation::kRead},
      {"write", Operation::kWrite},   {"fsync", Operation::kFsync},
      {"rename", Operation::kRename}, {"close", Operation::kClose}};
  const std::map<std::string, int> errors = {
      {"short", 0},       {"EIO", EIO},     {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT},
      {"EACCES", EACCES}, {"EXDEV", EXDEV}, {"EINVAL", EINVAL}, {"EBUSY", EBUSY}};
  const char* plan = std::getenv("WORTREG_FAULTS");
  std::stringstream faults(plan != nullptr ? plan : "");
  std::string fault;
  while (std::getline(faults, fault, ',')) {
    size_t op_end = fault.find(':'), error_start = fault.rfind(':') + 1;
    size_t nth_start = fault.rfind(':', error_start - 2) + 1;
    std::string nth = fault.substr(nth_start, error_start - nth_start - 1);
    wortreg::platform::faults::Plan(
        operations.at(fault.substr(0, op_end)),
        fault.substr(op_end + 1, nth_start - op_end - 2), std::atoi(nth.c_str()),
        errors.at(fault.substr(error_start)), nth.ends_with('+'));
  }
  wortreg::RunProgram(argc, argv);
}
