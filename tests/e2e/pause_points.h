// The test's side of the programs' pause points (platform/fault_seam.h): a
// test stops a faulty program at a named step, runs another process's
// steps meanwhile, and lets it go on, so an interleaving is forced rather
// than hoped for.
#ifndef WORTREG_TESTS_E2E_PAUSE_POINTS_H_
#define WORTREG_TESTS_E2E_PAUSE_POINTS_H_

#include <string>

namespace wortreg::testing {

// The pause points of one process: a directory of FIFOs, named in the
// environment the process is started with.
class PausePoints {
 public:
  explicit PausePoints(const std::string& dir);
  // What to add to the process's environment.
  std::string Environment() const { return "WORTREG_PAUSES=" + dir_; }
  // The process is to stop at `step`, each time it comes there until
  // Release says otherwise.
  void Arm(const std::string& step);
  // Waits until the process has come to `step`: true, or false when it did
  // not come within a minute (it ended, or took another way). The minute
  // only ends a failing test; no outcome depends on it.
  bool WaitAt(const std::string& step);
  // Lets the process, which is at `step`, go on; unless `again`, it does
  // not stop there any more.
  void Release(const std::string& step, bool again = false);

 private:
  std::string Fifo(const std::string& step, const char* end) const;
  std::string dir_;
};

}  // namespace wortreg::testing

#endif  // WORTREG_TESTS_E2E_PAUSE_POINTS_H_
