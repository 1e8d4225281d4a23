#include "spreadsheet/model/range.h"

#include <algorithm>

#include "spreadsheet/data/cell_address.h"
#include "spreadsheet/model/color_resolve.h"
#include "spreadsheet/data/column_width.h"
#include "spreadsheet/model/excel_constants.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/worksheet.h"

namespace velmora {

namespace {

int lineStyleConstant(BorderLine line) {
  switch (line) {
    case BorderLine::None: return xl::None;
    case BorderLine::Thin:
    case BorderLine::Medium:
    case BorderLine::Thick:
    case BorderLine::Hair: return xl::Continuous;
    case BorderLine::Dashed:
    case BorderLine::MediumDashed: return xl::Dash;
    case BorderLine::Dotted: return xl::Dot;
    case BorderLine::Double: return xl::Double;
    case BorderLine::DashDot:
    case BorderLine::MediumDashDot: return xl::DashDot;
    case BorderLine::DashDotDot:
    case BorderLine::MediumDashDotDot: return xl::DashDotDot;
    case BorderLine::SlantDashDot: return xl::SlantDashDot;
  }
  return xl::None;
}

int underlineConstant(Underline underline) {
  switch (underline) {
    case Underline::None: return xl::None;
    case Underline::Single: return xl::UnderlineSingle;
    case Underline::Double: return xl::UnderlineDouble;
    case Underline::SingleAccounting: return xl::UnderlineSingleAccounting;
    case Underline::DoubleAccounting: return xl::UnderlineDoubleAccounting;
  }
  return xl::None;
}

// Keeps a property while every run agrees on it; empties it on the first difference.
template <typename T>
void agree(std::optional<T>& shared, const T& value, bool first) {
  if (first)
    shared = value;
  else if (shared && *shared != value)
    shared.reset();
}

}  // namespace

Range::Range(Worksheet& sheet, const CellRect& rect, std::shared_ptr<const std::vector<CellRect>> areas)
    : sheet_(&sheet), rect_(rect), areas_(std::move(areas)) {}

std::vector<CellRect> Range::areas() const { return areas_ ? *areas_ : std::vector<CellRect>{rect_}; }

std::string Range::address() const {
  if (!areas_) return absoluteAddress(rect_);
  std::string text;
  for (const CellRect& area : *areas_) {
    if (!text.empty()) text += ',';
    text += absoluteAddress(area);
  }
  return text;
}

Range Range::cells(std::uint32_t row, std::uint32_t column) const {
  const std::uint64_t r = std::uint64_t{rect_.firstRow} + row - 1;
  const std::uint64_t c = std::uint64_t{rect_.firstColumn} + column - 1;
  if (row < 1 || column < 1 || r > kMaxRows || c > kMaxColumns) throw SpreadsheetError("cell outside the sheet");
  const auto r32 = static_cast<std::uint32_t>(r), c32 = static_cast<std::uint32_t>(c);
  return Range(*sheet_, CellRect{r32, c32, r32, c32});
}

Range Range::end(int direction) const {
  Worksheet& sheet = *sheet_;
  std::uint32_t row = rect_.firstRow, column = rect_.firstColumn;
  int dr = 0, dc = 0;
  std::uint32_t edge = 0;
  switch (direction) {
    case xl::Up:
      dr = -1;
      edge = 1;
      break;
    case xl::Down:
      dr = 1;
      edge = kMaxRows;
      break;
    case xl::ToLeft:
      dc = -1;
      edge = 1;
      break;
    case xl::ToRight:
      dc = 1;
      edge = kMaxColumns;
      break;
    default: throw SpreadsheetError("not a direction");
  }
  const auto position = [&] { return dr != 0 ? row : column; };
  const auto step = [&] {
    row = static_cast<std::uint32_t>(static_cast<std::int64_t>(row) + dr);
    column = static_cast<std::uint32_t>(static_cast<std::int64_t>(column) + dc);
  };
  const auto peek = [&] {
    return sheet.hasValue(static_cast<std::uint32_t>(static_cast<std::int64_t>(row) + dr),
                          static_cast<std::uint32_t>(static_cast<std::int64_t>(column) + dc));
  };
  if (position() == edge) return Range(sheet, CellRect{row, column, row, column});

  if (sheet.hasValue(row, column) && peek()) {
    // Inside a block: go to its last cell.
    while (position() != edge && peek()) step();
  } else {
    // Jump to the next cell with a value, or to the edge. Rows without
    // records are skipped in one go when moving vertically.
    if (dr != 0) {
      const auto& rows = sheet.rows();
      if (dr < 0) {
        auto it = std::lower_bound(rows.begin(), rows.end(), row,
                                   [](const RowRecord& r, std::uint32_t v) { return r.row < v; });
        while (it != rows.begin()) {
          --it;
          if (sheet.hasValue(it->row, column)) return Range(sheet, CellRect{it->row, column, it->row, column});
        }
      } else {
        auto it = std::upper_bound(rows.begin(), rows.end(), row,
                                   [](std::uint32_t v, const RowRecord& r) { return v < r.row; });
        for (; it != rows.end(); ++it)
          if (sheet.hasValue(it->row, column)) return Range(sheet, CellRect{it->row, column, it->row, column});
      }
      row = edge;
    } else {
      do step();
      while (position() != edge && !sheet.hasValue(row, column));
    }
  }
  return Range(sheet, CellRect{row, column, row, column});
}

Range Range::currentRegion() const {
  Worksheet& sheet = *sheet_;
  CellRect region{rect_.firstRow, rect_.firstColumn, rect_.firstRow, rect_.firstColumn};
  const auto rowHasValue = [&](std::uint32_t row, std::uint32_t first, std::uint32_t last) {
    if (row < 1 || row > kMaxRows) return false;
    const auto [from, to] = sheet.rowCells(row, std::max(first, 1u), std::min(last, kMaxColumns));
    for (const CellRecord* cell = from; cell != to; ++cell)
      if (cell->type != CellType::Blank) return true;
    return false;
  };
  const auto columnHasValue = [&](std::uint32_t column, std::uint32_t first, std::uint32_t last) {
    if (column < 1 || column > kMaxColumns) return false;
    for (std::uint32_t row = std::max(first, 1u); row <= std::min(last, kMaxRows); ++row)
      if (sheet.hasValue(row, column)) return true;
    return false;
  };
  // Grow by one row or column at a time while the ring around the region
  // (corners included) holds a value.
  for (bool grown = true; grown;) {
    grown = false;
    while (rowHasValue(region.lastRow + 1, region.firstColumn - 1, region.lastColumn + 1)) {
      ++region.lastRow;
      grown = true;
    }
    while (region.firstRow > 1 && rowHasValue(region.firstRow - 1, region.firstColumn - 1, region.lastColumn + 1)) {
      --region.firstRow;
      grown = true;
    }
    while (columnHasValue(region.lastColumn + 1, region.firstRow - 1, region.lastRow + 1)) {
      ++region.lastColumn;
      grown = true;
    }
    while (region.firstColumn > 1 && columnHasValue(region.firstColumn - 1, region.firstRow - 1, region.lastRow + 1)) {
      --region.firstColumn;
      grown = true;
    }
  }
  return Range(sheet, region);
}

std::optional<int> Range::bordersLineStyle() const {
  Worksheet& sheet = *sheet_;
  Workbook& book = sheet.workbook();
  const Styles& styles = book.info().styles;
  bool anyBorders = false;
  for (std::uint32_t style = 0; style < styles.cellFormats.size() && !anyBorders; ++style)
    anyBorders = book.styleHasBorder(style);
  if (!anyBorders) return xl::None;

  const auto borderAt = [&](std::uint32_t row, std::uint32_t column) -> BorderStyle {
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) return {};
    const std::uint32_t style = sheet.styleAt(row, column);
    if (!book.styleHasBorder(style)) return {};
    return styles.borders[book.cellFormat(style).borderId];
  };
  // Every side of every cell, as each cell's own format gives it (a line
  // drawn along the neighbour's facing side does not count). Stops as soon
  // as the answer is "mixed".
  std::optional<int> shared;
  bool first = true;
  for (const CellRect& area : areas()) {
    for (std::uint32_t row = area.firstRow; row <= area.lastRow; ++row) {
      for (std::uint32_t column = area.firstColumn; column <= area.lastColumn; ++column) {
        const BorderStyle own = borderAt(row, column);
        for (const BorderLine side : {own.left, own.right, own.top, own.bottom}) {
          const int constant = lineStyleConstant(side);
          if (first) {
            shared = constant;
            first = false;
          } else if (shared != constant) {
            return std::nullopt;
          }
        }
      }
    }
  }
  return shared.value_or(xl::None);
}

