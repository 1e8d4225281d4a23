#include "spreadsheet/ods/body.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "spreadsheet/data/serial_date.h"
#include "spreadsheet/formula/open_formula.h"
#include "spreadsheet/data/column_width.h"
#include "spreadsheet/xlsx/xml_stream.h"

namespace velmora {
namespace {

// Bounds on what repeated rows and cells may claim.
constexpr std::uint64_t kMaxCells = std::uint64_t{1} << 24;
// Formatted empty cells are kept only in blocks this small; larger ones are
// the formatting of whole rows or columns, which cells do not carry.
constexpr std::uint64_t kMaxStyledBlock = 65536;
constexpr std::uint32_t kMaxSpaces = 32767;

std::uint32_t countAttribute(const char** attributes, std::string_view name, std::uint32_t limit) {
  const std::string_view text = qualifiedAttribute(attributes, name);
  std::uint64_t value = 1;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || value < 1) return 1;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, limit));
}

bool parseNumber(std::string_view text, double& out) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(out);
}

// "2024-05-07" or "2024-05-07T10:30:00.5" as a serial number.
std::optional<double> parseDateValue(std::string_view text) {
  int parts[3] = {};
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    const auto result = std::from_chars(text.data() + at, text.data() + text.size(), parts[i]);
    if (result.ec != std::errc()) return std::nullopt;
    at = static_cast<std::size_t>(result.ptr - text.data());
    if (i < 2) {
      if (at >= text.size() || text[at] != '-') return std::nullopt;
      ++at;
    }
  }
  auto serial = serialFromDate(parts[0], parts[1], parts[2]);
  if (!serial) return std::nullopt;
  if (at == text.size()) return serial;
  if (text[at] != 'T') return std::nullopt;
  int hms[2] = {};
  ++at;
  for (int i = 0; i < 2; ++i) {
    const auto result = std::from_chars(text.data() + at, text.data() + text.size(), hms[i]);
    if (result.ec != std::errc() || result.ptr == text.data() + text.size() || *result.ptr != ':') return std::nullopt;
    at = static_cast<std::size_t>(result.ptr - text.data()) + 1;
  }
  double seconds = 0;
  std::string_view rest = text.substr(at);
  while (!rest.empty() && (rest.back() == 'Z' || rest.back() == 'z')) rest.remove_suffix(1);
  if (!parseNumber(rest, seconds) || hms[0] < 0 || hms[0] > 23 || hms[1] < 0 || hms[1] > 59 || seconds < 0 ||
      seconds >= 61)
    return std::nullopt;
  return *serial + (hms[0] * 3600.0 + hms[1] * 60.0 + seconds) / 86400.0;
}

// "PT10H30M00S" (or "-PT...", "P1DT2H") as a fraction of a day.
std::optional<double> parseDuration(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() != 'P') return std::nullopt;
  text.remove_prefix(1);
  double seconds = 0;
  bool inTime = false;
  bool any = false;
  while (!text.empty()) {
    if (text.front() == 'T') {
      inTime = true;
      text.remove_prefix(1);
      continue;
    }
    std::size_t digits = 0;
    while (digits < text.size() && ((text[digits] >= '0' && text[digits] <= '9') || text[digits] == '.')) ++digits;
    if (digits == 0 || digits == text.size()) return std::nullopt;
    double value = 0;
    if (!parseNumber(text.substr(0, digits), value)) return std::nullopt;
    const char unit = text[digits];
    if (!inTime && unit == 'D')
      seconds += value * 86400;
    else if (inTime && unit == 'H')
      seconds += value * 3600;
    else if (inTime && unit == 'M')
      seconds += value * 60;
    else if (inTime && unit == 'S')
      seconds += value;
    else
      return std::nullopt;
    any = true;
    text.remove_prefix(digits + 1);
  }
  if (!any || !std::isfinite(seconds)) return std::nullopt;
  return (negative ? -seconds : seconds) / 86400.0;
}

