#pragma once
// Encodes text as CP932 and writes it to a file on a thread of its own, so
// that a page's encoding and system calls overlap with building its rows.
// Text is handed over in chunks of whole texts; two chunks wait at most,
// so a fast producer waits for the disk rather than filling memory.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmora {

class BackgroundWriter {
 public:
  // Writes to `fd`, which stays open and stays the caller's. Throws
  // std::system_error when no thread can be started.
  explicit BackgroundWriter(int fd);
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // Queues the text, encoded exactly as if it were encoded by itself. False
  // once a write has failed; error() then says why.
  bool add(std::string_view text);
  // Waits until everything queued is in the file.
  bool drain();
  // Drains and ends the thread; later calls fail.
  bool finish();
  // The errno of the first failed write, 0 while none failed.
  int error() const { return error_.load(); }

 private:
  void run();
  void handOff();
  void fail(int errorNumber);

  static constexpr std::size_t kChunkSize = 256 * 1024;
  static constexpr std::size_t kMostWaiting = 2;

  int fd_;
  std::string current_;  // filled by the caller, then handed over
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> waiting_;
  std::vector<std::string> spare_;  // written chunks, kept for their capacity
  bool busy_ = false;               // the thread holds a chunk
  bool stopping_ = false;
  bool finished_ = false;
  std::atomic<bool> failed_{false};
  std::atomic<int> error_{0};
  std::thread thread_;
};

}  // namespace velmora
