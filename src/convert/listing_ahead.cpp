#include "convert/listing_ahead.h"

#include <algorithm>
#include <stdexcept>

#include "fs/blocked_signals.h"
#include "spreadsheet/model/workbook_access.h"

namespace velmora {

ListingAhead::ListingAhead(std::vector<std::string> paths, unsigned workers)
    : paths_(std::move(paths)), slots_(paths_.size()) {
  const std::size_t count = std::min<std::size_t>(workers, paths_.size());
  threads_.reserve(count);
  const BlockedSignals blocked;
  for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
}

ListingAhead::~ListingAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  for (std::thread& thread : threads_) thread.join();
}

void ListingAhead::work() {
  Application application;  // one per thread, as for opening workbooks
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_ && next_ < paths_.size()) {
    const std::size_t index = next_++;
    lock.unlock();
    Slot done;
    try {
      done.list = listBookSheets(application, paths_[index]);
    } catch (...) {
      done.failure = std::current_exception();
    }
    done.ready = true;
    lock.lock();
    slots_[index] = std::move(done);
    changed_.notify_all();
  }
}

BookSheetList ListingAhead::take(std::size_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (index >= slots_.size()) throw std::out_of_range("no such workbook to list");
  if (threads_.empty()) {
    lock.unlock();
    Application application;
    return listBookSheets(application, paths_[index]);
  }
  changed_.wait(lock, [&] { return slots_[index].ready; });
  if (slots_[index].failure) std::rethrow_exception(slots_[index].failure);
  return std::move(slots_[index].list);
}

}  // namespace velmora
