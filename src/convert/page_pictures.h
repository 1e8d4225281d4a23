#pragma once
// The pictures of a style-sheet page: each one anchored in the range is
// written beside the page and shown on the cell of its top-left corner.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "convert/page_names.h"
#include "spreadsheet/data/workbook_data.h"

namespace velmora {

// The cell a picture is shown on and its place from that cell's corner.
struct PictureAnchor {
  std::uint32_t row = 1;
  std::uint32_t column = 1;
  std::uint32_t offsetX = 0;
  std::uint32_t offsetY = 0;
};

// A page writes at most this many image files beside it; pictures that
// would need more are left off.
inline constexpr std::size_t kMaxPageImageFiles = 1000;

class PagePictures {
 public:
  using AnchorOf = std::function<PictureAnchor(const SheetPicture&)>;

  // Writes each image of the `pictures` anchored inside `area` once, as
  // "<page>.img<N>.<ext>" with N the first picture showing it, replacing an
  // earlier file whole. `anchorOf`
  // gives the cell each is shown on (by default its anchor cell). Throws
  // std::runtime_error with the reason when one cannot be written.
  void write(const std::vector<SheetPicture>& pictures, const CellRect& area, const PageName& page,
             const AnchorOf& anchorOf = {});

  bool empty() const { return placed_.empty(); }
  bool at(std::uint32_t row, std::uint32_t column) const;
  // The img tags of the pictures anchored on the cell, placed at their
  // offset from its corner (the cell is the positioned box) with their size.
  std::string markup(std::uint32_t row, std::uint32_t column) const;

 private:
  struct Placed {
    const SheetPicture* picture;
    PictureAnchor anchor;
    std::string source;  // the file's name as the page refers to it
  };
  static std::uint64_t key(std::uint32_t row, std::uint32_t column) { return std::uint64_t{row} << 32 | column; }
  std::unordered_multimap<std::uint64_t, Placed> placed_;
};

}  // namespace velmora
