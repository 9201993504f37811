// The pool runs each job once, where and in the order it says, hands back
// what a job threw, and gives back a job no worker started. Interleavings
// are forced with gates the jobs wait at, never with sleeps.
#include "indexing/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

namespace wortreg {
namespace {

// Keeps every worker of `pool` in a job until Open(), which returns once
// they are out.
class Gate {
 public:
  explicit Gate(WorkerPool& pool) : pool_(pool), opened_(open_.get_future().share()) {
    for (size_t i = 0; i < pool.Workers(); ++i) {
      jobs_.push_back(pool.Add([this](size_t) {
        ++inside_;
        opened_.wait();
      }));
    }
    while (inside_.load() < pool.Workers()) {  // Each worker holds one.
    }
  }
  void Open() {
    open_.set_value();
    for (const WorkerPool::JobRef& job : jobs_) pool_.Wait(job);
  }

 private:
  WorkerPool& pool_;
  std::promise<void> open_;
  std::shared_future<void> opened_;
  std::atomic<size_t> inside_{0};
  std::vector<WorkerPool::JobRef> jobs_;
};

TEST(WorkerPoolTest, EveryJobRunsOnceAsAWorkerNumber) {
  for (size_t workers : {0, 1, 2, 5}) {
    WorkerPool pool(workers);
    ASSERT_EQ(pool.Workers(), workers);
    std::vector<std::atomic<int>> runs(200);
    std::vector<std::atomic<size_t>> numbers(200);
    std::vector<WorkerPool::JobRef> jobs;
    for (size_t i = 0; i < runs.size(); ++i) {
      jobs.push_back(pool.Add([&, i](size_t worker) {
        ++runs[i];
        numbers[i] = worker;
      }));
    }
    for (const WorkerPool::JobRef& job : jobs) EXPECT_EQ(pool.HelpUntilDone(job), nullptr);
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].load(), 1) << workers << " workers, job " << i;
      EXPECT_LE(numbers[i].load(), workers);  // The caller's number is the count of workers.
    }
  }
}

TEST(WorkerPoolTest, AJobNoWorkerStartedIsTakenBackAndNeverRuns) {
  for (size_t workers : {0, 2}) {
    bool ran = false;
    {
      WorkerPool pool(workers);
      Gate gate(pool);
      WorkerPool::JobRef job = pool.Add([&](size_t) { ran = true; });
      EXPECT_TRUE(pool.TakeBack(job));
      EXPECT_FALSE(pool.TakeBack(job));
      EXPECT_EQ(pool.Wait(job), nullptr);  // A job taken back has ended.
      gate.Open();
    }
    EXPECT_FALSE(ran) << workers << " workers";
  }
}

TEST(WorkerPoolTest, UrgentJobsGoFirstAndEachKindInTurn) {
  WorkerPool pool(1);
  Gate gate(pool);
  std::vector<std::string> order;  // Written by the one worker alone.
  std::vector<WorkerPool::JobRef> jobs;
  for (const char* name : {"a", "b"}) {
    jobs.push_back(pool.Add([&order, name](size_t) { order.push_back(name); }));
  }
  for (const char* name : {"U", "V"}) {
    jobs.push_back(pool.Add([&order, name](size_t) { order.push_back(name); },
                            WorkerPool::Urgency::kUrgent));
  }
  gate.Open();
  for (const WorkerPool::JobRef& job : jobs) pool.Wait(job);
  EXPECT_EQ(order, (std::vector<std::string>{"U", "V", "a", "b"}));
}

TEST(WorkerPoolTest, AJobsFailureGoesToWhoeverWaitsForIt) {
  for (size_t workers : {0, 1}) {
    WorkerPool pool(workers);
    WorkerPool::JobRef job = pool.Add([](size_t) { throw std::runtime_error("broken"); });
    WorkerPool::JobRef fine = pool.Add([](size_t) {});
    std::exception_ptr failure = pool.HelpUntilDone(job);
    ASSERT_NE(failure, nullptr);
    try {
      std::rethrow_exception(failure);
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "broken");
    }
    EXPECT_EQ(pool.HelpUntilDone(fine), nullptr);
  }
}

// A long job on a worker runs, between its steps, the urgent jobs queued
// meanwhile, as its own worker number.
TEST(WorkerPoolTest, ALongJobRunsTheUrgentOnesQueuedMeanwhile) {
  WorkerPool pool(1);
  std::promise<void> started, queued;
  std::atomic<size_t> urgent_ran_as{99};
  WorkerPool::JobRef urgent;
  WorkerPool::JobRef long_job = pool.Add([&](size_t worker) {
    started.set_value();
    queued.get_future().wait();
    pool.RunUrgent(worker);
    EXPECT_EQ(urgent_ran_as.load(), worker);
  });
  started.get_future().wait();
  urgent = pool.Add([&](size_t worker) { urgent_ran_as = worker; }, WorkerPool::Urgency::kUrgent);
  queued.set_value();
  pool.Wait(long_job);
  pool.Wait(urgent);
  EXPECT_EQ(urgent_ran_as.load(), 0u);
}

}  // namespace
}  // namespace wortreg
