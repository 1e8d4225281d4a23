#include "convert/row_bands.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

namespace {

// How long the calling thread waits for a band before it looks for a cancel.
constexpr std::chrono::milliseconds kLookEvery{50};

// Ends a band's building when the writing has stopped.
struct Stopped {};

struct Slot {
  std::size_t band = 0;
  bool done = false;
  std::string bytes;
  std::exception_ptr error;
  // A part of the band handed over before the band is done.
  bool handed = false;
  std::string part;
};

// The bands in work and written: shared by the building threads and the
// calling thread, under one lock.
class BandQueue {
 public:
  BandQueue(const RowBandPlan& plan, const RowBandWork& work)
      : plan_(plan), work_(work), slots_(bandsInFlight(plan.threads)) {}

  // A building thread: takes the next band while there is room, builds it.
  void build(unsigned lane) {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stopping_ || next_ >= plan_.bands || next_ < prepared_; });
      if (stopping_ || next_ >= plan_.bands) return;
      const std::size_t band = next_++;
      Slot& slot = slots_[band % slots_.size()];
      if (slot.done && slot.band == band) continue;  // it failed to be readied
      std::string bytes = std::move(slot.bytes);     // kept for its capacity
      lock.unlock();
      bytes.clear();
      std::exception_ptr error;
      const RowBandWork::HandOver handOver = [&](std::string& part) { this->handOver(slot, band, part); };
      try {
        work_.build(lane, band, bytes, handOver);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      slot.band = band;
      slot.bytes = std::move(bytes);
      slot.error = error;
      slot.done = true;
      changed_.notify_all();
    }
  }

  // The calling thread: writes every band in order.
  void writeAll() {
    for (std::size_t band = 0; band < plan_.bands; ++band) {
      Slot& slot = slots_[band % slots_.size()];
      work_.waiting(band);
      std::unique_lock lock(mutex_);
      prepareAhead(lock);
      // A part handed over goes before the rest of its band.
      while (!(slot.done && slot.band == band) || slot.handed) {
        if (slot.handed) {
          std::string part = std::move(slot.part);
          lock.unlock();
          work_.write(band, part);
          lock.lock();
          slot.part = std::move(part);  // kept for its capacity
          slot.handed = false;
          changed_.notify_all();
          continue;
        }
        if (changed_.wait_for(lock, kLookEvery) == std::cv_status::timeout) {
          lock.unlock();
          work_.waiting(band);
          lock.lock();
        }
      }
      if (slot.error) std::rethrow_exception(slot.error);
      lock.unlock();
      work_.write(band, slot.bytes);
      lock.lock();
      slot.done = false;
      ++written_;
      changed_.notify_all();
    }
  }

  // A building thread: waits until `band` is the next to be written and its
  // last part was taken, then hands `part` over.
  void handOver(Slot& slot, std::size_t band, std::string& part) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || (written_ == band && !slot.handed); });
    if (stopping_) throw Stopped{};
    std::swap(slot.part, part);
    part.clear();
    slot.handed = true;
    changed_.notify_all();
  }

  // Readies the bands that may be built before this one is written. A band
  // that cannot be readied fails at its turn, as if it had been built; no
  // band after it is readied.
  void prepareAhead(std::unique_lock<std::mutex>& lock) {
    while (!prepareFailed_ && prepared_ < plan_.bands && prepared_ < written_ + slots_.size()) {
      const std::size_t band = prepared_;
      lock.unlock();
      std::exception_ptr error;
      try {
        if (work_.prepare) work_.prepare(band);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      if (error) {
        Slot& slot = slots_[band % slots_.size()];
        slot.band = band;
        slot.error = error;
        slot.done = true;
        prepareFailed_ = true;
      }
      ++prepared_;
      changed_.notify_all();
    }
  }

  void stop() {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }

 private:
  const RowBandPlan& plan_;
  const RowBandWork& work_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;   // band b waits in slot b % size
  std::size_t prepared_ = 0;  // bands ready to be built
  std::size_t next_ = 0;      // the next band to build
  std::size_t written_ = 0;   // bands written
  bool stopping_ = false;
  bool prepareFailed_ = false;
};

// Ends the building threads however the writing ends.
class Builders {
 public:
  explicit Builders(BandQueue& queue) : queue_(queue) {}
  ~Builders() {
    queue_.stop();
    for (std::thread& thread : threads_) thread.join();
  }
  Builders(const Builders&) = delete;
  Builders& operator=(const Builders&) = delete;
  void start(unsigned count) {
    for (unsigned lane = 0; lane < count; ++lane) threads_.emplace_back([this, lane] { queue_.build(lane); });
  }

 private:
  BandQueue& queue_;
  std::vector<std::thread> threads_;
};

}  // namespace

void buildRowBands(const RowBandPlan& plan, const RowBandWork& work) {
  if (plan.bands == 0) return;
  BandQueue queue(plan, work);
  Builders builders(queue);
  builders.start(std::max(plan.threads, 1u));
  queue.writeAll();
}

}  // namespace velmora
