// wortreg with injected faults, for the fault tests: the real program,
// whose platform layer first takes the faults named in WORTREG_FAULTS:
//
//   WORTREG_FAULTS=read:2:EIO,close:4:short
//
// each as operation:nth:error, error being an errno name or "short" for a
// partial transfer. Built as build/faulty/wortreg so its reports name the
// same module as the program's.
#include <errno.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "app/program.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  using wortreg::platform::Operation;
  const std::map<std::string, Operation> operations = {
      {"open", Operation::kOpen},   {"read", Operation::kRead},
      {"write", Operation::kWrite}, {"fsync", Operation::kFsync},
      {"rename", Operation::kRename}, {"close", Operation::kClose}};
  const std::map<std::string, int> errors = {
      {"short", 0},       {"EIO", EIO},     {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT},
      {"EACCES", EACCES}, {"EXDEV", EXDEV}, {"EINVAL", EINVAL}, {"EBUSY", EBUSY}};
  const char* plan = std::getenv("WORTREG_FAULTS");
  std::stringstream faults(plan != nullptr ? plan : "");
  std::string fault;
  while (std::getline(faults, fault, ',')) {
    size_t a = fault.find(':'), b = fault.rfind(':');
    wortreg::platform::InjectFault(operations.at(fault.substr(0, a)),
                                   std::atoi(fault.substr(a + 1, b - a - 1).c_str()),
                                   errors.at(fault.substr(b + 1)));
  }
  wortreg::RunProgram(argc, argv);
}