bool errorOf(std::string_view text, CellError& error) {
  static constexpr std::pair<std::string_view, CellError> kErrors[] = {
      {"#NULL!", CellError::Null}, {"#DIV/0!", CellError::Div0}, {"#VALUE!", CellError::Value},
      {"#REF!", CellError::Ref},   {"#NAME?", CellError::Name},  {"#NUM!", CellError::Num},
      {"#N/A", CellError::NA},     {"#N/A!", CellError::NA}};
  for (const auto& [name, value] : kErrors)
    if (name == text) {
      error = value;
      return true;
    }
  return false;
}

// "$Sheet1.$A$1" -> "$A$1"; nothing when it is not a cell reference.
std::optional<std::string> absoluteCell(std::string_view reference) {
  const auto dot = reference.rfind('.');
  if (dot != std::string_view::npos) reference.remove_prefix(dot + 1);
  std::string letters, digits;
  for (char c : reference) {
    if (c == '$') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z' && digits.empty())
      letters.push_back(c);
    else if (c >= '0' && c <= '9' && !letters.empty())
      digits.push_back(c);
    else
      return std::nullopt;
  }
  if (letters.empty() || letters.size() > 3 || digits.empty() || digits.size() > 7) return std::nullopt;
  return "$" + letters + "$" + digits;
}

bool isDrawingObject(std::string_view name) {
  return name == "office:annotation" || name == "draw:frame" || name == "draw:custom-shape" || name == "draw:rect" ||
         name == "draw:ellipse" || name == "draw:line" || name == "draw:g" || name == "draw:control" ||
         name == "draw:connector" || name == "draw:polygon" || name == "draw:polyline" || name == "draw:path" ||
         name == "draw:caption" || name == "draw:measure";
}

}  // namespace

void OdsBody::start(std::string_view name, const char** attributes, std::string& text) {
  if (wantsText()) cellText_ += text;
  text.clear();
  if (ignoreDepth_ > 0) {
    // The frame's own image (a replacement image nested deeper is not it).
    if (++ignoreDepth_ == 2 && frame_ && frame_->image.empty() && name == "draw:image")
      frame_->image = qualifiedAttribute(attributes, "xlink:href");
    return;
  }
  if (isDrawingObject(name)) {
    if (sheet_ != nullptr) {
      ++sheet_->shapeCount;
      if (name == "draw:frame") startFrame(attributes);
    }
    ignoreDepth_ = 1;
    return;
  }
  if (name == "table:table") return startTable(attributes);
  if (name == "table:named-range" || name == "table:named-expression") return addName(name, attributes);
  if (sheet_ == nullptr) return;
  if (!inCell_ && conditions_.start(name, attributes)) return;
  if (inCell_) {
    if (name == "text:p" || name == "text:h") {
      if (paragraphs_++ > 0) cellText_.push_back('\n');
      inParagraph_ = true;
    } else if (!inParagraph_) {
      return;
    } else if (name == "text:s") {
      cellText_.append(countAttribute(attributes, "text:c", kMaxSpaces), ' ');
    } else if (name == "text:tab") {
      cellText_.push_back('\t');
    } else if (name == "text:line-break") {
      cellText_.push_back('\n');
    } else if (name == "text:span") {
      const std::string_view style = qualifiedAttribute(attributes, "text:style-name");
      std::optional<FontStyle> font = style.empty() ? std::nullopt : styles_.textFont(style, cellFont_);
      // A span inside a span starts from the outer span's font.
      if (!spanFonts_.empty() && spanFonts_.back() && !font) font = spanFonts_.back();
      spanFonts_.push_back(font);
      if (font) {
        runs_.push_back(TextRun{static_cast<std::uint32_t>(cellText_.size()), font});
        richText_ = true;
      }
    } else if (name == "text:a") {
      if (!inLink_ && cell_.link.empty()) {
        const std::string_view href = qualifiedAttribute(attributes, "xlink:href");
        if (!href.empty()) {
          cell_.link = href;
          inLink_ = true;
          linkStart_ = cellText_.size();
        }
      }
    }
    return;
  }
  if (name == "table:table-column")
    startColumn(attributes);
  else if (name == "table:table-row")
    startRow(attributes);
  else if (name == "table:table-cell")
    startCell(attributes, false);
  else if (name == "table:covered-table-cell")
    startCell(attributes, true);
}

