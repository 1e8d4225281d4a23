#include "spreadsheet/xls/sheet_pictures.h"

#include <algorithm>
#include <cmath>

#include "spreadsheet/data/grid_pixels.h"

namespace velmora {
namespace {

// An image larger than this is left off the page, and so are a sheet's
// pictures beyond the second limit together (one image may be shown by
// any number of shapes).
constexpr std::size_t kMaxPictureBytes = std::size_t{32} << 20;
constexpr std::size_t kMaxSheetPictureBytes = std::size_t{256} << 20;
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 20;

// A point given as a cell and a fraction of it, in pixels from A1's corner.
struct Point {
  std::int64_t x = 0, y = 0;
};
Point pointOf(const GridPixels& grid, std::uint32_t column, unsigned columnPart, std::uint32_t row, unsigned rowPart) {
  const auto part = [](std::int64_t size, unsigned fraction, unsigned whole) {
    return std::llround(static_cast<double>(size) * std::min(fraction, whole) / whole);
  };
  return Point{grid.columnLeft(column) + part(grid.columnWidth(column), columnPart, 1024),
               grid.rowTop(row) + part(grid.rowHeight(row), rowPart, 256)};
}

std::uint32_t clampedPixels(std::int64_t pixels) { return static_cast<std::uint32_t>(std::min(pixels, kMaxPixels)); }

}  // namespace

void addXlsSheetPictures(std::string_view drawing, const std::vector<std::size_t>& pictureObjects,
                         const std::vector<xls::StoredPicture>& store, const FontStyle& defaultFont, SheetData& data) {
  if (pictureObjects.empty() || store.empty()) return;
  const GridPixels grid(data, defaultFont);
  std::size_t total = 0;
  for (const xls::DrawnPicture& shape : xls::readDrawnPictures(drawing)) {
    // Charts, text boxes and other shapes have OBJ records of other kinds.
    if (!std::binary_search(pictureObjects.begin(), pictureObjects.end(), shape.objectAt)) continue;
    if (shape.picture > store.size()) continue;
    const xls::StoredPicture& stored = store[shape.picture - 1];
    if (stored.kind == xls::StoredPicture::Kind::None || stored.bytes.size() > kMaxPictureBytes ||
        stored.bytes.size() > kMaxSheetPictureBytes - total)
      continue;
    const xls::CellAnchor& a = shape.anchor;
    const std::uint32_t column = std::min<std::uint32_t>(a.firstColumn + 1u, kMaxColumns);
    const std::uint32_t row = a.firstRow + 1u;
    const Point from = pointOf(grid, column, a.firstColumnOffset, row, a.firstRowOffset);
    const Point to = pointOf(grid, std::min<std::uint32_t>(a.lastColumn + 1u, kMaxColumns), a.lastColumnOffset,
                             a.lastRow + 1u, a.lastRowOffset);
    if (to.x <= from.x || to.y <= from.y) continue;
    SheetPicture picture;
    picture.row = row;
    picture.column = column;
    picture.offsetX = clampedPixels(from.x - grid.columnLeft(column));
    picture.offsetY = clampedPixels(from.y - grid.rowTop(row));
    picture.width = clampedPixels(to.x - from.x);
    picture.height = clampedPixels(to.y - from.y);
    picture.bytes = xls::pictureFileBytes(stored);
    if (picture.bytes.empty()) continue;
    picture.extension = xls::pictureExtension(stored.kind);
    total += stored.bytes.size();
    data.pictures.push_back(std::move(picture));
  }
}

}  // namespace velmora
