#include <algorithm>
#include <optional>
#include <string>

#include "convert/cell_look.h"
#include "convert/cell_writer.h"
#include "convert/numbering.h"
#include "convert/sheet_conversion.h"
#include "convert/styled_page.h"
#include "seams/screen_units.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/worksheet.h"
#include "text/value_text.h"

namespace velmora::sheet_conversion {

void SheetConverter::prepareStyledPage() {
  rowPixels_ = pointsToPixels(sheet_.defaultRowHeightPoints());
  if (!sheet_.data().conditionalFormats.empty()) {
    looks_.emplace(sheet_);
    if (looks_->empty()) looks_.reset();
  }
  styleRules_ = styleRules(s_, sheet_.workbook(), usedFormats(sheet_), rowPixels_);
}

bool SheetConverter::formatHasColors(std::uint32_t style) {
  if (style >= formatColors_.size()) formatColors_.resize(style + 1, -1);
  if (formatColors_[style] < 0) formatColors_[style] = sheet_.workbook().numberFormat(style).hasColors() ? 1 : 0;
  return formatColors_[style] == 1;
}

void SheetConverter::writeStyledNumberCell(const WalkedCell& at, bool repeated, const std::string& text) {
  std::string classes(styled::kNumber);
  if (at.heading)
    classes += " " + std::string(at.format == HeadingFormat::MRow ? styled::kRowHeading : styled::kColumnHeading);
  else if (!repeated && s_.I_Table_DCellColor != kDataCellsUncoloured)
    classes += " " + std::string(bands_.band ? styled::kBand1 : styled::kBand2);
  if (!at.heading && s_.B_Table_AutoNoFont) classes += " " + std::string(styled::kNumberFont);
  writeStyledCell(rowText_, at.heading, at.format == HeadingFormat::MCol, classes, 1, 1, {}, text);
}

// 0 for a format of its own alignment, else 1 + the General place of the value.
std::uint8_t SheetConverter::placeOf(const WalkedCell& at) const {
  if (!takesGeneralPlace(sheet_.workbook().cellFormat(at.style))) return 0;
  return static_cast<std::uint8_t>(1 + static_cast<int>(generalPlaceOf(at.record ? at.record->type : CellType::Blank)));
}

void SheetConverter::writeStyledSheetCell(std::string& rowText, const WalkedCell& at, bool repeated,
                                          const CellTagAttr& attr, const std::string& text) {
  std::string classes = "x" + std::to_string(at.style);
  const std::uint8_t place = placeOf(at);
  if (place == 1 + static_cast<int>(GeneralPlace::Right)) classes += " " + std::string(styled::kRight);
  if (place == 1 + static_cast<int>(GeneralPlace::Center)) classes += " " + std::string(styled::kCenter);
  if (at.heading)
    classes += " " + std::string(at.format == HeadingFormat::MRow ? styled::kRowHeading : styled::kColumnHeading);
  else if (!repeated && s_.I_Table_DCellColor != kDataCellsUncoloured)
    classes += " " + std::string(bands_.band ? styled::kBand1 : styled::kBand2);
  if (!at.heading && s_.B_Table_DCellFont) classes += " " + std::string(styled::kDataFont);
  // A rich text in one font of its own shows in it, a value in the colour
  // its number format gives.
  std::string own = at.ownFont && !at.heading && !s_.B_Table_DCellFont
                        ? fontDeclarations(walk_->font(at), sheet_.workbook().info().styles)
                        : "";
  if (at.record && formatHasColors(at.style))
    own += formatColorDeclaration(sheet_.workbook(), at.style, sheet_.valueOf(*at.record));
  // What a conditional format gives wins over the format and the bands.
  own += lookDeclarations(look_);
  own += reachDeclarations(reach_);
  const auto span = [](const std::string& value) {
    return value.empty() ? 1u : static_cast<std::uint32_t>(std::stoul(value));
  };
  const std::uint32_t colspan = span(attr.colspan) + reach_.joined;
  const CellRect& here = at.cell->rect();
  if (reach_.joined != 0) {
    // The joined cells' right edge closes the run.
    const std::uint32_t last = sheet_.styleAt(here.firstRow, here.firstColumn + reach_.joined);
    if (last != at.style) own += rightEdgeDeclaration(sheet_.workbook(), last);
    joinedThrough_ = at.column + colspan - 1;
  }
  // A rich text whose runs differ in font shows each run in its own.
  const std::string runs = showsRuns(at) ? styledRunsText(s_, w_, *at.cell) : std::string();
  const std::string& body = runs.empty() ? text : runs;
  const std::string shown = reach_.spills()
                                ? spillBoxOpen(reach_, innerPixels(at), !tableAtColumnWidths(s_)) + body + kSpillBoxClose
                                : std::string();
  const std::string& content = reach_.spills() ? shown : body;
  // Hidden columns are not in the table: a span counts the shown ones.
  const std::uint32_t shownSpan = shownColumns(at.column, colspan);
  if (!pictures_.at(here.firstRow, here.firstColumn)) {
    writeStyledCell(rowText, at.heading, at.format == HeadingFormat::MCol, classes, shownSpan, span(attr.rowspan), own,
                    content);
    return;
  }
  // Pictures sit on the cell of their top-left corner and reach over the
  // cells beside and below it, as on the sheet: the cell does not clip them.
  writeStyledCell(rowText, at.heading, at.format == HeadingFormat::MCol, classes, shownSpan, span(attr.rowspan),
                  own + (reach_.spills() ? "position:relative;" : "position:relative;overflow:visible;"),
                  content + pictures_.markup(here.firstRow, here.firstColumn));
}

// ---- how far a text reaches ----

// Centre across selection takes in the empty cells to the right that carry
// it too; a text wider than its cell runs over empty neighbours, or is made
// smaller when its format shrinks it to fit.
TextReach SheetConverter::reachOf(const WalkedCell& at, std::string_view shown) {
  TextReach reach;
  // A cell of a hidden column shows nothing at all.
  if (at.record == nullptr || at.record->type == CellType::Blank || widths_[at.column] == 0) return reach;
  const CellFormat& format = sheet_.workbook().cellFormat(at.style);
  if (format.horizontal == HorizontalAlign::CenterContinuous && !at.spanned()) {
    reach.joined = centredRun(at);
    return reach;
  }
  const bool shrinks = format.shrinkToFit && !format.wrapText && format.horizontal != HorizontalAlign::Justify &&
                       format.horizontal != HorizontalAlign::Distributed;
  const Spill spill = at.spanned() ? Spill::None : spillOf(format, at.record->type);
  if (!shrinks && spill == Spill::None) return reach;
  const int room = innerPixels(at);
  const std::optional<int> width = textPixels(at, shown, room);
  if (!width || *width <= room) return reach;
  if (shrinks) {
    reach.shrunkSize = shrunkFontSize(walk_->font(at).size.value_or(sheet_.workbook().font(at.style).size), *width, room);
    return reach;
  }
  const int excess = *width - room;
  if (spill == Spill::Right) reach.rightPixels = emptyPixels(at, true, excess);
  if (spill == Spill::Left) reach.leftPixels = emptyPixels(at, false, excess);
  if (spill == Spill::Both) {
    // Centred text stays centred on its cell: as far each way as the
    // nearer side allows.
    const int half = (excess + 1) / 2;
    const int side = std::min(emptyPixels(at, true, half), emptyPixels(at, false, half));
    reach.leftPixels = reach.rightPixels = side;
  }
  return reach;
}

// The empty cells right of the cell that are centred across selection.
std::uint32_t SheetConverter::centredRun(const WalkedCell& at) const {
  const CellRect& here = at.cell->rect();
  std::uint32_t run = 0;
  for (std::uint32_t c = at.column + 1; c <= tableColumns_ && c != numberColumn_; ++c) {
    const std::uint32_t column = here.firstColumn + (c - at.column);
    if (!emptyAt(here.firstRow, column)) break;
    const CellFormat& format = sheet_.workbook().cellFormat(sheet_.styleAt(here.firstRow, column));
    if (format.horizontal != HorizontalAlign::CenterContinuous) break;
    ++run;
  }
  return run;
}

// The width of the empty cells next to the cell, one way, in whole cells
// until `wanted` pixels are reached. To the right a text may run on past
// the table's edge over the sheet's empty columns, as on the sheet (a few
// screens' worth: a text of thousands of characters must not cost a look
// at every column of the sheet); to the left the table's edge is the page's.
int SheetConverter::emptyPixels(const WalkedCell& at, bool right, int wanted) const {
  constexpr std::uint32_t kColumnsPastTheTable = 64;
  const std::uint32_t row = at.cell->rect().firstRow;
  std::uint32_t column = at.cell->rect().firstColumn;
  int pixels = 0;
  for (std::uint32_t c = at.column; pixels < wanted;) {
    c = right ? c + 1 : c - 1;
    column = right ? column + 1 : column - 1;
    if (c == 0 || c > tableColumns_ + kColumnsPastTheTable || (numberColumn_ != 0 && c == numberColumn_) ||
        !emptyAt(row, column))
      break;
    if (c <= tableColumns_) {
      pixels += widths_[c];
    } else {
      const auto sheetPixels = roundToInt32(sheet_.columnWidthPoints(column) * kTwipsPerPoint / kTwipsPerPixel);
      if (!sheetPixels) break;
      pixels += *sheetPixels;
    }
  }
  return pixels;
}

// No value, no merged area and no picture: a text may show over it.
bool SheetConverter::emptyAt(std::uint32_t row, std::uint32_t column) const {
  if (column < 1 || column > kMaxColumns) return false;
  const CellRecord* cell = sheet_.findCell(row, column);
  if (cell != nullptr && cell->type != CellType::Blank) return false;
  return !sheet_.mergeAt(row, column) && !pictures_.at(row, column);
}

// The widest line of the cell's shown text in its font, in pixels; 0 for
// a text that surely fits in `room`.
std::optional<int> SheetConverter::textPixels(const WalkedCell& at, std::string_view shown, int room) {
  const FontStyle& own = sheet_.workbook().font(at.style);
  // The page's text has at least a byte per character: most texts are
  // short of their cell even were every character as wide as the font is
  // high, and need no measuring.
  if (!at.ownFont && static_cast<double>(shown.size()) * own.size * 96 / 72 <= room) return 0;
  const CellFont font = walk_->font(at);
  const std::string name = font.name.value_or(own.name);
  const TextFont measured{name, font.size.value_or(own.size), font.bold.value_or(own.bold),
                          font.italic.value_or(own.italic)};
  return measurer_->widestLine(at.cell->text(), measured);
}

// The cell's width inside its padding, its indent taken off.
int SheetConverter::innerPixels(const WalkedCell& at) const {
  int pixels = 0;
  for (std::uint32_t c = at.column; c < at.column + at.colspan && c <= tableColumns_; ++c) pixels += widths_[c];
  const int padding = s_.B_Table_CellPadding ? std::max<int>(0, s_.I_Table_CellPadding) : 2;
  const int indent = sheet_.workbook().cellFormat(at.style).indent * (sheet_.workbook().defaultDigitWidth() + 2);
  return pixels - 2 * padding - indent;
}

// A rich text whose runs differ in font, shown run by run (not in the
// options' data or heading font).
bool SheetConverter::showsRuns(const WalkedCell& at) {
  if (!at.record || at.record->type != CellType::Text || at.ownFont || at.heading || s_.B_Table_DCellFont) return false;
  const std::vector<TextRun>* runs = sheet_.runsOf(*at.record);
  return runs != nullptr && runs->size() > 1;
}

bool SheetConverter::hasPictureAt(const WalkedCell& at) const {
  return at.cell != nullptr && pictures_.at(at.cell->rect().firstRow, at.cell->rect().firstColumn);
}

// A picture anchored inside a merged area is shown on the merged cell (its
// part in the range), as far from that cell's corner as the columns and
// rows before its anchor cell reach.
PictureAnchor SheetConverter::pictureAnchor(const SheetPicture& picture) {
  PictureAnchor anchor{picture.row, picture.column, picture.offsetX, picture.offsetY};
  const CellRect& area = range_->rect();
  // Hidden columns are not in the table: a picture anchored in one shows
  // at the left edge of the next shown column, as on the sheet.
  while (anchor.column < area.lastColumn && sheet_.columnWidthPoints(anchor.column) == 0) {
    ++anchor.column;
    anchor.offsetX = 0;
  }
  const std::optional<CellRect> merge = sheet_.mergeAt(picture.row, picture.column);
  if (!merge) return anchor;
  anchor.row = std::max(merge->firstRow, area.firstRow);
  anchor.column = std::max(merge->firstColumn, area.firstColumn);
  for (std::uint32_t column = anchor.column; column < picture.column; ++column)
    anchor.offsetX += static_cast<std::uint32_t>(pointsToPixels(sheet_.columnWidthPoints(column)));
  for (std::uint32_t row = anchor.row; row < picture.row; ++row)
    if (!sheet_.rowHidden(row))
      anchor.offsetY += static_cast<std::uint32_t>(pointsToPixels(sheet_.rowHeightPoints(row)));
  return anchor;
}

void SheetConverter::writeStyledCell(std::string& rowText, bool heading, bool headsColumn, std::string_view classes,
                                     std::uint32_t colspan, std::uint32_t rowspan, std::string_view inlineStyle,
                                     const std::string& text) {
  rowText += indent_;
  rowText += indent_;
  openStyledCell(rowText, heading, headsColumn, classes, colspan, rowspan, inlineStyle);
  appendCellText(rowText, text);
  rowText += heading ? "</th>" : "</td>";
  rowText += kCrLf;
}

// The number of the table columns first .. first + count - 1 that are shown.
std::uint32_t SheetConverter::shownColumns(std::uint32_t first, std::uint32_t count) const {
  std::uint32_t shown = 0;
  for (std::uint32_t c = first; c < first + count && c <= tableColumns_; ++c)
    if (widths_[c] != 0) ++shown;
  return shown;
}

void SheetConverter::writeStyledNumberRowCell(std::string& rowText, std::uint32_t column, std::int32_t& counter,
                                              bool heading, bool hidden) {
  std::string classes(styled::kNumber);
  if (heading) classes += " " + std::string(styled::kColumnHeading);
  if (!heading && s_.I_Table_DCellColor != kDataCellsUncoloured) classes += " " + std::string(styled::kBand1);
  if (s_.B_Table_AutoColNoFont)
    classes += " " + std::string(styled::kColumnNumberFont);
  else if (!heading && s_.B_Table_AutoNoFont)
    classes += " " + std::string(styled::kNumberFont);
  // A hidden column's number is counted, not shown.
  const std::string text = columnNumberText(s_, column, counter);
  if (!hidden) writeStyledCell(rowText, heading, true, classes, 1, 1, {}, text);
}

}  // namespace velmora::sheet_conversion