void OdsBody::end(std::string_view name, std::string& text) {
  if (wantsText()) cellText_ += text;
  text.clear();
  if (ignoreDepth_ > 0) {
    if (--ignoreDepth_ == 0 && frame_) {
      if (!frame_->image.empty() && frame_->picture.width > 0 && frame_->picture.height > 0)
        frames_.push_back(std::move(*frame_));
      frame_.reset();
    }
    return;
  }
  if (sheet_ == nullptr) return;
  if (inCell_) {
    if (name == "text:p" || name == "text:h") {
      inParagraph_ = false;
    } else if (name == "text:span" && inParagraph_) {
      if (!spanFonts_.empty()) {
        const bool styled = spanFonts_.back().has_value();
        spanFonts_.pop_back();
        if (styled) {
          const std::optional<FontStyle> outer = spanFonts_.empty() ? std::nullopt : spanFonts_.back();
          runs_.push_back(TextRun{static_cast<std::uint32_t>(cellText_.size()), outer});
        }
      }
    } else if (name == "text:a" && inLink_) {
      inLink_ = false;
      cell_.linkText = cellText_.substr(linkStart_);
    } else if (name == "table:table-cell" || name == "table:covered-table-cell") {
      endCell();
    }
    return;
  }
  conditions_.end(name);
  if (name == "table:table-row") {
    endRow();
  } else if (name == "table:table") {
    normalizeColumnRanges(sheet_->columns);
    conditions_.finishTable(*sheet_);
    sheet_ = nullptr;
  }
}

void OdsBody::startFrame(const char** attributes) {
  // Points to pixels at 96 dpi; lengths that are missing or negative are 0.
  const auto pixels = [&](std::string_view name) {
    const double points = parseLengthPoints(qualifiedAttribute(attributes, name)).value_or(0);
    return static_cast<std::uint32_t>(std::min(std::lround(points * 96 / 72), 1L << 20));
  };
  OdsPictureFrame frame;
  frame.sheet = data_.size() - 1;
  // In a cell, the frame's corner is offset from that cell; on the table
  // (table:shapes), from the sheet's corner.
  if (inCell_) {
    frame.picture.row = std::min(row_, kMaxRows);
    frame.picture.column = std::min(cell_.column, kMaxColumns);
  }
  frame.picture.offsetX = pixels("svg:x");
  frame.picture.offsetY = pixels("svg:y");
  frame.picture.width = pixels("svg:width");
  frame.picture.height = pixels("svg:height");
  frame_ = std::move(frame);
}

void OdsBody::startTable(const char** attributes) {
  if (sheet_ != nullptr) {
    // A table inside a table (not in spreadsheets): its content is skipped.
    ignoreDepth_ = 1;
    return;
  }
  SheetInfo info;
  info.name = qualifiedAttribute(attributes, "table:name");
  if (info.name.empty()) info.name = "Sheet" + std::to_string(sheets_.size() + 1);
  if (styles_.tableHidden(qualifiedAttribute(attributes, "table:style-name"))) info.state = SheetState::Hidden;
  info.part = std::to_string(sheets_.size());
  sheets_.push_back(std::move(info));
  data_.push_back(std::make_unique<SheetData>());
  sheet_ = data_.back().get();
  columnStyles_.clear();
  nextColumn_ = 1;
  row_ = 1;
  if (const std::string_view ranges = qualifiedAttribute(attributes, "table:print-ranges"); !ranges.empty())
    addPrintRanges(ranges);
}

void OdsBody::addPrintRanges(std::string_view ranges) {
  std::string formula;
  const std::string& sheetName = sheets_.back().name;
  std::string quoted = "'";
  for (char c : sheetName) {
    if (c == '\'') quoted.push_back('\'');
    quoted.push_back(c);
  }
  quoted += "'!";
  while (!ranges.empty()) {
    const auto blank = ranges.find(' ');
    std::string_view range = ranges.substr(0, blank);
    ranges = blank == std::string_view::npos ? std::string_view() : ranges.substr(blank + 1);
    if (range.empty()) continue;
    // The sheet part of each end may hold a colon only inside quotes; the
    // colon between the ends follows a cell reference.
    std::size_t colon = std::string_view::npos;
    bool inQuotes = false;
    for (std::size_t i = 0; i < range.size(); ++i) {
      if (range[i] == '\'')
        inQuotes = !inQuotes;
      else if (range[i] == ':' && !inQuotes)
        colon = i;
    }
    const auto first = absoluteCell(range.substr(0, colon));
    const auto last = colon == std::string_view::npos ? first : absoluteCell(range.substr(colon + 1));
    if (!first || !last) continue;
    if (!formula.empty()) formula.push_back(',');
    formula += quoted + *first + (*first == *last ? "" : ":" + *last);
  }
  if (formula.empty()) return;
  DefinedName name;
  name.name = "_xlnm.Print_Area";
  name.sheetIndex = static_cast<std::uint32_t>(sheets_.size() - 1);
  name.formula = std::move(formula);
  names_.push_back(std::move(name));
}

