/*
 * Runs queued jobs on the pool's threads, and on the caller's while it helps. A job goes from
 * queued to running to done, or straight from queued to taken back, and each step happens under
 * the one mutex that also guards the queues. Tasks themselves run with the mutex released, so they
 * can call back into the pool. One condition variable announces new jobs, finished jobs and the
 * stop, so each waiter checks its own condition again on waking.
 */
#include "indexing/worker_pool.h"

#include <utility>

namespace wortreg {

struct WorkerPool::Job {
  enum class State { kQueued, kRunning, kDone, kTakenBack };
  Task task;
  // Under the pool's mutex; the failure is written by the job's runner
  // before it sets kDone, and read by others only after.
  State state = State::kQueued;
  std::exception_ptr failure;

  bool Ended() const { return state == State::kDone || state == State::kTakenBack; }
};

WorkerPool::WorkerPool(size_t workers) {
  for (size_t i = 0; i < workers; ++i) {
    try {
      threads_.emplace_back([this, i] { Work(i); });
    } catch (...) {  // No more threads to be had: those started share the work.
      // Stopping at the first failure keeps the worker numbers equal to the indexes in threads_,
      // without gaps.
      break;
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    MutexLock lock(mutex_);
    for (std::deque<JobRef>* queue : {&urgent_, &in_turn_}) {
      // Anyone still holding the job sees it as ended, with no failure.
      for (const JobRef& job : *queue) job->state = Job::State::kTakenBack;
      queue->clear();
    }
    urgent_count_ = 0;
    stopping_ = true;
  }
  changed_.NotifyAll();
  for (std::thread& thread : threads_) thread.join();
}

WorkerPool::JobRef WorkerPool::Add(Task task, Urgency urgency) {
  auto job = std::make_shared<Job>();
  job->task = std::move(task);
  {
    MutexLock lock(mutex_);
    if (urgency == Urgency::kUrgent) {
      urgent_.push_back(job);
      ++urgent_count_;
    } else {
      in_turn_.push_back(job);
    }
  }
  // Wakes all, because a thread in Wait sleeps on the same variable and would run nothing if it
  // alone were woken.
  changed_.NotifyAll();
  return job;
}

bool WorkerPool::TakeBack(const JobRef& job) {
  MutexLock lock(mutex_);
  if (job->state != Job::State::kQueued) return false;
  job->state = Job::State::kTakenBack;
  for (std::deque<JobRef>* queue : {&urgent_, &in_turn_}) {
    for (auto it = queue->begin(); it != queue->end(); ++it) {
      if (*it != job) continue;
      if (queue == &urgent_) --urgent_count_;
      queue->erase(it);
      return true;
    }
  }
  return true;
}

std::exception_ptr WorkerPool::HelpUntilDone(const JobRef& job) {
  MutexLock lock(mutex_);
  while (!job->Ended()) {
    if (JobRef next = Next(false)) {
      // Run takes the mutex itself. The job it runs may be another than the awaited one, whose
      // state is checked again afterwards.
      lock.Unlock();
      Run(next, Caller());
      lock.Lock();
      continue;
    }
    changed_.Wait(mutex_);
  }
  return job->failure;
}

std::exception_ptr WorkerPool::Wait(const JobRef& job) {
  MutexLock lock(mutex_);
  while (!job->Ended()) changed_.Wait(mutex_);
  return job->failure;
}

void WorkerPool::RunUrgent(size_t worker) {
  // A stale count costs at most a missed look or an empty one; what is taken is decided under the
  // mutex by Next.
  if (urgent_count_.load(std::memory_order_relaxed) == 0) return;
  for (;;) {
    JobRef job;
    {
      MutexLock lock(mutex_);
      job = Next(true);
    }
    if (job == nullptr) return;
    Run(job, worker);
  }
}

void WorkerPool::Work(size_t worker) {
  MutexLock lock(mutex_);
  while (!stopping_) {
    if (JobRef job = Next(false)) {
      lock.Unlock();
      Run(job, worker);
      lock.Lock();
      continue;
    }
    changed_.Wait(mutex_);
  }
}

WorkerPool::JobRef WorkerPool::Next(bool urgent_only) {
  std::deque<JobRef>* queue = !urgent_.empty() ? &urgent_ : urgent_only ? nullptr : &in_turn_;
  if (queue == nullptr || queue->empty()) return nullptr;
  JobRef job = std::move(queue->front());
  queue->pop_front();
  if (queue == &urgent_) --urgent_count_;
  // Set under the same lock as the removal from the queue, so TakeBack can no longer claim the
  // job.
  job->state = Job::State::kRunning;
  return job;
}

void WorkerPool::Run(const JobRef& job, size_t worker) {
  std::exception_ptr failure;
  try {
    job->task(worker);
  } catch (...) {
    failure = std::current_exception();
  }
  {
    MutexLock lock(mutex_);
    // Stored before the state changes, under one lock, so a waiter that sees kDone also sees the
    // failure.
    job->failure = failure;
    job->state = Job::State::kDone;
    job->task = nullptr;  // What it holds goes now, not with the last reference.
  }
  changed_.NotifyAll();
}

}  // namespace wortreg
