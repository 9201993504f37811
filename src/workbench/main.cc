// wortreg-rules: reads, writes, traces and checks the rule set of wortreg.
//
//   wortreg-rules [-r DIR] table|build TABLE|trace WORD...|check|stats TEXT
#include <string>
#include <vector>

#include "platform/platform.h"
#include "workbench/workbench.h"

int main(int argc, char** argv) {
  wortreg::platform::InitProcess(argv[0]);
  wortreg::platform::ExitProcess(wortreg::workbench::RunWorkbench(argc, argv));
}