// Named ranges and expressions, of the workbook or (inside a table) of
// that sheet, in the syntax the formulas read.
void OdsBody::addName(std::string_view element, const char** attributes) {
  const std::string_view title = qualifiedAttribute(attributes, "table:name");
  if (title.empty()) return;
  const bool range = element == "table:named-range";
  const std::string_view stored = qualifiedAttribute(attributes, range ? "table:cell-range-address" : "table:expression");
  if (stored.empty()) return;
  const formula::TranslatedFormula translated = range ? formula::translateRangeAddress(stored)
                                                      : formula::translateOpenFormula(stored);
  DefinedName name;
  name.name = std::string(title);
  if (sheet_ != nullptr) name.sheetIndex = static_cast<std::uint32_t>(sheets_.size() - 1);
  // One that cannot be translated keeps its text: formulas using it are
  // then not computed rather than computed with the name missing.
  name.formula = translated.problem.empty() ? translated.text : std::string(stored);
  names_.push_back(std::move(name));
}

void OdsBody::startColumn(const char** attributes) {
  if (nextColumn_ > kMaxColumns) return;
  const std::uint32_t repeat = countAttribute(attributes, "table:number-columns-repeated", kMaxColumns);
  ColumnRange range;
  range.first = nextColumn_;
  range.last = std::min<std::uint32_t>(kMaxColumns, nextColumn_ + repeat - 1);
  nextColumn_ = range.last + 1;
  if (const auto points = styles_.columnWidthPoints(qualifiedAttribute(attributes, "table:style-name"))) {
    const FontStyle& font = styles_.defaultFont();
    const int mdw = maxDigitWidth(font.name, font.size);
    const int pixels = static_cast<int>(std::lround(*points * 96 / 72));
    range.width = static_cast<double>(pixels) / mdw;
    range.hasWidth = true;
  }
  const std::string_view visibility = qualifiedAttribute(attributes, "table:visibility");
  range.hidden = visibility == "collapse" || visibility == "filter";
  const std::string_view cellStyle = qualifiedAttribute(attributes, "table:default-cell-style-name");
  std::uint32_t conditions = 0;
  if (!cellStyle.empty() && cellStyle != "Default") {
    range.style = styles_.cellFormat(cellStyle);
    range.hasStyle = range.style != 0;
    conditions = styles_.conditionSet(cellStyle);
  }
  columnStyles_.push_back(ColumnStyleRun{range.first, range.last, range.hasStyle ? range.style : 0, conditions});
  if (range.hasWidth || range.hidden || range.hasStyle) sheet_->columns.push_back(range);
}

void OdsBody::startRow(const char** attributes) {
  rowRepeat_ = countAttribute(attributes, "table:number-rows-repeated", kMaxRows);
  const std::string_view visibility = qualifiedAttribute(attributes, "table:visibility");
  rowHidden_ = visibility == "collapse" || visibility == "filter";
  const std::string_view cellStyle = qualifiedAttribute(attributes, "table:default-cell-style-name");
  rowStyled_ = !cellStyle.empty() && cellStyle != "Default";
  rowStyle_ = rowStyled_ ? styles_.cellFormat(cellStyle) : 0;
  rowConditions_ = rowStyled_ ? styles_.conditionSet(cellStyle) : 0;
  rowHeight_ = styles_.rowHeightPoints(qualifiedAttribute(attributes, "table:style-name"));
  column_ = 1;
  rowCells_.clear();
}

