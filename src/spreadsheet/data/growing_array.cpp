#include "spreadsheet/data/growing_array.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace velmora::pages {

namespace {

void* heapResize(void* block, std::size_t bytes) {
  void* moved = std::realloc(block, bytes);
  if (moved == nullptr) throw std::bad_alloc();
  return moved;
}

}  // namespace

#if defined(__linux__)

namespace {

// Small arrays live on the heap, large ones in mappings of their own: a
// workbook of thousands of small sheets must not use up the mappings a
// process may have.
constexpr std::size_t kMappedFrom = std::size_t{256} << 10;

bool mapped(std::size_t granted) { return granted >= kMappedFrom; }

std::size_t pageRounded(std::size_t bytes) {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  if (bytes > static_cast<std::size_t>(-1) - page) throw std::bad_alloc();
  return (bytes + page - 1) / page * page;
}

void* map(std::size_t size) {
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  // Large pages where the system offers them: a sheet's cells then fault in
  // a few hundred times instead of thousands, and reading rows far apart
  // misses the address cache far less. A refusal only costs that speed.
  madvise(block, size, MADV_HUGEPAGE);
  return block;
}

}  // namespace

void* allocate(std::size_t bytes, std::size_t& granted) {
  if (!mapped(bytes)) {
    granted = bytes;
    return heapResize(nullptr, bytes);
  }
  granted = pageRounded(bytes);
  return map(granted);
}

// mremap moves the page tables, not the bytes, so growing and shrinking a
// large array never holds two copies of its records.
void* resize(void* block, std::size_t oldBytes, std::size_t bytes, std::size_t& granted) {
  if (!mapped(bytes)) {
    if (!mapped(oldBytes)) {
      void* moved = heapResize(block, bytes);
      granted = bytes;
      return moved;
    }
    void* moved = heapResize(nullptr, bytes);
    std::memcpy(moved, block, bytes);
    munmap(block, oldBytes);
    granted = bytes;
    return moved;
  }
  const std::size_t size = pageRounded(bytes);
  if (!mapped(oldBytes)) {
    void* moved = map(size);
    std::memcpy(moved, block, std::min(oldBytes, size));
    std::free(block);
    granted = size;
    return moved;
  }
  if (size == oldBytes) return block;
  void* moved = mremap(block, oldBytes, size, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) throw std::bad_alloc();
  granted = size;
  return moved;
}

void release(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (mapped(bytes)) munmap(block, bytes);
  else std::free(block);
}

#else

// Elsewhere the allocator's realloc, which moves large blocks without
// copying them on most systems.
void* allocate(std::size_t bytes, std::size_t& granted) {
  granted = bytes;
  return heapResize(nullptr, bytes);
}

void* resize(void* block, std::size_t, std::size_t bytes, std::size_t& granted) {
  void* moved = heapResize(block, bytes);
  granted = bytes;
  return moved;
}

void release(void* block, std::size_t) noexcept { std::free(block); }

#endif

}  // namespace velmora::pages
