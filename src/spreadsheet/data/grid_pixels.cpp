#include "spreadsheet/data/grid_pixels.h"

#include <algorithm>
#include <cmath>

#include "spreadsheet/data/column_width.h"

namespace velmora {
namespace {

std::int64_t pointsToPixels(double points) { return std::llround(points * 96 / 72); }

}  // namespace

double standardRowHeightPoints(double fontSize) { return std::round(fontSize * 15 / 11 * 4) / 4; }

GridPixels::GridPixels(const SheetData& sheet, const FontStyle& defaultFont) {
  const int mdw = maxDigitWidth(defaultFont.name, defaultFont.size);
  columns_.standard = sheet.defaultColumnWidth > 0 ? columnPixels(sheet.defaultColumnWidth, mdw)
                                                   : defaultColumnPixels(sheet.baseColumnWidth, mdw);
  for (const ColumnRange& range : sheet.columns) {
    const std::int64_t pixels = range.hidden ? 0 : range.hasWidth ? columnPixels(range.width, mdw) : columns_.standard;
    columns_.add(range.first, range.last, pixels);
  }
  rows_.standard =
      pointsToPixels(sheet.defaultRowHeight > 0 ? sheet.defaultRowHeight : standardRowHeightPoints(defaultFont.size));
  // Heights and hidden rows are both ascending: merged, a hidden row taking none.
  auto hidden = sheet.rows.begin();
  const auto addHiddenBefore = [&](std::uint32_t row) {
    for (; hidden != sheet.rows.end() && hidden->row < row; ++hidden)
      if (hidden->hidden) rows_.add(hidden->row, hidden->row, 0);
  };
  for (const auto& [row, points] : sheet.rowHeights) {
    addHiddenBefore(row);
    const bool isHidden = hidden != sheet.rows.end() && hidden->row == row && hidden->hidden;
    rows_.add(row, row, isHidden ? 0 : pointsToPixels(points));
  }
  addHiddenBefore(kMaxRows + 1);
}

void GridPixels::Axis::add(std::uint32_t first, std::uint32_t last, std::int64_t pixels) {
  if (pixels == standard || first > last) return;
  if (!runs.empty() && first <= runs.back().last) return;  // out of order: the earlier one stands
  std::int64_t before = 0;
  if (!runs.empty()) {
    const Run& previous = runs.back();
    before = previous.extraBefore + (previous.pixels - standard) * (std::int64_t{previous.last} - previous.first + 1);
  }
  runs.push_back(Run{first, last, pixels, before});
}

std::int64_t GridPixels::edge(const Axis& axis, std::uint32_t index) {
  // The first run that does not lie wholly before `index`.
  const auto at = std::lower_bound(axis.runs.begin(), axis.runs.end(), index,
                                   [](const Run& run, std::uint32_t value) { return run.last < value; });
  std::int64_t extra = 0;
  if (at != axis.runs.begin()) {
    const Run& previous = *(at - 1);
    extra = previous.extraBefore + (previous.pixels - axis.standard) * (std::int64_t{previous.last} - previous.first + 1);
  }
  if (at != axis.runs.end() && at->first < index)
    extra += (at->pixels - axis.standard) * (std::int64_t{index} - at->first);
  return (std::int64_t{index} - 1) * axis.standard + extra;
}

std::uint32_t GridPixels::indexAt(const Axis& axis, std::int64_t at, std::uint32_t last) {
  // The last index whose edge is at or before the point: hidden ones share
  // their edge with the next and give way to it.
  std::uint32_t low = 1, high = last;
  while (low < high) {
    const std::uint32_t middle = low + (high - low + 1) / 2;
    if (edge(axis, middle) <= at)
      low = middle;
    else
      high = middle - 1;
  }
  return low;
}

}  // namespace velmora
