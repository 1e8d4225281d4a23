#pragma once
// Builds the rows of a large table in bands of consecutive rows on a few
// threads, each band into a buffer of its own, and hands the buffers to the
// calling thread in row order, which writes them to the page. At most two
// bands more than there are threads are built or waiting at any time, so
// memory stays a few bands' worth however long the table is.

#include <cstddef>
#include <functional>
#include <string>

namespace velmora {

struct RowBandPlan {
  std::size_t bands = 0;
  unsigned threads = 1;  // threads that build bands; the calling thread only writes them
};

// What the bands are made of and where they go.
struct RowBandWork {
  // Readies band `band` on the calling thread, in order, before any thread
  // builds it; band b and band b + bandsInFlight(threads) are never ready at once.
  std::function<void(std::size_t band)> prepare;
  // Builds band `band` into `bytes` (empty when called) on thread `lane`
  // (0 .. threads - 1, one band at a time per lane). A band that grows large
  // (long texts) hands what it has built so far to handOver(bytes), which
  // waits for the band's turn and returns with `bytes` empty, so no band
  // holds more than a few megabytes. What it throws is thrown again from
  // buildRowBands when that band's turn comes.
  using HandOver = std::function<void(std::string& bytes)>;
  std::function<void(unsigned lane, std::size_t band, std::string& bytes, const HandOver& handOver)> build;
  // Takes band `band`'s bytes, in order, on the calling thread (a band handed
  // over in parts: each part in turn).
  std::function<void(std::size_t band, const std::string& bytes)> write;
  // Called on the calling thread before each band and, while it waits for
  // one, a few times a second (progress, a cancel); may throw, which stops
  // the threads.
  std::function<void(std::size_t band)> waiting;
};

// How many bands are ready, built or waiting to be written at most.
inline std::size_t bandsInFlight(unsigned threads) { return std::size_t{threads == 0 ? 1 : threads} + 2; }

// Runs the plan; returns once every band is written, or throws what a
// band, a write or `waiting` threw after every thread has ended. Throws
// std::system_error when no thread can be started.
void buildRowBands(const RowBandPlan& plan, const RowBandWork& work);

}  // namespace velmora
