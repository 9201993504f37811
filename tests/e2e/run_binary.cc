/*
 * Starts a program in a child process, feeds its standard input, collects its output and turns its
 * end into an Outcome. RunWortreg chooses between one native run and a retry loop for Wine; both
 * go through RunOnce, which forks and leaves the child's side to ExecChild. The parent writes the
 * input, reads until the output ends or the deadline passes, and then reaps the child. Which
 * program runs, and whether Wine does, is read from environment variables at each call. The
 * functions at the end build the report texts tests expect and mask the part that varies.
 */
#include "e2e/run_binary.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace wortreg::testing {
namespace {

// Monotonic, so that setting the system clock during a run neither shortens nor stretches a
// timeout.
double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The environment variables Wine needs from the test's own.
void AddWineEnvironment(std::vector<std::string>& env) {
  env.push_back("WINEDEBUG=-all");
  for (const char* name : {"HOME", "WINEPREFIX", "DISPLAY"}) {
    if (const char* value = getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
}

// Runs in the forked child and leaves only through execve or _exit, so the child never continues
// in the test's own code. A failure before the program starts shows up as exit code 127.
[[noreturn]] void ExecChild(const Invocation& inv, int in_fd, int out_fd, int err_fd) {
  if (err_fd >= 0) dup2(err_fd, 2);
  if (inv.stdin_closed) {
    close(0);
  } else if (!inv.stdin_file.empty()) {
    // Opened before the chdir below, so a relative name is looked up from the test's directory and
    // not from inv.cwd.
    int fd = open(inv.stdin_file.c_str(), O_RDONLY);
    dup2(fd, 0);
  } else {
    dup2(in_fd, 0);
  }
  // The copies dup2 makes do not carry close-on-exec: they survive execve, while the pipe ends
  // they came from are closed by it.
  dup2(out_fd, 1);
  if (chdir(inv.cwd.c_str()) != 0) _exit(127);
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
  std::string program = !inv.binary.empty() ? inv.binary
                        : inv.workbench       ? RulesProgramPath()
                                              : ProgramPath();
  std::vector<std::string> args;
  if (inv.binary.empty() && OnWindows()) {
    AddWineEnvironment(env);
    program = WineLoader();
    args = {program, getenv(inv.workbench ? "WORTREG_E2E_WINDOWS_RULES_EXE" : "WORTREG_E2E_WINDOWS_EXE")};
  } else {
    args = {program};
  }
  for (const std::string& e : inv.env) {  // Replaces a default of the same name.
    // The '=' is part of the compared name, so "PATH=" does not match an entry such as "PATHS=x".
    std::string name = e.substr(0, e.find('=') + 1);
    std::erase_if(env, [&](const std::string& d) { return d.starts_with(name); });
    env.push_back(e);
  }
  // envp points into the strings of env, and argv below into those of args, so both vectors must
  // be complete before their pointers are taken.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  if (inv.address_space_limit != 0) {
    rlimit limit = {inv.address_space_limit, inv.address_space_limit};
    setrlimit(RLIMIT_AS, &limit);
  }
  args.insert(args.end(), inv.args.begin(), inv.args.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  execve(program.c_str(), argv.data(), envp.data());
  _exit(127);
}

}  // namespace

namespace {

// One run; the child's standard error goes to err_fd unless that is -1.
Outcome RunOnce(const Invocation& inv, int err_fd) {
  int in_pipe[2], out_pipe[2];
  // Writing to a child that has already ended then returns an error instead of killing the test
  // process.
  signal(SIGPIPE, SIG_IGN);
  pid_t pid;
  if (inv.terminal) {
    int master;
    pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
      termios raw;
      tcgetattr(0, &raw);
      // Without raw mode the terminal would echo the input into the captured output and turn "\n"
      // into "\r\n".
      cfmakeraw(&raw);
      tcsetattr(0, TCSANOW, &raw);
      ExecChild(inv, 0, 1, err_fd);
    }
    in_pipe[1] = dup(master);
    out_pipe[0] = master;
  } else {
    // Close-on-exec matters for the child's copy of the input's write end: if it stayed open, the
    // program would never see the end of its input.
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    pid = fork();
    if (pid == 0) ExecChild(inv, in_pipe[0], out_pipe[1], err_fd);
    close(in_pipe[0]);
    // While the parent held this end, reading the output would never reach its end.
    close(out_pipe[1]);
  }
  if (inv.pid != nullptr) inv.pid->store(pid);
  // The input is small; a child that never reads it must not block us.
  fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  Outcome outcome;
  int status = 0;
  bool reaped = false;
  if (inv.stdin_delay_ms > 0) {
    usleep(static_cast<useconds_t>(inv.stdin_delay_ms) * 1000);
    rusage early{};
    // A child found ended here is reaped and must not be waited for again, so its status and
    // memory peak are kept now.
    reaped = wait4(pid, &status, WNOHANG, &early) == pid;
    outcome.peak_rss_kb = early.ru_maxrss;
    outcome.exited_before_input = reaped;
  }
  if (!inv.stdin_data.empty()) {
    ssize_t n = write(in_pipe[1], inv.stdin_data.data(), inv.stdin_data.size());
    (void)n;
  }
  if (!inv.terminal) close(in_pipe[1]);

  // Counted from after the delay, so stdin_delay_ms takes nothing from the timeout.
  double deadline = Now() + inv.timeout_seconds;
  for (;;) {
    pollfd p = {out_pipe[0], POLLIN, 0};
    // The deadline is looked at only when 100 ms pass without output, so a silent child is killed
    // up to about that much late.
    int ready = poll(&p, 1, 100);
    if (ready > 0) {
      char buffer[65536];
      ssize_t n = read(out_pipe[0], buffer, sizeof(buffer));
      // A pipe ends with 0, a terminal whose other side is closed with an error; both end the
      // output.
      if (n <= 0) break;
      outcome.out.append(buffer, static_cast<size_t>(n));
    } else if (Now() > deadline) {
      outcome.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
  }
  close(out_pipe[0]);
  if (inv.terminal) close(in_pipe[1]);
  rusage usage{};
  if (!reaped) {
    wait4(pid, &status, 0, &usage);
    outcome.peak_rss_kb = usage.ru_maxrss;
  }
  // After a timeout exit_code stays -1 and signal stays 0, although SIGKILL ended the child.
  if (!outcome.timed_out && WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  if (!outcome.timed_out && WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

}  // namespace

// Under Wine the program writes nothing to standard error, but Wine itself
// does when it fails to start or run it ("wine client error: ...", seen
// now and then on a loaded machine): such a run says nothing about the
// program and is made again, twice at most.
Outcome RunWortreg(const Invocation& inv) {
  if (!inv.binary.empty() || !OnWindows()) return RunOnce(inv, -1);
  for (int attempt = 1;; ++attempt) {
    char name[] = "/tmp/wortreg-wine-stderr-XXXXXX";
    int err_fd = mkstemp(name);
    if (err_fd < 0) throw std::runtime_error("mkstemp failed");
    // The file lives on through its descriptor and vanishes when that is closed.
    unlink(name);
    Outcome outcome = RunOnce(inv, err_fd);
    std::string err;
    char buffer[4096];
    // The child shares this descriptor's file offset, which its writes have moved to the end;
    // pread takes its own position instead.
    for (ssize_t n; (n = pread(err_fd, buffer, sizeof buffer, static_cast<off_t>(err.size()))) > 0;) {
      err.append(buffer, static_cast<size_t>(n));
    }
    close(err_fd);
    if (err.empty() || !outcome.out.empty() || attempt == 3) {
      if (!err.empty()) std::fprintf(stderr, "%s", err.c_str());
      return outcome;
    }
    std::fprintf(stderr, "Wine failed to run the program, run again: %s", err.c_str());
  }
}

std::string WineLoader() {
  const char* loader = getenv("WORTREG_E2E_WINE");
  return loader != nullptr && *loader != '\0' ? loader : "/usr/bin/wine";
}

bool WorkbenchAvailable() {
  return !OnWindows() || getenv("WORTREG_E2E_WINDOWS_RULES_EXE") != nullptr;
}

bool OnWindows() { return getenv("WORTREG_E2E_WINDOWS_EXE") != nullptr; }

namespace {
std::string FromEnvironment(const char* name, const char* built) {
  const char* value = getenv(name);
  return value != nullptr && *value != '\0' ? value : built;
}
}  // namespace

std::string ProgramPath() { return FromEnvironment("WORTREG_E2E_PROGRAM", WORTREG_BINARY); }
std::string RulesProgramPath() { return FromEnvironment("WORTREG_E2E_RULES_PROGRAM", WORTREG_RULES_BINARY); }
std::string FaultyProgramPath() { return FromEnvironment("WORTREG_E2E_FAULTY_PROGRAM", WORTREG_FAULTY_BINARY); }
std::string FaultyRulesProgramPath() {
  return FromEnvironment("WORTREG_E2E_FAULTY_RULES_PROGRAM", WORTREG_FAULTY_RULES_BINARY);
}

bool Emulated() { return getenv("WORTREG_E2E_EMULATED") != nullptr; }

std::string ModuleName() { return OnWindows() ? "wortreg.exe" : "wortreg"; }

std::string RuleFileName(const std::string& file) {
  return std::string("rules") + (OnWindows() ? "\\" : "/") + file;
}

std::string StartupReport(const std::string& message) {
  return "Fataler Fehler bei der Initialisierung:\r\n  " + message +
         "\r\nDr\xFC" "cken Sie die Eingabetaste, um das Programm zu beenden\r\n";
}

std::string MaskPosition(const std::string& report) {
  // " bei " + 8 upper-case hex digits + ".\n", the first time it stands.
  for (size_t at = report.find(" bei "); at != std::string::npos; at = report.find(" bei ", at + 1)) {
    size_t digits = at + 5;
    // The size check comes first and keeps the comparison and the eight digits inside the string.
    if (report.size() < digits + 10 || report.compare(digits + 8, 2, ".\n") != 0) continue;
    bool hex = true;
    for (size_t i = digits; i < digits + 8; ++i) {
      char c = report[i];
      hex = hex && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    }
    if (hex) return report.substr(0, digits) + "XXXXXXXX" + report.substr(digits + 8);
  }
  return report;
}

std::string AfterStartupReport(const std::string& kind, const std::string& message) {
  // "E/A-Fehler 31" gets a full stop, a message that ends in one gets no second, and an empty one
  // gets none.
  std::string dot = (!message.empty() && message.back() != '.') ? "." : "";
  return "Exception " + kind + " in Modul " + ModuleName() + " bei XXXXXXXX.\n" + message + dot +
         "\r\n";
}

}  // namespace wortreg::testing
