#include "app/program.h"

#include <exception>

#include "app/arguments.h"
#include "app/reports.h"
#include "app/run.h"
#include "platform/platform.h"
#include "support/failures.h"

namespace {

[[noreturn]] void OutOfMemoryReport(void (*report)(const wortreg::Exception&)) {
  wortreg::EOutOfMemory& failure = wortreg::OutOfMemory();
  failure.SetRaiseAddress(wortreg::CallerAddress());
  report(failure);
  wortreg::platform::ExitProcess(1);
}

// Runs one phase of the program; a failure in it, exhausted memory in any
// of its forms among them, ends the process through `report`.
template <class Phase>
void RunPhase(Phase phase, void (*report)(const wortreg::Exception&)) {
  try {
    phase();
  } catch (const wortreg::Exception& failure) {
    report(failure);
  } catch (...) {
    if (!wortreg::IsOutOfMemory(std::current_exception())) throw;
    OutOfMemoryReport(report);
  }
}

}  // namespace

namespace wortreg {

void RunProgram(int argc, char** argv) {
  platform::InitProcess(argc > 0 ? argv[0] : nullptr);
  OutOfMemory();  // Made now, so that reporting it needs no memory.

  Run* run = nullptr;
  RunPhase(
      [&] {
        run = new Run(platform::CollationLocale());
        run->Arguments = CollectArguments(argc, argv);
        InitRun(*run);
      },
      &StartupFailureReport);
  RunPhase(
      [&] {
        MainLoop(*run);
        FinishRun(*run);
      },
      &AfterStartupFailureReport);
  platform::ExitProcess(0);
}

}  // namespace wortreg
