#include "spreadsheet/xlsx/row_chunks.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "fs/blocked_signals.h"

namespace velmora {
namespace {

// A chunk that finds no row start to be cut at grows to four times its
// size, and never past this (well below the longest tag a part may hold):
// then the rows are parsed in one go, which meets a damaged table (deep
// nesting, a huge tag) as early as ever.
constexpr std::size_t kMaxChunk = std::size_t{16} << 20;
constexpr std::size_t kMaxChunkGrowth = 4;

// What may follow a tag's name: white space, the tag's end, or "/>".
bool endsName(char c, bool startTag) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || (startTag && c == '/');
}

// The first `tag` (a start tag's "<x:row" or an end tag's "</x:sheetData")
// in text from `from` on whose name ends there; npos also when the last one
// found still waits for the byte after its name.
std::size_t findTag(std::string_view text, std::string_view tag, std::size_t from, bool startTag) {
  while (from < text.size()) {
    const void* found = memmem(text.data() + from, text.size() - from, tag.data(), tag.size());
    if (found == nullptr) return std::string_view::npos;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    if (at + tag.size() == text.size()) return std::string_view::npos;
    if (endsName(text[at + tag.size()], startTag)) return at;
    from = at + 1;
  }
  return std::string_view::npos;
}

// The pool: chunks are parsed on its threads in any order and joined in
// the order they were added, at most `window` of them added and not joined.
class ChunkPool {
 public:
  ChunkPool(RowChunkWork& work, const XmlHandover& handover, unsigned threads)
      : work_(work), handover_(handover), window_(std::size_t{threads}) {
    {
      const BlockedSignals blocked;
      try {
        for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
      } catch (const std::system_error&) {
      }
    }
    if (threads_.empty()) throw RowsNotSplit("no thread to parse rows on");
  }

  ~ChunkPool() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  ChunkPool(const ChunkPool&) = delete;
  ChunkPool& operator=(const ChunkPool&) = delete;

  void add(std::string content) {
    std::unique_lock lock(mutex_);
    while (slots_.size() >= window_) joinFirst(lock);
    slots_.push_back(Slot{std::move(content), nullptr, nullptr, false});
    ++added_;
    changed_.notify_all();
  }

  void finish() {
    std::unique_lock lock(mutex_);
    while (!slots_.empty()) joinFirst(lock);
  }

 private:
  struct Slot {
    std::string content;
    std::unique_ptr<RowChunkWork::Result> result;
    std::exception_ptr error;
    bool done = false;
  };

  void joinFirst(std::unique_lock<std::mutex>& lock) {
    changed_.wait(lock, [this] { return slots_.front().done; });
    Slot slot = std::move(slots_.front());
    slots_.pop_front();
    ++joined_;
    lock.unlock();
    slot.content = {};
    if (slot.error) {
      lock.lock();
      std::rethrow_exception(slot.error);
    }
    try {
      work_.join(*slot.result);
    } catch (...) {
      lock.lock();
      throw;
    }
    slot.result.reset();
    lock.lock();
  }

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || nextToParse_ < added_; });
      if (stopping_) return;
      // Slots are only taken from the front once done, and a deque keeps
      // its elements in place as others come and go.
      Slot& slot = slots_[nextToParse_++ - joined_];
      lock.unlock();
      std::unique_ptr<RowChunkWork::Result> result;
      std::exception_ptr error;
      try {
        result = work_.parse(handover_, slot.content);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      slot.result = std::move(result);
      slot.error = error;
      slot.done = true;
      changed_.notify_all();
    }
  }

  RowChunkWork& work_;
  const XmlHandover& handover_;
  std::size_t window_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Slot> slots_;  // added and not yet joined, oldest first
  std::size_t added_ = 0;
  std::size_t joined_ = 0;
  std::size_t nextToParse_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

RowChunkTaker::RowChunkTaker(RowChunkWork& work, unsigned threads, std::size_t chunkBytes, StopAsk stop)
    : work_(work),
      threads_(std::max(threads, 1u)),
      chunkBytes_(std::max<std::size_t>(chunkBytes, 1)),
      stop_(std::move(stop)) {}

std::string RowChunkTaker::take(const XmlHandover& handover, std::string_view first,
                                const std::function<std::string_view()>& next) {
  took_ = true;
  // Rows are looked for with the prefix the table's own tag has.
  std::string_view name = handover.elementTag;
  name.remove_prefix(1);
  name = name.substr(0, name.find_first_of(" \t\r\n/>"));
  const auto colon = name.find(':');
  const std::string rowTag = "<" + std::string(colon == std::string_view::npos ? "" : name.substr(0, colon + 1)) + "row";
  const std::string endTag = "</" + std::string(name);

  ChunkPool pool(work_, handover, threads_);
  // The chunk in the making is buffer[start, ...); the end tag is looked
  // for from endFrom on, a row to cut at from rowFrom on.
  std::string buffer(first);
  std::size_t start = 0;
  std::size_t endFrom = 0;
  std::size_t rowFrom = 0;
  const auto backFrom = [](std::size_t size, const std::string& tag) {
    return size > tag.size() ? size - tag.size() : 0;
  };
  for (;;) {
    const std::size_t end = findTag(buffer, endTag, endFrom, false);
    const std::size_t limit = end == std::string::npos ? buffer.size() : end;
    const std::string_view rowsHere = std::string_view(buffer).substr(0, limit);
    while (limit - start >= chunkBytes_) {
      const std::size_t row = findTag(rowsHere, rowTag, std::max(rowFrom, start + chunkBytes_), true);
      if (row == std::string::npos) {
        rowFrom = std::max(rowFrom, backFrom(limit, rowTag));
        break;
      }
      pool.add(buffer.substr(start, row - start));
      start = row;
    }
    if (limit - start > std::min(kMaxChunk, chunkBytes_ * kMaxChunkGrowth))
      throw RowsNotSplit("no row to cut the table at");
    if (end != std::string::npos) {
      pool.add(buffer.substr(start, end - start));
      pool.finish();
      return buffer.substr(end);
    }
    endFrom = backFrom(buffer.size(), endTag);
    stopIfAsked(stop_);
    const std::string_view more = next();
    if (more.empty()) throw RowsNotSplit("the part ends inside the table");
    buffer.erase(0, start);
    endFrom -= std::min(endFrom, start);
    rowFrom -= std::min(rowFrom, start);
    start = 0;
    buffer.append(more);
  }
}

}  // namespace velmora
