#pragma once
// The cores a run may keep busy (its job count), lent to the threads that
// ask for them: each sheet in work holds one, and a large sheet's rows are
// parsed, and a large table's rows built, on as many more as are free, so
// several sheets at once never ask for more threads than the run was given.

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace velmora {

class CoreShare {
 public:
  explicit CoreShare(unsigned cores) : cores_(static_cast<int>(cores)), free_(cores_) {}

  // Takes up to `wanted` cores (never below none); returns how many it got.
  unsigned take(unsigned wanted) {
    int free = free_.load();
    for (;;) {
      const int got = std::clamp(free, 0, static_cast<int>(wanted));
      if (free_.compare_exchange_weak(free, free - got)) {
        const int lent = cores_ - (free - got);
        for (int most = mostLent_.load(); lent > most && !mostLent_.compare_exchange_weak(most, lent);) {
        }
        return static_cast<unsigned>(got);
      }
    }
  }
  void give(unsigned count) { free_.fetch_add(static_cast<int>(count)); }

  // The most cores lent at once so far.
  unsigned mostLent() const { return static_cast<unsigned>(std::max(0, mostLent_.load())); }

  // The cores this process may run on: a job scheduler's CPU set (taskset,
  // Slurm, a container) counts, not the machine's.
  static unsigned machineCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
      return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
  }

 private:
  const int cores_;
  std::atomic<int> free_;
  std::atomic<int> mostLent_{0};
};

// Cores taken for a while, given back however the while ends.
class CoreLease {
 public:
  CoreLease(CoreShare* share, unsigned wanted) : share_(share), count_(share ? share->take(wanted) : 0) {}
  ~CoreLease() {
    if (share_) share_->give(count_);
  }
  CoreLease(const CoreLease&) = delete;
  CoreLease& operator=(const CoreLease&) = delete;
  unsigned count() const { return count_; }

 private:
  CoreShare* share_;
  unsigned count_;
};

}  // namespace velmora
