#include "fs/background_writer.h"

#include <unistd.h>

#include <cerrno>
#include <new>

#include "fs/blocked_signals.h"
#include "text/code_page.h"

namespace velmora {

BackgroundWriter::BackgroundWriter(int fd) : fd_(fd) {
  current_.reserve(kChunkSize);
  const BlockedSignals blocked;
  thread_ = std::thread([this] { run(); });
}

BackgroundWriter::~BackgroundWriter() { finish(); }

bool BackgroundWriter::add(std::string_view text) {
  if (finished_ || failed_.load()) return false;
  // Each text is encoded as if by itself: after one that ends inside a
  // character, the next starts a chunk of its own.
  if (!current_.empty() && unfinishedUtf8Tail(current_) != 0) handOff();
  current_.append(text);
  if (current_.size() >= kChunkSize) handOff();
  return !failed_.load();
}

void BackgroundWriter::handOff() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.size() < kMostWaiting; });
  waiting_.push_back(std::move(current_));
  current_ = std::string();
  if (!spare_.empty()) {
    current_ = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  changed_.notify_all();
}

bool BackgroundWriter::drain() {
  if (finished_) return false;
  if (!current_.empty()) handOff();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.empty() && !busy_; });
  return !failed_.load();
}

bool BackgroundWriter::finish() {
  if (finished_) return !failed_.load();
  drain();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
  finished_ = true;
  return !failed_.load();
}

void BackgroundWriter::fail(int errorNumber) {
  int none = 0;
  error_.compare_exchange_strong(none, errorNumber);
  failed_.store(true);
}

void BackgroundWriter::run() {
  std::string encoded;
  for (;;) {
    std::string chunk;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
      if (waiting_.empty()) return;
      chunk = std::move(waiting_.front());
      waiting_.pop_front();
      busy_ = true;
    }
    changed_.notify_all();
    // After a failure the chunks are only taken, so that no caller waits.
    if (!failed_.load()) {
      try {
        encoded.clear();
        appendAsAnsi(encoded, chunk);
        const char* data = encoded.data();
        std::size_t size = encoded.size();
        while (size > 0) {
          const ssize_t written = ::write(fd_, data, size);
          if (written < 0) {
            if (errno == EINTR) continue;
            fail(errno);
            break;
          }
          data += written;
          size -= static_cast<std::size_t>(written);
        }
      } catch (const std::bad_alloc&) {
        fail(ENOMEM);
      }
    }
    chunk.clear();
    {
      std::lock_guard lock(mutex_);
      try {
        if (spare_.size() <= kMostWaiting) spare_.push_back(std::move(chunk));
      } catch (const std::bad_alloc&) {
        // The chunk is only not reused.
      }
      busy_ = false;
    }
    changed_.notify_all();
  }
}

}  // namespace velmora
