// RunBoth: two pieces of work at once, on this thread and one more.
#ifndef WORTREG_SUPPORT_BOTH_THREADS_H_
#define WORTREG_SUPPORT_BOTH_THREADS_H_

#include <functional>

namespace wortreg {

// Runs `there` on another thread while `here` runs on this one, and returns
// when both are done. Where no thread is to be had, runs `here`, then
// `there`. A failure of either is raised here once both are done; of two,
// the failure of `here`.
void RunBoth(const std::function<void()>& there, const std::function<void()>& here);

}  // namespace wortreg

#endif  // WORTREG_SUPPORT_BOTH_THREADS_H_
