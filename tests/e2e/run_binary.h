// Runs the real wortreg binary as a user would, and captures what it does.
#ifndef WORTREG_TESTS_E2E_RUN_BINARY_H_
#define WORTREG_TESTS_E2E_RUN_BINARY_H_

#include <atomic>
#include <string>
#include <vector>

namespace wortreg::testing {

struct Invocation {
  std::vector<std::string> args;  // Behind the program's name.
  std::string cwd = ".";
  std::string stdin_data;         // Fed through a pipe, then closed.
  bool stdin_closed = false;      // Standard input not open at all.
  std::vector<std::string> env;   // NAME=value pairs added to a clean set.
  std::string stdin_file;         // If set, standard input is this file.
  int timeout_seconds = 20;
  // Standard input is written only this long after the start, so a test
  // can see whether the program waited for it.
  int stdin_delay_ms = 0;
  // Standard input and output are a terminal (raw, so bytes pass as they
  // are) instead of pipes.
  bool terminal = false;
  std::string binary;  // Empty: the program under test.
  // Runs wortreg-rules instead of wortreg (under Wine: the .exe in
  // WORTREG_E2E_WINDOWS_RULES_EXE).
  bool workbench = false;
  // Resource limit on the address space, in bytes; 0: none.
  size_t address_space_limit = 0;
  // Where given, takes the process id once the program is started, so that
  // another thread can signal it.
  std::atomic<int>* pid = nullptr;
};

struct Outcome {
  int exit_code = -1;   // -1 when killed by a signal or the timeout.
  bool timed_out = false;
  std::string out;      // Standard output, byte for byte.
  bool exited_before_input = false;  // Ended within stdin_delay_ms.
  long peak_rss_kb = 0;               // The child's peak resident memory.
  int signal = 0;                     // The signal that ended it, if one did.
};

Outcome RunWortreg(const Invocation& invocation);

// Whether the suite runs against the Windows program under Wine: the path
// of wortreg.exe is then in WORTREG_E2E_WINDOWS_EXE.
bool OnWindows();
// The Linux programs under test: those of this build, or another build's
// where WORTREG_E2E_PROGRAM, WORTREG_E2E_RULES_PROGRAM and
// WORTREG_E2E_FAULTY_PROGRAM name them (for another processor: scripts
// that start them under its emulator).
std::string ProgramPath();
std::string RulesProgramPath();
std::string FaultyProgramPath();  // wortreg with faults injected on demand.
std::string FaultyRulesProgramPath();  // wortreg-rules with pause points.
// Whether WORTREG_E2E_EMULATED says the programs run under an emulator,
// which needs more address space of its own than a test's small limit.
bool Emulated();
// Whether wortreg-rules can be run: natively always, under Wine when
// WORTREG_E2E_WINDOWS_RULES_EXE names it.
bool WorkbenchAvailable();
// The Wine loader that starts Windows programs: WORTREG_E2E_WINE, else
// /usr/bin/wine.
std::string WineLoader();
// The program's file name as its reports show it.
std::string ModuleName();
// A rule file's name as the program forms it, e.g. "rules/end.txt".
std::string RuleFileName(const std::string& file);

// The three lines of the start-up failure report for a message.
std::string StartupReport(const std::string& message);

// The report of a failure after start-up, with its code position masked as
// XXXXXXXX.
std::string MaskPosition(const std::string& report);
std::string AfterStartupReport(const std::string& kind, const std::string& message);

}  // namespace wortreg::testing

#endif  // WORTREG_TESTS_E2E_RUN_BINARY_H_
