// A walking report channel that can hold the worker: while the gate is
// closed, Report blocks after walking its event. A benchmark of the UI
// thread closes it and sends one event first, so the worker sits still in
// Report while the timed posts run.
#ifndef TALLYHAWK_BENCH_WORKER_GATE_CHANNEL_H
#define TALLYHAWK_BENCH_WORKER_GATE_CHANNEL_H

#include <condition_variable>
#include <mutex>

#include "walking_channel.h"

namespace bench {

class WorkerGateChannel final : public IReportChannel {
 public:
  HRESULT STDMETHODCALLTYPE Report(BSTR name, IIterable* params, LONG flag) override {
    walker_.Report(name, params, flag);
    std::unique_lock<std::mutex> lock(lock_);
    ++held_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    --held_;
    return S_OK;
  }

  void Close() {
    std::lock_guard<std::mutex> lock(lock_);
    open_ = false;
  }
  // Waits until the worker is blocked in Report.
  void WaitHeld() {
    std::unique_lock<std::mutex> lock(lock_);
    changed_.wait(lock, [this] { return held_ > 0; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(lock_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  WalkingChannel walker_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = true;  // lock_
  int held_ = 0;      // lock_
};

}  // namespace bench

#endif