void OdsBody::startCell(const char** attributes, bool covered) {
  inCell_ = true;
  cell_ = PendingCell{};
  cell_.column = column_;
  cell_.repeat = countAttribute(attributes, "table:number-columns-repeated", kMaxColumns);
  column_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{column_} + cell_.repeat, kMaxColumns + 1));
  cellText_.clear();
  runs_.clear();
  richText_ = false;
  spanFonts_.clear();
  paragraphs_ = 0;
  inParagraph_ = false;
  inLink_ = false;
  valueType_.clear();
  hasStringValue_ = false;
  errorValue_ = false;
  if (covered) {
    // Cells under a merge show nothing; their content is hidden by the merge.
    cell_.type = CellType::Blank;
    valueType_ = "covered";
    return;
  }
  const std::string_view styleName = qualifiedAttribute(attributes, "table:style-name");
  if (!styleName.empty()) {
    cell_.style = styles_.cellFormat(styleName);
    cell_.conditions = styles_.conditionSet(styleName);
  } else if (rowStyled_) {
    cell_.style = rowStyle_;
    cell_.conditions = rowConditions_;
  } else if (const ColumnStyleRun* run = columnRunOf(cell_.column)) {
    cell_.style = run->style;
    cell_.conditions = run->conditions;
  }
  cellFont_ = styles_.styles().fonts[styles_.styles().cellFormats[cell_.style].fontId];
  cell_.rowSpan = countAttribute(attributes, "table:number-rows-spanned", kMaxRows);
  cell_.columnSpan = countAttribute(attributes, "table:number-columns-spanned", kMaxColumns);
  formula_ = qualifiedAttribute(attributes, "table:formula");
  cell_.formula = !formula_.empty();

  valueType_ = qualifiedAttribute(attributes, "office:value-type");
  errorValue_ = qualifiedAttribute(attributes, "calcext:value-type") == "error";
  if (const char* value = findQualifiedAttribute(attributes, "office:string-value")) {
    stringValue_ = value;
    hasStringValue_ = true;
  }
  double number = 0;
  if (valueType_ == "float" || valueType_ == "percentage" || valueType_ == "currency") {
    if (parseNumber(qualifiedAttribute(attributes, "office:value"), number)) {
      cell_.type = CellType::Number;
      cell_.number = number;
    }
  } else if (valueType_ == "date") {
    if (const auto serial = parseDateValue(qualifiedAttribute(attributes, "office:date-value"))) {
      cell_.type = CellType::Number;
      cell_.number = *serial;
    }
  } else if (valueType_ == "time") {
    if (const auto fraction = parseDuration(qualifiedAttribute(attributes, "office:time-value"))) {
      cell_.type = CellType::Number;
      cell_.number = *fraction;
    }
  } else if (valueType_ == "boolean") {
    const std::string_view value = qualifiedAttribute(attributes, "office:boolean-value");
    cell_.type = CellType::Boolean;
    cell_.boolean = value == "true" || value == "1";
  }
}

void OdsBody::endCell() {
  inCell_ = false;
  inParagraph_ = false;
  if (valueType_ == "covered") {
    rowCells_.push_back(cell_);
    return;
  }
  const bool textual = valueType_ == "string" || (valueType_.empty() && paragraphs_ > 0);
  // A formula some producers store without a value: the engine computes it
  // when the cell is read. A stored value is kept as the producer computed it.
  if (cell_.formula && cell_.type == CellType::Blank && !(textual && (hasStringValue_ || paragraphs_ > 0))) {
    cell_.compute = true;
    cell_.formulaText = static_cast<std::uint32_t>(sheet_->formulaTexts.size());
    sheet_->formulaTexts.push_back(std::move(formula_));
    sheet_->openFormulaTexts = true;
    rowCells_.push_back(cell_);
    return;
  }
  CellError error{};
  if ((errorValue_ || (cell_.formula && textual)) && errorOf(cellText_, error)) {
    cell_.type = CellType::Error;
    cell_.error = error;
  } else if (textual) {
    std::string text = hasStringValue_ ? stringValue_ : cellText_;
    // Runs describe the paragraph text; a string value that differs has none.
    std::vector<TextRun> runs;
    if (richText_ && !hasStringValue_) {
      runs = std::move(runs_);
      if (!runs.empty() && runs.front().start > 0) runs.insert(runs.begin(), TextRun{0, std::nullopt});
      // Runs at the very end start nothing.
      while (!runs.empty() && runs.back().start >= text.size()) runs.pop_back();
    }
    cell_.type = CellType::Text;
    cell_.text = static_cast<std::uint32_t>(strings_.size());
    strings_.add(text, std::move(runs));
  }
  rowCells_.push_back(cell_);
}

