#include "app/program.h"

#include <new>
#include <stdexcept>

#include "app/arguments.h"
#include "app/reports.h"
#include "app/run.h"
#include "support/failures.h"
#include "support/platform.h"

namespace {

[[noreturn]] void OutOfMemoryReport(void (*report)(const wortreg::Exception&)) {
  wortreg::EOutOfMemory& failure = wortreg::OutOfMemory();
  failure.SetRaiseAddress(wortreg::CallerAddress());
  report(failure);
  wortreg::platform::ExitProcess(1);
}

}  // namespace

namespace wortreg {

void RunProgram(int argc, char** argv) {
  platform::InitProcess(argc > 0 ? argv[0] : nullptr);
  OutOfMemory();  // Made now, so that reporting it needs no memory.

  Run* run = nullptr;
  try {
    run = new Run;
    run->Arguments = CollectArguments(argc, argv);
    InitRun(*run);
  } catch (const Exception& failure) {
    StartupFailureReport(failure);
  } catch (const std::bad_alloc&) {
    OutOfMemoryReport(&StartupFailureReport);
  } catch (const std::length_error&) {
    OutOfMemoryReport(&StartupFailureReport);
  }

  try {
    MainLoop(*run);
    FinishRun(*run);
  } catch (const Exception& failure) {
    AfterStartupFailureReport(failure);
  } catch (const std::bad_alloc&) {
    OutOfMemoryReport(&AfterStartupFailureReport);
  } catch (const std::length_error&) {
    OutOfMemoryReport(&AfterStartupFailureReport);
  }
  platform::ExitProcess(0);
}

}  // namespace wortreg
