#pragma once
// Where a sheet's columns and rows lie in pixels at 96 dpi, as the
// spreadsheet lays them out: stored widths in the default font's digit
// widths, heights in points, hidden columns and rows taking no room. For
// drawings anchored to cells with offsets in fractions of a cell.

#include <cstdint>
#include <vector>

#include "spreadsheet/data/workbook_data.h"

namespace velmora {

// The application's own row height (points) for a default font of this size.
double standardRowHeightPoints(double fontSize);

class GridPixels {
 public:
  // `sheet` needs its columns normalized and its rows ascending.
  GridPixels(const SheetData& sheet, const FontStyle& defaultFont);

  // 1-based; edges are pixels from the left of column A or the top of row 1.
  std::int64_t columnLeft(std::uint32_t column) const { return edge(columns_, column); }
  std::int64_t columnWidth(std::uint32_t column) const { return columnLeft(column + 1) - columnLeft(column); }
  std::int64_t rowTop(std::uint32_t row) const { return edge(rows_, row); }
  std::int64_t rowHeight(std::uint32_t row) const { return rowTop(row + 1) - rowTop(row); }
  // The column or row whose room holds a point (the first for a point
  // before the sheet, the last for one beyond it).
  std::uint32_t columnAt(std::int64_t x) const { return indexAt(columns_, x, kMaxColumns); }
  std::uint32_t rowAt(std::int64_t y) const { return indexAt(rows_, y, kMaxRows); }

 private:
  // Runs of columns or rows of a size of their own, ascending and apart,
  // with the room they take beyond the standard size summed before each.
  struct Run {
    std::uint32_t first = 0, last = 0;
    std::int64_t pixels = 0;
    std::int64_t extraBefore = 0;
  };
  struct Axis {
    std::int64_t standard = 0;
    std::vector<Run> runs;
    void add(std::uint32_t first, std::uint32_t last, std::int64_t pixels);
  };
  static std::int64_t edge(const Axis& axis, std::uint32_t index);
  static std::uint32_t indexAt(const Axis& axis, std::int64_t at, std::uint32_t last);

  Axis columns_, rows_;
};

}  // namespace velmora