void OdsBody::addCell(std::uint32_t row, const PendingCell& pending) {
  if (++cellCount_ > kMaxCells) throw WorkbookReadError("the workbook holds more cells than this program reads");
  CellRecord cell;
  cell.column = pending.column;
  cell.style = pending.style;
  cell.type = pending.type;
  if (pending.formula) cell.flags |= CellRecord::kFormula;
  if (pending.compute) {
    // Copies of a repeated cell hold the same text; in this syntax a
    // reference is written as the place it points to, so nothing moves.
    cell.flags |= CellRecord::kCompute;
    FormulaCell formula;
    formula.row = formula.anchorRow = row;
    formula.column = formula.anchorColumn = pending.column;
    formula.text = pending.formulaText;
    sheet_->formulas.push_back(formula);
  }
  switch (pending.type) {
    case CellType::Number: cell.number = pending.number; break;
    case CellType::Boolean: cell.boolean = pending.boolean; break;
    case CellType::Error: cell.error = pending.error; break;
    case CellType::Text: cell.text = pending.text; break;
    case CellType::Blank: break;
  }
  auto& rows = sheet_->rows;
  if (rows.empty() || rows.back().row != row) {
    RowRecord record;
    record.row = row;
    record.firstCell = static_cast<std::uint32_t>(sheet_->cells.size());
    record.hidden = rowHidden_;
    record.hasStyle = rowStyled_;
    record.style = rowStyle_;
    rows.push_back(record);
  }
  sheet_->cells.push_back(cell);
  ++rows.back().cellCount;
}

bool OdsBody::showsWhenEmpty(std::uint32_t style) {
  const Styles& styles = styles_.styles();
  if (style >= styles.cellFormats.size()) return false;
  return styles.cellFormats[style].fillId != 0 || styles.cellFormats[style].borderId != 0;
}

const OdsBody::ColumnStyleRun* OdsBody::columnRunOf(std::uint32_t column) const {
  const auto run = std::upper_bound(columnStyles_.begin(), columnStyles_.end(), column,
                                    [](std::uint32_t c, const ColumnStyleRun& r) { return c < r.first; });
  if (run == columnStyles_.begin()) return nullptr;
  const ColumnStyleRun& found = *(run - 1);
  return column <= found.last ? &found : nullptr;
}

template <typename Add>
void OdsBody::forColumnsNotStyled(std::uint32_t first, std::uint32_t last, std::uint32_t style, Add add) const {
  std::uint32_t column = first;
  auto run = std::upper_bound(columnStyles_.begin(), columnStyles_.end(), column,
                              [](std::uint32_t c, const ColumnStyleRun& r) { return c < r.first; });
  if (run != columnStyles_.begin()) --run;
  while (column <= last) {
    // Skip the runs ending before the column; then the column is either in
    // a run or in a gap before the next one (format 0).
    while (run != columnStyles_.end() && run->last < column) ++run;
    std::uint32_t end = last;
    std::uint32_t columnStyle = 0;
    if (run != columnStyles_.end() && run->first <= column) {
      end = std::min(last, run->last);
      columnStyle = run->style;
    } else if (run != columnStyles_.end()) {
      end = std::min(last, run->first - 1);
    }
    if (columnStyle != style)
      for (std::uint32_t c = column; c <= end; ++c) add(c);
    if (end == last) break;
    column = end + 1;
  }
}