CellValue Range::value() const {
  const CellRecord* cell = sheet_->findCell(rect_.firstRow, rect_.firstColumn);
  return cell ? sheet_->valueOf(*cell) : CellValue{};
}

void Range::setValue(const CellValue& newValue) const {
  const CellRecord* existing = sheet_->findCell(rect_.firstRow, rect_.firstColumn);
  if (!existing && newValue.type == CellValue::Type::Empty) return;
  CellRecord& cell = sheet_->cellForWrite(rect_.firstRow, rect_.firstColumn);
  cell.flags |= CellRecord::kPlainFont;
  if (sheet_->valueOf(cell) == newValue) return;
  cell.flags = CellRecord::kPlainFont;
  switch (newValue.type) {
    case CellValue::Type::Empty: cell.type = CellType::Blank; break;
    case CellValue::Type::Number:
      cell.type = CellType::Number;
      cell.number = newValue.number;
      break;
    case CellValue::Type::Boolean:
      cell.type = CellType::Boolean;
      cell.boolean = newValue.boolean;
      break;
    case CellValue::Type::Error:
      cell.type = CellType::Error;
      cell.error = newValue.error;
      break;
    case CellValue::Type::Text: {
      auto& local = sheet_->data().localText;
      local.push_back(newValue.text);
      cell.type = CellType::Text;
      cell.flags |= CellRecord::kLocalText;
      cell.text = static_cast<std::uint32_t>(local.size() - 1);
      break;
    }
  }
}

