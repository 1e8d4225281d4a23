#pragma once
// A rectangle of a worksheet (or several, for a print area of many areas).
// Cell properties answer for the top-left cell of the first area, as the
// spreadsheet does for a one-cell range.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/data/cell_value.h"
#include "spreadsheet/data/workbook_data.h"

namespace velmora {

class Worksheet;

// A cell's font; an empty field is a property the cell's characters do not
// share (rich text whose runs differ).
struct CellFont {
  std::optional<std::string> name;
  std::optional<double> size;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> strikethrough;
  std::optional<int> underline;  // xl::None or an underline style
  std::optional<std::int32_t> color;
  std::optional<FontScheme> scheme;  // the theme font it follows

  bool operator==(const CellFont&) const = default;
};

// The font the object model reports for characters in these fonts: each
// property the fonts share, empty where they differ.
CellFont mergeFonts(const std::vector<const FontStyle*>& fonts, const Styles& styles);

struct CellHyperlink {
  std::string name;
  std::string address;
  std::string subAddress;
};

class Range {
 public:
  Range(Worksheet& sheet, const CellRect& rect, std::shared_ptr<const std::vector<CellRect>> areas = nullptr);

  Worksheet& worksheet() const { return *sheet_; }
  const CellRect& rect() const { return rect_; }
  // Every area; one for an ordinary range.
  std::vector<CellRect> areas() const;

  // "$A$1", "$B$2:$H$20", areas joined by ",".
  std::string address() const;
  std::uint32_t rowsCount() const { return rect_.lastRow - rect_.firstRow + 1; }
  std::uint32_t columnsCount() const { return rect_.lastColumn - rect_.firstColumn + 1; }

  // `Cells(r, c)`: one cell, counted from 1 at the top-left cell; rows and
  // columns past the range are allowed, past the sheet's edge are not.
  Range cells(std::uint32_t row, std::uint32_t column) const;
  // `End(direction)` from the top-left cell, as Ctrl+arrow moves.
  Range end(int direction) const;
  // The block around the top-left cell bounded by empty rows and columns.
  Range currentRegion() const;
  // `Borders.LineStyle` over the four sides of every cell of the range, as
  // each cell's format gives them: xl::None when there is no border, a line
  // style when all sides share one, nullopt when they differ.
  std::optional<int> bordersLineStyle() const;

  CellValue value() const;
  // Writes a value; writing back the cell's own value gives all of its
  // characters the cell's font.
  void setValue(const CellValue& value) const;
  std::string text() const;
  // Points; the sum of the range's columns.
  double width() const;
  bool mergeCells() const;
  Range mergeArea() const;
  CellFont font() const;
  int horizontalAlignment() const;
  int verticalAlignment() const;
  int interiorColorIndex() const;
  std::int32_t interiorColor() const;
  std::vector<CellHyperlink> hyperlinks() const;

 private:
  Worksheet* sheet_;
  CellRect rect_;
  std::shared_ptr<const std::vector<CellRect>> areas_;  // only for several areas
};

}  // namespace velmora
