/*
 * Places the pictures of a sheet's drawing on its grid and appends them to the sheet's data. Each
 * drawn shape is filtered against the list of picture objects and matched to an image in the
 * store. Its two anchor cells become pixel points, and the framed part of the rectangle between
 * them becomes a cell, an offset and a size. Shapes that fail a step are skipped without an error,
 * so one bad shape does not lose the others.
 */
#include "spreadsheet/xls/sheet_pictures.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "spreadsheet/data/grid_pixels.h"
#include "spreadsheet/data/sheet_images.h"

namespace velmora {
namespace {

// Sizes and offsets are capped at 1,048,576 pixels before they are narrowed to 32 bits.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 20;

// A point given as a cell and a fraction of it, in pixels from A1's corner.
struct Point {
  std::int64_t x = 0, y = 0;
};
// Column parts count in 1024ths of the width and row parts in 256ths of the height. In a column 64
// pixels wide, part 512 adds 32 pixels. A larger part than the whole stops at the cell's far edge.
Point pointOf(const GridPixels& grid, std::uint32_t column, unsigned columnPart, std::uint32_t row, unsigned rowPart) {
  const auto part = [](std::int64_t size, unsigned fraction, unsigned whole) {
    return std::llround(static_cast<double>(size) * std::min(fraction, whole) / whole);
  };
  return Point{grid.columnLeft(column) + part(grid.columnWidth(column), columnPart, 1024),
               grid.rowTop(row) + part(grid.rowHeight(row), rowPart, 256)};
}

// Only the upper end is bounded: a negative value would wrap, so callers pass differences already
// known not to be below zero.
std::uint32_t clampedPixels(std::int64_t pixels) { return static_cast<std::uint32_t>(std::min(pixels, kMaxPixels)); }

// The cell, offset and size of the part `frame` of the rectangle from `from`
// to `to`; none when it has no room.
std::optional<SheetPicture> placed(const GridPixels& grid, Point from, Point to, const xls::Frame& frame) {
  const double width = static_cast<double>(to.x - from.x), height = static_cast<double>(to.y - from.y);
  const auto at = [](std::int64_t start, double size, double part) {
    return start + static_cast<std::int64_t>(std::llround(std::clamp(part, -4.0, 4.0) * size));
  };
  // The corner is cut off at the sheet's edge, not shifted, so a picture reaching past it loses
  // width or height. With x from 100 to 300, a frame from 0.25 to 0.75 gives 150 to 250.
  const Point topLeft{std::max<std::int64_t>(at(from.x, width, frame.left), 0),
                      std::max<std::int64_t>(at(from.y, height, frame.top), 0)};
  const Point bottomRight{at(from.x, width, frame.right), at(from.y, height, frame.bottom)};
  if (bottomRight.x <= topLeft.x || bottomRight.y <= topLeft.y) return std::nullopt;
  SheetPicture picture;
  picture.column = grid.columnAt(topLeft.x);
  picture.row = grid.rowAt(topLeft.y);
  picture.offsetX = clampedPixels(topLeft.x - grid.columnLeft(picture.column));
  picture.offsetY = clampedPixels(topLeft.y - grid.rowTop(picture.row));
  picture.width = clampedPixels(bottomRight.x - topLeft.x);
  picture.height = clampedPixels(bottomRight.y - topLeft.y);
  return picture;
}

}  // namespace

void addXlsSheetPictures(std::string_view drawing, const std::vector<std::size_t>& pictureObjects,
                         const std::vector<xls::StoredPicture>& store, const FontStyle& defaultFont, SheetData& data) {
  if (pictureObjects.empty() || store.empty()) return;
  const GridPixels grid(data, defaultFont);
  // One image may be shown by any number of shapes: its file is made once.
  SheetImages images;
  for (const xls::DrawnPicture& shape : xls::readDrawnPictures(drawing)) {
    // Charts, text boxes and other shapes have OBJ records of other kinds.
    if (!std::binary_search(pictureObjects.begin(), pictureObjects.end(), shape.objectAt)) continue;
    if (shape.picture > store.size()) continue;
    const xls::StoredPicture& stored = store[shape.picture - 1];
    if (stored.kind == xls::StoredPicture::Kind::None) continue;
    const xls::CellAnchor& a = shape.anchor;
    // Anchors count cells from 0 and the grid from 1, hence the added one.
    const Point from = pointOf(grid, std::min<std::uint32_t>(a.firstColumn + 1u, kMaxColumns), a.firstColumnOffset,
                               a.firstRow + 1u, a.firstRowOffset);
    const Point to = pointOf(grid, std::min<std::uint32_t>(a.lastColumn + 1u, kMaxColumns), a.lastColumnOffset,
                             a.lastRow + 1u, a.lastRowOffset);
    const auto place = placed(grid, from, to, shape.frame);
    if (!place) continue;
    // Shapes that name the same store entry share one key, and so one copy of the bytes.
    const std::string key = std::to_string(shape.picture);
    std::shared_ptr<const std::string> bytes;
    if (!images.seen(key, bytes))
      bytes = images.offer(key, stored.bytes.size() > kMaxPictureBytes ? std::string() : xls::pictureFileBytes(stored));
    if (bytes == nullptr) continue;
    SheetPicture picture = *place;
    picture.bytes = std::move(bytes);
    picture.extension = xls::pictureExtension(stored.kind);
    data.pictures.push_back(std::move(picture));
  }
}

}  // namespace velmora