std::string Range::text() const {
  const CellRecord* cell = sheet_->findCell(rect_.firstRow, rect_.firstColumn);
  if (!cell || cell->type == CellType::Blank) return {};
  Workbook& book = sheet_->workbook();
  // A date the spreadsheet cannot show fills the cell's text area with "#".
  const double pixels = sheet_->columnWidthPoints(rect_.firstColumn) * 4 / 3;
  const int hashes = static_cast<int>((pixels - kCellPaddingPixels) / book.defaultDigitWidth());
  return book.numberFormat(cell->style).format(sheet_->valueOf(*cell), book.info().date1904, hashes);
}

double Range::width() const {
  double points = 0;
  for (std::uint32_t column = rect_.firstColumn; column <= rect_.lastColumn; ++column)
    points += sheet_->columnWidthPoints(column);
  return points;
}

bool Range::mergeCells() const { return sheet_->mergeAt(rect_.firstRow, rect_.firstColumn).has_value(); }

Range Range::mergeArea() const {
  const auto merge = sheet_->mergeAt(rect_.firstRow, rect_.firstColumn);
  return Range(*sheet_, merge.value_or(CellRect{rect_.firstRow, rect_.firstColumn, rect_.firstRow, rect_.firstColumn}));
}

CellFont mergeFonts(const std::vector<const FontStyle*>& fonts, const Styles& styles) {
  CellFont result;
  bool first = true;
  for (const FontStyle* font : fonts) {
    agree(result.name, font->name, first);
    agree(result.size, font->size, first);
    agree(result.bold, font->bold, first);
    agree(result.italic, font->italic, first);
    agree(result.strikethrough, font->strike, first);
    agree(result.underline, underlineConstant(font->underline), first);
    // An automatic font colour reads as black.
    agree(result.color, resolveColor(font->color, styles).value_or(0), first);
    agree(result.scheme, font->scheme, first);
    first = false;
  }
  return result;
}

CellFont Range::font() const {
  Workbook& book = sheet_->workbook();
  const std::uint32_t style = sheet_->styleAt(rect_.firstRow, rect_.firstColumn);
  const CellRecord* cell = sheet_->findCell(rect_.firstRow, rect_.firstColumn);
  const std::vector<TextRun>* runs = cell ? sheet_->runsOf(*cell) : nullptr;
  if (!runs || runs->empty()) return book.resolvedStyle(style).font;

  const FontStyle& cellFont = book.font(style);
  std::vector<const FontStyle*> fonts;
  for (const TextRun& run : *runs) fonts.push_back(run.font ? &*run.font : &cellFont);
  return mergeFonts(fonts, book.info().styles);
}

int Range::horizontalAlignment() const {
  const CellFormat& format = sheet_->workbook().cellFormat(sheet_->styleAt(rect_.firstRow, rect_.firstColumn));
  switch (format.horizontal) {
    case HorizontalAlign::General: return xl::General;
    case HorizontalAlign::Left: return xl::Left;
    case HorizontalAlign::Center: return xl::Center;
    case HorizontalAlign::Right: return xl::Right;
    case HorizontalAlign::Fill: return xl::Fill;
    case HorizontalAlign::Justify: return xl::Justify;
    case HorizontalAlign::CenterContinuous: return xl::CenterAcrossSelection;
    case HorizontalAlign::Distributed: return xl::Distributed;
  }
  return xl::General;
}

int Range::verticalAlignment() const {
  const CellFormat& format = sheet_->workbook().cellFormat(sheet_->styleAt(rect_.firstRow, rect_.firstColumn));
  switch (format.vertical) {
    case VerticalAlign::Bottom: return xl::Bottom;
    case VerticalAlign::Top: return xl::Top;
    case VerticalAlign::Center: return xl::Center;
    case VerticalAlign::Justify: return xl::Justify;
    case VerticalAlign::Distributed: return xl::Distributed;
  }
  return xl::Bottom;
}

int Range::interiorColorIndex() const {
  const auto& resolved = sheet_->workbook().resolvedStyle(sheet_->styleAt(rect_.firstRow, rect_.firstColumn));
  return resolved.fillColor ? resolved.fillColorIndex : xl::None;
}

std::int32_t Range::interiorColor() const {
  return sheet_->workbook().resolvedStyle(sheet_->styleAt(rect_.firstRow, rect_.firstColumn)).fillColor.value_or(0xFFFFFF);
}

std::vector<CellHyperlink> Range::hyperlinks() const {
  std::vector<CellHyperlink> links;
  for (const Hyperlink* link : sheet_->hyperlinksAt(rect_.firstRow, rect_.firstColumn)) {
    // A link that stores no text of its own is named by what the cell shows.
    links.push_back({link->display.empty() ? text() : link->display, link->address, link->subAddress});
  }
  return links;
}

}  // namespace velmora
