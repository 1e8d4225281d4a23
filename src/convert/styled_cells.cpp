#include <string>

#include "convert/cell_look.h"
#include "convert/numbering.h"
#include "convert/sheet_conversion.h"
#include "convert/styled_page.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/worksheet.h"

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
  const auto span = [](const std::string& value) {
    return value.empty() ? 1u : static_cast<std::uint32_t>(std::stoul(value));
  };
  const CellRect& here = at.cell->rect();
  if (!pictures_.at(here.firstRow, here.firstColumn)) {
    writeStyledCell(rowText, at.heading, at.format == HeadingFormat::MCol, classes, span(attr.colspan),
                    span(attr.rowspan), own, text);
    return;
  }
  // Pictures sit on the cell of their top-left corner and reach over the
  // cells beside and below it, as on the sheet: the cell does not clip them.
  writeStyledCell(rowText, at.heading, at.format == HeadingFormat::MCol, classes, span(attr.colspan), span(attr.rowspan),
                  own + "position:relative;overflow:visible;", text + pictures_.markup(here.firstRow, here.firstColumn));
}

bool SheetConverter::hasPictureAt(const WalkedCell& at) const {
  return at.cell != nullptr && pictures_.at(at.cell->rect().firstRow, at.cell->rect().firstColumn);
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

void SheetConverter::writeStyledNumberRowCell(std::string& rowText, std::uint32_t column, std::int32_t& counter,
                                              bool heading) {
  std::string classes(styled::kNumber);
  if (heading) classes += " " + std::string(styled::kColumnHeading);
  if (!heading && s_.I_Table_DCellColor != kDataCellsUncoloured) classes += " " + std::string(styled::kBand1);
  if (s_.B_Table_AutoColNoFont)
    classes += " " + std::string(styled::kColumnNumberFont);
  else if (!heading && s_.B_Table_AutoNoFont)
    classes += " " + std::string(styled::kNumberFont);
  writeStyledCell(rowText, heading, true, classes, 1, 1, {}, columnNumberText(s_, column, counter));
}

}  // namespace velmora::sheet_conversion
