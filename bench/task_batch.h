// Copies of one prepared task, made outside the timed region in batches, so
// a benchmark can hand the worker a fresh task per iteration and time only
// what the worker does with it.
#ifndef TALLYHAWK_BENCH_TASK_BATCH_H
#define TALLYHAWK_BENCH_TASK_BATCH_H

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/report_task.h"

namespace bench {

class TaskBatch {
 public:
  static constexpr size_t kSize = 256;

  explicit TaskBatch(const ReportTask& prototype) : prototype_(prototype) {}

  // The next fresh copy; refills with the timer paused when empty.
  std::unique_ptr<ReportTask> Next(benchmark::State& state) {
    if (tasks_.empty()) {
      state.PauseTiming();
      for (size_t i = 0; i < kSize; ++i) tasks_.push_back(std::make_unique<ReportTask>(prototype_));
      state.ResumeTiming();
    }
    std::unique_ptr<ReportTask> task = std::move(tasks_.back());
    tasks_.pop_back();
    return task;
  }

 private:
  const ReportTask& prototype_;
  std::vector<std::unique_ptr<ReportTask>> tasks_;
};

}  // namespace bench

#endif
