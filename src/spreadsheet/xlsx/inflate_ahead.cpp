#include "spreadsheet/xlsx/inflate_ahead.h"

#include <system_error>

namespace velmora {

InflateAhead::InflateAhead(std::unique_ptr<XlsxPackage::Stream> stream) : stream_(std::move(stream)) {
  for (auto& buffer : buffers_) buffer = std::make_unique<char[]>(kChunk);
  try {
    thread_ = std::thread(&InflateAhead::run, this);
  } catch (const std::system_error&) {
    inStep_ = true;  // out of threads: slower, not wrong
  }
}

InflateAhead::~InflateAhead() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void InflateAhead::run() {
  for (;;) {
    std::size_t slot = 0;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || filled_ - released_ < kSlots; });
      if (stopping_) return;
      slot = filled_ % kSlots;
    }
    std::size_t got = 0;
    std::exception_ptr error;
    try {
      got = stream_->pull(buffers_[slot].get(), kChunk);
    } catch (...) {
      error = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      if (error || got == 0) {
        error_ = error;
        ended_ = true;
      } else {
        sizes_[slot] = got;
        ++filled_;
      }
    }
    changed_.notify_all();
    if (error || got == 0) return;
  }
}

std::string_view InflateAhead::next() {
  if (inStep_) {
    const std::size_t got = stream_->pull(buffers_[0].get(), kChunk);
    return {buffers_[0].get(), got};
  }
  std::unique_lock lock(mutex_);
  if (released_ < handedOut_) {
    released_ = handedOut_;
    changed_.notify_all();
  }
  changed_.wait(lock, [&] { return filled_ > handedOut_ || ended_; });
  if (filled_ > handedOut_) {
    const std::size_t slot = handedOut_++ % kSlots;
    return {buffers_[slot].get(), sizes_[slot]};
  }
  if (error_) std::rethrow_exception(error_);
  return {};
}

}  // namespace velmora
