#pragma once
// Lists the sheets of a run's workbooks on worker threads, in the run's
// order, while the run's own thread puts each list into the tree and says
// what the listing found, in that same order. A list holds names only, so
// the workers may run ahead as far as they get.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "filelist/book_nodes.h"

namespace velmora {

class ListingAhead {
 public:
  // Starts up to `workers` threads on the workbooks at `paths`.
  ListingAhead(std::vector<std::string> paths, unsigned workers);
  ~ListingAhead();
  ListingAhead(const ListingAhead&) = delete;
  ListingAhead& operator=(const ListingAhead&) = delete;

  // The sheets of workbook `index`, once listed; each is taken once. What
  // escaped the listing is thrown here, on the taker's thread.
  BookSheetList take(std::size_t index);

 private:
  struct Slot {
    bool ready = false;
    BookSheetList list;
    std::exception_ptr failure;
  };
  void work();

  std::vector<std::string> paths_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  std::size_t next_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace velmora
