/*
 * Runs two callables at once, one of them on a new thread, and holds back what either throws until
 * both have ended, so that the thread is joined before anything is rethrown.
 */
#include "support/both_threads.h"

#include <exception>
#include <system_error>
#include <thread>

namespace wortreg {

void RunBoth(const std::function<void()>& there, const std::function<void()>& here) {
  std::exception_ptr there_failure;
  auto run_there = [&] {
    try {
      there();
    } catch (...) {
      there_failure = std::current_exception();
    }
  };
  std::thread thread;
  try {
    thread = std::thread(run_there);
  } catch (const std::system_error&) {
    // No thread: one after the other.
  }
  std::exception_ptr here_failure;
  try {
    here();
  } catch (...) {
    here_failure = std::current_exception();
  }
  // Not joinable means the thread never started, so its work is done here instead of being lost.
  if (thread.joinable()) {
    thread.join();
  } else {
    run_there();
  }
  if (here_failure) std::rethrow_exception(here_failure);
  if (there_failure) std::rethrow_exception(there_failure);
}

}  // namespace wortreg
