#include "convert/read_ahead.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "fs/blocked_signals.h"
#include "spreadsheet/model/workbook_access.h"
#include "spreadsheet/model/worksheet.h"

namespace velmora {

BookReadAhead::BookReadAhead(std::vector<ReadAheadBook> books, unsigned workers, std::size_t depth, bool readSheets)
    : books_(std::move(books)), depth_(std::max<std::size_t>(depth, 1)), readSheets_(readSheets), slots_(books_.size()) {
  const std::size_t count = std::min<std::size_t>(workers, books_.size());
  threads_.reserve(count);
  const BlockedSignals blocked;
  for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
}

BookReadAhead::~BookReadAhead() { stop(); }

void BookReadAhead::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
  threads_.clear();
  for (Slot& slot : slots_) slot.book.reset();
}

Outcome<std::unique_ptr<Workbook>> BookReadAhead::open(const ReadAheadBook& book, bool readSheets) {
  Application application;
  std::unique_ptr<Workbook> workbook;
  if (Outcome<> opened = Fnc_OpenWorkBook(application, book.path, workbook); !opened) return fail(opened.reason());
  if (!readSheets) return workbook;
  for (const std::string& name : book.sheetNames) {
    // A sheet that cannot be read here fails again, with its message, when
    // the converter asks for it.
    try {
      workbook->sheet(name).data();
    } catch (const WorkbookReadError&) {
    } catch (const SpreadsheetError&) {
    } catch (const std::bad_alloc&) {
    }
  }
  return workbook;
}

void BookReadAhead::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock,
                  [this] { return stopping_ || nextToOpen_ >= books_.size() || nextToOpen_ < nextToTake_ + depth_; });
    if (stopping_ || nextToOpen_ >= books_.size()) return;
    const std::size_t index = nextToOpen_++;
    slots_[index].state = Slot::State::Opening;
    lock.unlock();
    Outcome<std::unique_ptr<Workbook>> book = open(books_[index], readSheets_);
    lock.lock();
    if (book)
      slots_[index].book = std::move(book.value());
    else
      slots_[index].reason = book.reason();
    slots_[index].state = Slot::State::Ready;
    changed_.notify_all();
  }
}

Outcome<std::unique_ptr<Workbook>> BookReadAhead::take(std::size_t index, const std::function<void()>& whileWaiting) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (index >= slots_.size()) return fail("no such workbook in this run");
  nextToTake_ = std::max(nextToTake_, index + 1);
  changed_.notify_all();
  if (threads_.empty() || (slots_[index].state == Slot::State::Waiting && index >= nextToOpen_)) {
    // No worker has it: open it here, and keep the workers from it.
    if (index >= nextToOpen_) nextToOpen_ = index + 1;
    lock.unlock();
    // Its sheets are read as they are converted, each under its own progress
    // text, as in a run without read-ahead.
    return open(books_[index], false);
  }
  const auto ready = [&] { return slots_[index].state == Slot::State::Ready; };
  if (whileWaiting) {
    while (!changed_.wait_for(lock, std::chrono::milliseconds(50), ready)) {
      lock.unlock();
      whileWaiting();
      lock.lock();
    }
  } else {
    changed_.wait(lock, ready);
  }
  if (!slots_[index].book) return fail(slots_[index].reason);
  return std::move(slots_[index].book);
}

}  // namespace velmora