void OdsBody::endRow() {
  const std::uint32_t first = row_;
  const std::uint32_t repeat = first > kMaxRows ? 0 : std::min<std::uint32_t>(rowRepeat_, kMaxRows - first + 1);
  row_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{row_} + rowRepeat_, kMaxRows + 1));
  if (repeat == 0) return;
  addConditionCells(first, repeat);
  // Heights of the rows a sheet uses; the long runs that pad a sheet to its
  // last row are no rows anyone sees.
  if (rowHeight_ && *rowHeight_ > 0 && *rowHeight_ < 410 && repeat <= kMaxHeightRun)
    for (std::uint32_t r = 0; r < repeat; ++r) sheet_->rowHeights.emplace_back(first + r, *rowHeight_);
  bool anyValue = false;
  for (const PendingCell& cell : rowCells_) anyValue = anyValue || cell.type != CellType::Blank || cell.compute;
  // Producers pad a sheet with repeated styled cells up to its last row and
  // column; without a value such a block is no content, unless its format
  // shows on an empty cell (a fill or a border), as in the spreadsheet.
  const bool padsLastRows = !anyValue && repeat > 1 && first + repeat - 1 == kMaxRows;
  for (std::uint32_t r = 0; r < repeat; ++r) {
    const std::uint32_t row = first + r;
    bool recorded = false;
    for (std::size_t k = 0; k < rowCells_.size(); ++k) {
      const PendingCell& pending = rowCells_[k];
      if (pending.column > kMaxColumns) continue;
      const std::uint32_t count = std::min<std::uint32_t>(pending.repeat, kMaxColumns - pending.column + 1);
      const bool blank = pending.type == CellType::Blank && !pending.compute;
      // Formatting without a value: kept for small blocks only, and only
      // where it differs from the column's own.
      if (blank && (pending.style == 0 || std::uint64_t{count} * repeat > kMaxStyledBlock)) continue;
      const bool padsRow = pending.repeat > 1 && (k + 1 == rowCells_.size() || pending.column + count - 1 == kMaxColumns);
      if (blank && (padsRow || padsLastRows) && !showsWhenEmpty(pending.style)) continue;
      auto emit = [&](std::uint32_t column) {
        PendingCell copy = pending;
        copy.column = column;
        addCell(row, copy);
        recorded = true;
        if (pending.rowSpan > 1 || pending.columnSpan > 1) {
          CellRect merge;
          merge.firstRow = row;
          merge.firstColumn = copy.column;
          merge.lastRow =
              static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{row} + pending.rowSpan - 1, kMaxRows));
          merge.lastColumn = static_cast<std::uint32_t>(
              std::min<std::uint64_t>(std::uint64_t{copy.column} + pending.columnSpan - 1, kMaxColumns));
          sheet_->merges.push_back(merge);
        }
        if (!pending.link.empty()) {
          Hyperlink link;
          link.ref = CellRect{row, copy.column, row, copy.column};
          if (pending.link.front() == '#') {
            // "#Sheet2.A1" within the workbook: the spreadsheet writes "Sheet2!A1".
            std::string location = pending.link.substr(1);
            const auto dot = location.rfind('.');
            if (dot != std::string::npos) location[dot] = '!';
            link.subAddress = std::move(location);
          } else {
            link.address = pending.link;
          }
          link.display = pending.linkText;
          sheet_->hyperlinks.push_back(std::move(link));
        }
      };
      const std::uint32_t last = pending.column + count - 1;
      if (blank && pending.rowSpan == 1 && pending.columnSpan == 1) {
        forColumnsNotStyled(pending.column, last, pending.style, emit);
      } else {
        for (std::uint32_t column = pending.column; column <= last; ++column) emit(column);
      }
    }
    // A repeated row of formatting only is one row in the sheet's records.
    if (!recorded && !anyValue) break;
  }
  rowCells_.clear();
}

void OdsBody::addConditionCells(std::uint32_t firstRow, std::uint32_t rows) {
  CellRect run;
  std::uint32_t set = 0;
  for (const PendingCell& cell : rowCells_) {
    if (cell.column > kMaxColumns) continue;
    const std::uint32_t last = cell.column + std::min<std::uint32_t>(cell.repeat, kMaxColumns - cell.column + 1) - 1;
    if (set != 0 && cell.conditions == set && cell.column == run.lastColumn + 1) {
      run.lastColumn = last;
      continue;
    }
    if (set != 0) conditions_.addStyledCells(set, run);
    set = cell.conditions;
    run = CellRect{firstRow, cell.column, firstRow + rows - 1, last};
  }
  if (set != 0) conditions_.addStyledCells(set, run);
}

}  // namespace velmora
