#pragma once
// A fixed number of values, each made on first use. Several threads may ask
// for the same slot at once: each value is made at most once per winner and
// stays in place, so a reference handed out stays valid until clear().

#include <atomic>
#include <cstddef>
#include <memory>

namespace velmora {

template <class T>
class LazySlots {
 public:
  LazySlots() = default;
  ~LazySlots() { clear(); }
  LazySlots(const LazySlots&) = delete;
  LazySlots& operator=(const LazySlots&) = delete;

  // Empties every slot; no other thread may use the slots meanwhile.
  void resize(std::size_t count) {
    clear();
    slots_ = std::make_unique<std::atomic<T*>[]>(count);
    size_ = count;
  }
  void clear() {
    for (std::size_t i = 0; i < size_; ++i) delete slots_[i].exchange(nullptr);
    slots_.reset();
    size_ = 0;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // The value of slot `index` (below size()), made by make() when missing.
  // Two threads may both make it; the first to finish keeps its value.
  template <class Make>
  const T& get(std::size_t index, Make&& make) {
    std::atomic<T*>& slot = slots_[index];
    if (const T* held = slot.load(std::memory_order_acquire)) return *held;
    std::unique_ptr<T> made = make();
    T* expected = nullptr;
    if (slot.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
      return *made.release();
    return *expected;
  }

 private:
  std::unique_ptr<std::atomic<T*>[]> slots_;
  std::size_t size_ = 0;
};

}  // namespace velmora
