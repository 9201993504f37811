// WorkerPool: threads that run jobs from one queue and know nothing of
// what the jobs do.
//
// A job goes to the first free worker, urgent jobs before the others, each
// kind in the order it came. The thread that made the pool (the caller)
// may take back a job no worker has started, to run it itself or not at
// all; may help, running queued jobs itself while it waits; and waits for
// a job to be done. A job's failure stays with the job, for whoever waits
// for it: nothing a job throws leaves the pool. A long job may run the
// urgent jobs queued meanwhile between its steps (RunUrgent).
//
// With no workers (none asked for, or none could be started) every job
// waits for the caller: it takes each back or runs it by helping.
//
// Every job runs as a worker number: 0 to Workers() - 1 on the workers,
// Workers() on the caller, so that a job can use state of that number's
// own, which no other thread touches while it runs.
#ifndef WORTREG_INDEXING_WORKER_POOL_H_
#define WORTREG_INDEXING_WORKER_POOL_H_

#include <atomic>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "support/mutex.h"

namespace wortreg {

class WorkerPool {
 public:
  using Task = std::function<void(size_t worker)>;
  struct Job;
  using JobRef = std::shared_ptr<Job>;
  enum class Urgency { kInTurn, kUrgent };

  // Starts up to `workers` threads: those the system gives.
  explicit WorkerPool(size_t workers);
  // Takes back every job not started and waits for those running.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  size_t Workers() const { return threads_.size(); }
  // The worker number jobs run as on the caller's thread.
  size_t Caller() const { return threads_.size(); }

  JobRef Add(Task task, Urgency urgency = Urgency::kInTurn) EXCLUDES(mutex_);
  // Whether `job` was still queued: then no worker will run it.
  bool TakeBack(const JobRef& job) EXCLUDES(mutex_);
  // Runs queued jobs on this thread (the caller's) until `job` is done
  // (or taken back); returns its failure.
  std::exception_ptr HelpUntilDone(const JobRef& job) EXCLUDES(mutex_);
  // Waits until `job` is done (or taken back), running nothing meanwhile;
  // returns its failure.
  std::exception_ptr Wait(const JobRef& job) EXCLUDES(mutex_);
  // Runs the urgent jobs queued, as `worker`.
  void RunUrgent(size_t worker) EXCLUDES(mutex_);

 private:
  void Work(size_t worker) EXCLUDES(mutex_);
  // Takes the next job, urgent ones first; null where none is queued.
  JobRef Next(bool urgent_only) REQUIRES(mutex_);
  void Run(const JobRef& job, size_t worker) EXCLUDES(mutex_);

  Mutex mutex_;
  CondVar changed_;  // Of what mutex_ guards.
  std::deque<JobRef> urgent_ GUARDED_BY(mutex_);
  std::deque<JobRef> in_turn_ GUARDED_BY(mutex_);
  // How many jobs urgent_ holds, read without the mutex by a job that
  // looks for urgent ones between its steps.
  std::atomic<size_t> urgent_count_{0};
  bool stopping_ GUARDED_BY(mutex_) = false;
  // Started and joined by the caller's thread alone.
  std::vector<std::thread> threads_;
};

}  // namespace wortreg

#endif  // WORTREG_INDEXING_WORKER_POOL_H_
