#include "spreadsheet/xlsx/sheet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>

#include "spreadsheet/xlsx/formulas.h"
#include "spreadsheet/xlsx/row_chunks.h"
#include "spreadsheet/data/cell_text_limit.h"
#include "spreadsheet/data/serial_date.h"
#include "spreadsheet/data/sheet_images.h"
#include "spreadsheet/xlsx/shared_strings.h"
#include "spreadsheet/xlsx/styles.h"
#include "spreadsheet/xlsx/workbook.h"
#include "spreadsheet/xlsx/xml_stream.h"

namespace velmora {
namespace {

[[noreturn]] void malformed(const std::string& part, const char* what) {
  throw WorkbookReadError("the workbook's sheet " + part + " is malformed: " + what);
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

bool parseUnsigned(std::string_view text, std::uint32_t& out) {
  text = trimmed(text);
  const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

// Plain decimals of up to 15 digits ("42", "-0.5", "1234.375"), most of a
// sheet's numbers: the digits and the power of ten are exact doubles, so
// their quotient is rounded once, to the value from_chars gives.
bool parsePlainDecimal(std::string_view text, double& out) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) ++i;
  std::uint64_t digits = 0;
  int count = 0;
  int whole = 0;      // digits before the point
  int decimals = -1;  // digits after it, -1 without a point
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (++count > 15) return false;
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      if (decimals >= 0)
        ++decimals;
      else
        ++whole;
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else {
      return false;
    }
  }
  if (whole == 0 || decimals == 0) return false;  // ".5" and "5." are left to from_chars
  const double value = static_cast<double>(digits) / kPowersOfTen[decimals < 0 ? 0 : decimals];
  out = negative ? -value : value;
  return true;
}

bool parseDouble(std::string_view text, double& out) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  if (parsePlainDecimal(text, out)) return true;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(out);
}

bool errorOf(std::string_view text, CellError& error) {
  static constexpr std::pair<std::string_view, CellError> kErrors[] = {
      {"#NULL!", CellError::Null},   {"#DIV/0!", CellError::Div0},
      {"#VALUE!", CellError::Value}, {"#REF!", CellError::Ref},
      {"#NAME?", CellError::Name},   {"#NUM!", CellError::Num},
      {"#N/A", CellError::NA},       {"#GETTING_DATA", CellError::GettingData}};
  for (const auto& [name, value] : kErrors)
    if (name == text) {
      error = value;
      return true;
    }
  return false;
}

bool digitsAt(std::string_view text, std::size_t at, std::size_t count, unsigned& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return true;
}

enum class ValueType : std::uint8_t { Number, Shared, FormulaText, Inline, Boolean, Error, Date };

ValueType valueTypeOf(const char* t) {
  if (t == nullptr) return ValueType::Number;
  // Compared in place: the attribute is a NUL-terminated string of one to
  // nine characters, and this is asked for every cell.
  const auto is = [t](const char* name) { return std::strcmp(t, name) == 0; };
  switch (t[0]) {
    case 's': return t[1] == '\0' ? ValueType::Shared : is("str") ? ValueType::FormulaText : ValueType::Number;
    case 'i': return is("inlineStr") ? ValueType::Inline : ValueType::Number;
    case 'b': return t[1] == '\0' ? ValueType::Boolean : ValueType::Number;
    case 'e': return t[1] == '\0' ? ValueType::Error : ValueType::Number;
    case 'd': return t[1] == '\0' ? ValueType::Date : ValueType::Number;
    default: return ValueType::Number;
  }
}

// Counts the anchors of a drawing part; content under mc:Fallback repeats
// what mc:Choice holds and is not counted twice.
class DrawingHandler : public XmlHandler {
 public:
  std::uint32_t anchors = 0;
  void startElement(std::string_view name, const char**) override {
    if (name == "mc:Fallback")
      ++fallbackDepth_;
    else if (fallbackDepth_ == 0 &&
             (name == "xdr:twoCellAnchor" || name == "xdr:oneCellAnchor" || name == "xdr:absoluteAnchor"))
      ++anchors;
  }
  void endElement(std::string_view name) override {
    if (name == "mc:Fallback" && fallbackDepth_ > 0) --fallbackDepth_;
  }

 private:
  int fallbackDepth_ = 0;
};

// The pictures of a drawing part: each anchor's top-left cell and offset,
// the picture's size and the relationship of its image.
class PictureHandler : public XmlHandler {
 public:
  struct Found {
    SheetPicture picture;
    std::string imageId;
  };
  std::vector<Found> pictures;

  void startElement(std::string_view name, const char** attributes) override {
    if (name == "mc:Fallback") {
      ++fallbackDepth_;
    } else if (fallbackDepth_ > 0) {
    } else if (name == "xdr:twoCellAnchor" || name == "xdr:oneCellAnchor") {
      current_ = Found{};
      inAnchor_ = true;
      hasPicture_ = false;
    } else if (inAnchor_ && name == "xdr:from") {
      inFrom_ = true;
    } else if (inFrom_ && (name == "xdr:col" || name == "xdr:row" || name == "xdr:colOff" || name == "xdr:rowOff")) {
      collect();
    } else if (inAnchor_ && name == "xdr:pic") {
      hasPicture_ = true;
    } else if (hasPicture_ && name == "a:blip") {
      if (const char* id = findAttribute(attributes, "embed")) current_.imageId = id;
    } else if (inAnchor_ && (name == "a:ext" || name == "xdr:ext")) {
      std::uint64_t cx = 0, cy = 0;
      if (number(findAttribute(attributes, "cx"), cx) && number(findAttribute(attributes, "cy"), cy)) {
        current_.picture.width = pixels(cx);
        current_.picture.height = pixels(cy);
      }
    }
  }
  void endElement(std::string_view name) override {
    if (name == "mc:Fallback" && fallbackDepth_ > 0) {
      --fallbackDepth_;
    } else if (inFrom_ && (name == "xdr:col" || name == "xdr:row" || name == "xdr:colOff" || name == "xdr:rowOff")) {
      std::uint64_t value = 0;
      number(text().c_str(), value);
      SheetPicture& p = current_.picture;
      if (name == "xdr:col") p.column = static_cast<std::uint32_t>(std::min<std::uint64_t>(value + 1, kMaxColumns));
      if (name == "xdr:row") p.row = static_cast<std::uint32_t>(std::min<std::uint64_t>(value + 1, kMaxRows));
      if (name == "xdr:colOff") p.offsetX = pixels(value);
      if (name == "xdr:rowOff") p.offsetY = pixels(value);
      stopCollecting();
    } else if (name == "xdr:from") {
      inFrom_ = false;
    } else if (inAnchor_ && (name == "xdr:twoCellAnchor" || name == "xdr:oneCellAnchor")) {
      if (hasPicture_ && !current_.imageId.empty() && current_.picture.width > 0 && current_.picture.height > 0)
        pictures.push_back(std::move(current_));
      inAnchor_ = false;
    }
  }

 private:
  // English metric units: 9525 to a pixel at 96 dpi.
  static std::uint32_t pixels(std::uint64_t emu) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>((emu + 4762) / 9525, 1u << 20));
  }
  static bool number(const char* text, std::uint64_t& value) {
    if (text == nullptr) return false;
    const std::string_view digits(text);
    return std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc{};
  }

  int fallbackDepth_ = 0;
  bool inAnchor_ = false, inFrom_ = false, hasPicture_ = false;
  Found current_;
};

// Counts the form controls (buttons, check boxes, lists...) of a legacy
// VML drawing; the notes it draws for comments are counted with the comments.
class VmlControlsHandler : public XmlHandler {
 public:
  std::uint32_t controls = 0;
  void startElement(std::string_view name, const char** attributes) override {
    if (name != "x:ClientData") return;
    const char* type = findAttribute(attributes, "ObjectType");
    if (type == nullptr || std::string_view(type) != "Note") ++controls;
  }
  void endElement(std::string_view) override {}
};

// The form controls of VML that is not XML: each ObjectType="..." but a
// note's, found in the bytes as they are inflated.
std::uint32_t countControlsInText(XlsxPackage& package, const std::string& part) {
  static constexpr std::string_view kAttribute = "ObjectType=";
  std::uint32_t controls = 0;
  auto stream = package.open(part);
  std::string window;  // the end of the bytes so far, enough to hold one attribute
  char chunk[64 * 1024];
  for (;;) {
    const std::size_t got = stream->pull(chunk, sizeof chunk);
    if (got == 0) break;
    window.append(chunk, got);
    std::size_t at = 0;
    std::size_t kept = window.size() > 32 ? window.size() - 32 : 0;  // may hold an attribute cut by the chunk's end
    for (std::size_t found; (found = window.find(kAttribute, at)) != std::string::npos;) {
      const std::size_t value = found + kAttribute.size() + 1;
      const std::size_t end = value <= window.size() ? window.find_first_of("\"'", value) : std::string::npos;
      if (end == std::string::npos) {
        if (window.size() - found > 256) {  // no value: not an attribute
          at = found + kAttribute.size();
          continue;
        }
        kept = std::min(kept, found);  // completed by the next chunk
        break;
      }
      if (std::string_view(window).substr(value, end - value) != "Note") ++controls;
      at = end + 1;
      kept = std::max(kept, at);
    }
    window.erase(0, kept);
  }
  return controls;
}

class CommentsHandler : public XmlHandler {
 public:
  std::uint32_t comments = 0;
  void startElement(std::string_view name, const char**) override {
    if (name == "comment") ++comments;
  }
  void endElement(std::string_view) override {}
};

class SheetHandler : public XmlHandler {
 public:
  // With `rowsApart`, the handler reads rows of the cell table cut from
  // the rest of the sheet (XmlStream::parseContent) for joinRows().
  SheetHandler(const XlsxSheetSource& source, SheetData* data, bool rowsApart = false)
      : source_(source),
        data_(data),
        inSheetData_(rowsApart),
        asksToStop_(!rowsApart && data != nullptr),
        formulas_(source.fullCalcOnLoad) {
    if (rowsApart) formulas_.readApart();
  }

  // The cell table's content is offered to the parse's taker.
  bool offerRows = false;

  // Probe results.
  bool decidedNotEmpty = false;
  bool formulaAtA1 = false;
  std::vector<std::string> drawingIds;
  std::vector<std::string> legacyDrawingIds;
  std::uint32_t controls = 0;  // <control> elements, each a form or ActiveX control
  std::vector<std::string> hyperlinkIds;
  bool sawSharedIndex = false;
  std::uint32_t maxSharedIndex = 0;

  void startElement(std::string_view name, const char** attributes) override {
    if (inSheetData_) {
      if (name == "c")
        startCell(attributes);
      else if (name == "v") {
        if (inCell_) {
          collect();
          hasValue_ = true;
          inValue_ = true;
        }
      } else if (name == "f") {
        hasFormula_ = inCell_;
        if (inCell_ && data_ != nullptr) {
          formulas_.startFormula(attributes);
          collect();
        } else if (inCell_ && coversMoreThanOneCell(attributes)) {
          decidedNotEmpty = true;  // an array formula fills cells past A1
          stop();
        }
      } else if (name == "row")
        startRow(attributes);
      else if (name == "is") {
        inInline_ = inCell_;
        sawInline_ = inCell_;
      } else if (name == "rPh")
        ++phoneticDepth_;
      else if (name == "t") {
        if (inInline_ && phoneticDepth_ == 0) {
          collect();
          hasValue_ = true;
        }
      }
      return;
    }
    if (name == "sheetData") {
      inSheetData_ = true;
      if (offerRows && data_ != nullptr) offerContent();
    } else if (name == "drawing")
      addId(drawingIds, attributes);
    else if (name == "legacyDrawing")
      addId(legacyDrawingIds, attributes);
    else if (name == "control") {
      if (fallbackDepth_ == 0) ++controls;  // a fallback repeats the control
    } else if (name == "mc:Fallback")
      ++fallbackDepth_;
    else if (data_ == nullptr) {
    } else if (name == "col")
      addColumn(attributes);
    else if (name == "mergeCell")
      addMerge(attributes);
    else if (name == "conditionalFormatting" || name == "cfRule" || name == "formula" || name == "cfvo" ||
             (name == "color" && inColorScale_) || name == "colorScale")
      conditionalElement(name, attributes);
    else if (name == "hyperlink")
      addHyperlink(attributes);
    else if (name == "sheetFormatPr") {
      double width = 0;
      if (const char* value = findAttribute(attributes, "defaultColWidth"); value && parseDouble(value, width))
        data_->defaultColumnWidth = width;
      std::uint32_t base = 0;
      if (const char* value = findAttribute(attributes, "baseColWidth"); value && parseUnsigned(value, base))
        data_->baseColumnWidth = base;
      double height = 0;
      if (const char* value = findAttribute(attributes, "defaultRowHeight");
          value && parseDouble(value, height) && height > 0 && height < 410)
        data_->defaultRowHeight = height;
    }
  }

  void endElement(std::string_view name) override {
    if (!inSheetData_) {
      if (name == "mc:Fallback" && fallbackDepth_ > 0) --fallbackDepth_;
      if (name == "formula" && inRule_ && data_ != nullptr) {
        data_->conditionalFormats.back().rules.back().formulas.push_back(text());
        stopCollecting();
      } else if (name == "colorScale") {
        inColorScale_ = false;
      } else if (name == "cfRule") {
        inRule_ = false;
      }
      return;
    }
    if (name == "v") {
      // An inline string's text is in its <is>; a value element beside it
      // is used only when there is no <is>.
      if (inCell_ && inValue_) {
        if (cellType_ == ValueType::Inline)
          strayValue_ = text();
        else
          appendCellText();
        stopCollecting();
      }
      inValue_ = false;
    } else if (name == "t") {
      if (inInline_ && phoneticDepth_ == 0) {
        appendCellText();
        stopCollecting();
      }
    } else if (name == "f") {
      if (inCell_ && data_ != nullptr) {
        formulas_.formulaText(text());
        stopCollecting();
      }
    } else if (name == "c") {
      endCell();
    } else if (name == "row") {
      endRow();
    } else if (name == "is") {
      inInline_ = false;
    } else if (name == "rPh") {
      if (phoneticDepth_ > 0) --phoneticDepth_;
    } else if (name == "sheetData") {
      inSheetData_ = false;
    }
  }

  void fillArrayAreas() { formulas_.fillArrayAreas(*data_, source_.part); }

  // Adds the rows `part` read apart into `partData` after those read so
  // far, as reading them in one go would have. Throws RowsNotSplit for rows
  // that depend on rows before them beyond what joining settles: a first
  // row without a number, rows out of order, an array formula reaching
  // into them, copies of shared formulas in a row whose cells were sorted.
  void joinRows(SheetHandler& part, SheetData& partData) {
    if (part.sawRow_) {
      if (part.unnumberedStart_ || !part.rowsInOrder_ || part.firstRow_ <= lastRow_ ||
          formulas_.lastArrayRow() >= part.firstRow_ || (part.sortedRow_ && part.formulas_.hasPending()))
        throw RowsNotSplit("rows that depend on the rows before them");
      lastRow_ = part.lastRow_;
    }
    SheetData& data = *data_;
    const std::size_t cellBase = data.cells.size();
    const auto rowBase = static_cast<std::uint32_t>(cellBase);
    const auto textBase = static_cast<std::uint32_t>(data.localText.size());
    for (RowRecord row : partData.rows) {
      row.firstCell += rowBase;
      data.rows.push_back(row);
    }
    data.cells.insert(data.cells.end(), partData.cells.begin(), partData.cells.end());
    if (!partData.localText.empty()) {
      for (std::size_t i = cellBase; i < data.cells.size(); ++i)
        if ((data.cells[i].flags & CellRecord::kLocalText) != 0) data.cells[i].text += textBase;
      for (std::string& text : partData.localText) data.localText.push_back(std::move(text));
    }
    data.rowHeights.insert(data.rowHeights.end(), partData.rowHeights.begin(), partData.rowHeights.end());
    formulas_.join(part.formulas_, partData, cellBase, data);
    sawSharedIndex = sawSharedIndex || part.sawSharedIndex;
    maxSharedIndex = std::max(maxSharedIndex, part.maxSharedIndex);
  }

  // Rows read out of order or twice are put in order, the later cell of a
  // position winning.
  void finish() {
    if (data_ == nullptr || rowsInOrder_) return;
    auto& rows = data_->rows;
    std::stable_sort(rows.begin(), rows.end(), [](const RowRecord& a, const RowRecord& b) { return a.row < b.row; });
    GrowingArray<CellRecord> cells;
    cells.reserve(data_->cells.size());
    GrowingArray<RowRecord> merged;
    for (std::size_t i = 0; i < rows.size();) {
      RowRecord row = rows[i];
      row.firstCell = static_cast<std::uint32_t>(cells.size());
      std::size_t j = i;
      for (; j < rows.size() && rows[j].row == row.row; ++j) {
        const RowRecord& part = rows[j];
        cells.insert(cells.end(), data_->cells.begin() + part.firstCell,
                     data_->cells.begin() + part.firstCell + part.cellCount);
        if (part.hasStyle) {
          row.hasStyle = true;
          row.style = part.style;
        }
        row.hidden = part.hidden;
      }
      const auto end = sortRowCells(cells, row.firstCell);
      cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(end), cells.end());
      row.cellCount = static_cast<std::uint32_t>(cells.size() - row.firstCell);
      merged.push_back(row);
      i = j;
    }
    rows = std::move(merged);
    data_->cells = std::move(cells);
  }

 private:
  // Sorts cells[first..] by column, keeping the last of equal columns;
  // returns the new end.
  static std::size_t sortRowCells(GrowingArray<CellRecord>& cells, std::size_t first) {
    const auto begin = cells.begin() + static_cast<std::ptrdiff_t>(first);
    std::stable_sort(begin, cells.end(), [](const CellRecord& a, const CellRecord& b) { return a.column < b.column; });
    std::size_t out = first;
    for (std::size_t i = first; i < cells.size(); ++i) {
      if (i + 1 < cells.size() && cells[i + 1].column == cells[i].column) continue;
      cells[out++] = cells[i];
    }
    return out;
  }

  std::uint32_t styleIndex(const char* value) const {
    std::uint32_t style = 0;
    if (value == nullptr || !parseUnsigned(shortText(value), style)) return 0;
    return style < source_.styleCount ? style : 0;
  }

  void startRow(const char** attributes) {
    if (rowOpen_) malformed(source_.part, "a row inside a row");
    const char* r = nullptr;
    const char* s = nullptr;
    const char* customFormat = nullptr;
    const char* hidden = nullptr;
    const char* height = nullptr;
    for (const char** a = attributes; *a != nullptr; a += 2) {
      const std::string_view attribute(*a);
      if (attribute == "r")
        r = a[1];
      else if (attribute == "s")
        s = a[1];
      else if (attribute == "customFormat")
        customFormat = a[1];
      else if (attribute == "hidden")
        hidden = a[1];
      else if (attribute == "ht")
        height = a[1];
    }
    std::uint32_t number = lastRow_ + 1;
    if (r != nullptr && !parseUnsigned(r, number)) malformed(source_.part, "a row number");
    if (number == 0 || number > kMaxRows) malformed(source_.part, "a row beyond the sheet");
    if (number <= lastRow_) rowsInOrder_ = false;
    if (!sawRow_) {
      sawRow_ = true;
      firstRow_ = number;
      unnumberedStart_ = r == nullptr;
    }
    lastRow_ = number;
    rowOpen_ = true;
    row_ = RowRecord{};
    row_.row = number;
    if (xmlBoolean(customFormat, false)) {
      row_.hasStyle = true;
      row_.style = styleIndex(s);
    }
    row_.hidden = xmlBoolean(hidden, false);
    double points = 0;
    if (height != nullptr && data_ != nullptr && parseDouble(height, points) && points >= 0 && points < 410) {
      auto& heights = data_->rowHeights;
      if (!heights.empty() && heights.back().first >= number) {
        // Rows out of order: kept sorted, the later height winning.
        const auto at = std::lower_bound(heights.begin(), heights.end(), number,
                                         [](const auto& h, std::uint32_t row) { return h.first < row; });
        if (at != heights.end() && at->first == number)
          at->second = points;
        else
          heights.insert(at, {number, points});
      } else {
        heights.emplace_back(number, points);
      }
    }
    previousColumn_ = 0;
    cellsInOrder_ = true;
    if (data_ != nullptr) row_.firstCell = static_cast<std::uint32_t>(data_->cells.size());
  }

  void endRow() {
    rowOpen_ = false;
    if (data_ == nullptr) return;
    auto& cells = data_->cells;
    if (!cellsInOrder_) {
      cells.resize(sortRowCells(cells, row_.firstCell));
      sortedRow_ = true;
    }
    row_.cellCount = static_cast<std::uint32_t>(cells.size() - row_.firstCell);
    if (row_.cellCount > 0 || row_.hasStyle || row_.hidden) data_->rows.push_back(row_);
    // Rows parsed apart are looked after by the thread that joins them.
    if (asksToStop_ && ++rowsSinceAsked_ >= kRowsPerStopAsk) {
      rowsSinceAsked_ = 0;
      stopIfAsked(source_.stop);
    }
  }

  void startCell(const char** attributes) {
    if (!rowOpen_) malformed(source_.part, "a cell outside a row");
    const char* r = nullptr;
    const char* s = nullptr;
    const char* t = nullptr;
    for (const char** a = attributes; *a != nullptr; a += 2) {
      const char* name = *a;
      if (name[0] != '\0' && name[1] == '\0') {
        if (name[0] == 'r')
          r = a[1];
        else if (name[0] == 's')
          s = a[1];
        else if (name[0] == 't')
          t = a[1];
      }
    }
    std::uint32_t column = previousColumn_ + 1;
    if (r != nullptr) {
      std::uint32_t row = 0;
      if (!parseCellReference(shortText(r), row, column)) malformed(source_.part, "a cell reference");
      if (row != row_.row) malformed(source_.part, "a cell outside its row");
    } else if (column > kMaxColumns) {
      malformed(source_.part, "a cell beyond the sheet");
    }
    if (column <= previousColumn_) cellsInOrder_ = false;
    previousColumn_ = column;
    inCell_ = true;
    cellColumn_ = column;
    cellStyle_ = styleIndex(s);
    cellType_ = valueTypeOf(t);
    hasValue_ = false;
    hasFormula_ = false;
    sawInline_ = false;
    inValue_ = false;
    cellText_.clear();
    formulas_.startCell();
  }

  void endCell() {
    inCell_ = false;
    inInline_ = false;
    if (cellType_ == ValueType::Inline && !sawInline_) cellText_ = std::move(strayValue_);
    CellRecord cell;
    cell.column = cellColumn_;
    cell.style = cellStyle_;
    if (hasFormula_) cell.flags |= CellRecord::kFormula;
    bool localText = false;
    if (hasValue_) {
      switch (cellType_) {
        case ValueType::Number:
          if (!trimmed(cellText_).empty()) {
            if (!parseDouble(cellText_, cell.number)) malformed(source_.part, "a number");
            cell.type = CellType::Number;
          }
          break;
        case ValueType::Shared: {
          // An empty index leaves the cell without a value, as the
          // spreadsheet opens it.
          if (trimmed(cellText_).empty()) break;
          std::uint32_t index = 0;
          if (!parseUnsigned(cellText_, index)) malformed(source_.part, "a shared string index");
          cell.type = CellType::Text;
          cell.text = index;
          sawSharedIndex = true;
          maxSharedIndex = std::max(maxSharedIndex, index);
          break;
        }
        case ValueType::FormulaText:
        case ValueType::Inline:
          cell.type = CellType::Text;
          localText = true;
          break;
        case ValueType::Boolean: {
          const std::string_view value = trimmed(cellText_);
          if (value == "1" || value == "true")
            cell.boolean = true;
          else if (value == "0" || value == "false")
            cell.boolean = false;
          else
            malformed(source_.part, "a boolean");
          cell.type = CellType::Boolean;
          break;
        }
        case ValueType::Error:
          if (errorOf(trimmed(cellText_), cell.error)) {
            cell.type = CellType::Error;
          } else {
            // Error values newer than the error codes we know keep the
            // text the file shows.
            cell.type = CellType::Text;
            localText = true;
          }
          break;
        case ValueType::Date:
          if (!trimmed(cellText_).empty()) {
            if (!isoDateToSerial(trimmed(cellText_), source_.date1904, cell.number)) malformed(source_.part, "a date");
            cell.type = CellType::Number;
          }
          break;
      }
    }
    if (cell.type == CellType::Blank && !hasFormula_ && cell.style == 0) return;

    if (data_ == nullptr) {
      probeCell(cell, localText);
      return;
    }
    if (localText) {
      cell.flags |= CellRecord::kLocalText;
      cell.text = static_cast<std::uint32_t>(data_->localText.size());
      std::string& stored = data_->localText.emplace_back();
      if (cellType_ == ValueType::Error)
        stored = cellText_;
      else
        appendUnescapedText(cellText_, stored);
      cutToCellTextLimit(stored);
    }
    formulas_.endCell(row_.row, cell, hasValue_, *data_);
    data_->cells.push_back(cell);
  }

  // Many <t> pieces add up to one text: no more than the longest cell text.
  void appendCellText() {
    // The usual single piece changes places with the collected text instead
    // of being copied; the collector keeps the other string's room.
    if (cellText_.empty())
      cellText_.swap(text());
    else if (cellText_.size() < kMaxCollectedText)
      cellText_.append(text(), 0, kMaxCollectedText - cellText_.size());
  }

  void probeCell(const CellRecord& cell, bool localText) {
    if (row_.row != 1 || cell.column != 1) {
      decidedNotEmpty = true;
    } else if (hasFormula_ && (cell.type == CellType::Blank || source_.fullCalcOnLoad)) {
      formulaAtA1 = true;  // the engine's value decides, unless another cell does first
    } else if (cell.type == CellType::Text) {
      if (localText) {
        decidedNotEmpty = !cellText_.empty();
      } else {
        // Only the strings up to this one are read: listing a workbook's
        // sheets must not cost the whole table.
        const SharedStrings strings = source_.leadingSharedStrings
                                          ? source_.leadingSharedStrings(std::size_t{cell.text} + 1)
                                          : source_.sharedStrings();
        if (cell.text >= strings.size()) malformed(source_.part, "a shared string index");
        decidedNotEmpty = !strings.at(cell.text).empty();
      }
    } else if (cell.type != CellType::Blank) {
      decidedNotEmpty = true;
    }
    if (decidedNotEmpty) stop();
  }

  void addColumn(const char** attributes) {
    ColumnRange range;
    const char* min = findAttribute(attributes, "min");
    const char* max = findAttribute(attributes, "max");
    if (min == nullptr || max == nullptr || !parseUnsigned(min, range.first) || !parseUnsigned(max, range.last) ||
        range.first == 0 || range.first > range.last || range.last > kMaxColumns)
      malformed(source_.part, "a column range");
    if (const char* width = findAttribute(attributes, "width"); width && parseDouble(width, range.width))
      range.hasWidth = true;
    range.hidden = xmlBoolean(findAttribute(attributes, "hidden"), false);
    if (const char* style = findAttribute(attributes, "style")) {
      range.style = styleIndex(style);
      range.hasStyle = true;
    }
    data_->columns.push_back(range);
  }

  // Conditional formats: the ranges, each rule's kind, comparison,
  // formulas and look, and the points of a colour scale.
  void conditionalElement(std::string_view name, const char** attributes) {
    auto& formats = data_->conditionalFormats;
    if (name == "conditionalFormatting") {
      ConditionalFormat& format = formats.emplace_back();
      const char* sqref = findAttribute(attributes, "sqref");
      std::string_view ranges = sqref != nullptr ? sqref : "";
      while (!ranges.empty()) {
        const std::size_t blank = ranges.find(' ');
        CellRect rect;
        if (parseCellRange(ranges.substr(0, blank), rect)) format.ranges.push_back(rect);
        ranges.remove_prefix(blank == std::string_view::npos ? ranges.size() : blank + 1);
      }
      return;
    }
    if (formats.empty()) return;
    if (name == "cfRule") {
      ConditionalRule& rule = formats.back().rules.emplace_back();
      const char* type = findAttribute(attributes, "type");
      const std::string_view kind = type != nullptr ? type : "";
      rule.type = kind == "cellIs"       ? ConditionalRule::Type::CellIs
                  : kind == "expression" ? ConditionalRule::Type::Expression
                  : kind == "colorScale" ? ConditionalRule::Type::ColorScale
                                         : ConditionalRule::Type::Other;
      if (const char* op = findAttribute(attributes, "operator")) rule.comparison = op;
      std::uint32_t number = 0;
      if (const char* dxf = findAttribute(attributes, "dxfId"); dxf && parseUnsigned(dxf, number)) rule.format = number;
      if (const char* priority = findAttribute(attributes, "priority"); priority && parseUnsigned(priority, number))
        rule.priority = static_cast<std::int32_t>(std::min<std::uint32_t>(number, 1u << 30));
      rule.stopIfTrue = xmlBoolean(findAttribute(attributes, "stopIfTrue"), false);
      inRule_ = true;
      return;
    }
    if (!inRule_ || formats.back().rules.empty()) return;
    ConditionalRule& rule = formats.back().rules.back();
    if (name == "formula") {
      collect();
    } else if (name == "colorScale") {
      inColorScale_ = true;
      scaleColor_ = 0;
    } else if (name == "cfvo" && inColorScale_) {
      ColorScaleStop& stop = rule.stops.emplace_back();
      const char* type = findAttribute(attributes, "type");
      const std::string_view kind = type != nullptr ? type : "";
      stop.kind = kind == "min"          ? ColorScaleStop::Kind::Min
                  : kind == "max"        ? ColorScaleStop::Kind::Max
                  : kind == "num"        ? ColorScaleStop::Kind::Number
                  : kind == "percent"    ? ColorScaleStop::Kind::Percent
                  : kind == "percentile" ? ColorScaleStop::Kind::Percentile
                                         : ColorScaleStop::Kind::Formula;
      if (const char* value = findAttribute(attributes, "val")) parseDouble(value, stop.value);
    } else if (name == "color" && inColorScale_) {
      if (scaleColor_ < rule.stops.size()) rule.stops[scaleColor_++].color = parseStyleColor(attributes);
    }
  }

  void addMerge(const char** attributes) {
    CellRect rect;
    const char* ref = findAttribute(attributes, "ref");
    if (ref == nullptr || !parseCellRange(ref, rect)) malformed(source_.part, "a merged range");
    data_->merges.push_back(rect);
  }

  void addHyperlink(const char** attributes) {
    Hyperlink link;
    const char* ref = findAttribute(attributes, "ref");
    if (ref == nullptr || !parseCellRange(ref, link.ref)) malformed(source_.part, "a hyperlink range");
    if (const char* value = findAttribute(attributes, "location")) link.subAddress = value;
    if (const char* value = findAttribute(attributes, "display")) link.display = value;
    const char* id = findAttribute(attributes, "id");
    hyperlinkIds.emplace_back(id != nullptr ? id : "");
    data_->hyperlinks.push_back(std::move(link));
  }

  static bool coversMoreThanOneCell(const char** attributes) {
    const char* type = findAttribute(attributes, "t");
    const char* ref = findAttribute(attributes, "ref");
    CellRect area;
    return type != nullptr && std::string_view(type) == "array" && ref != nullptr && parseCellRange(ref, area) &&
           (area.lastRow > area.firstRow || area.lastColumn > area.firstColumn);
  }

  static void addId(std::vector<std::string>& ids, const char** attributes) {
    if (const char* id = findAttribute(attributes, "id")) ids.emplace_back(id);
  }

  const XlsxSheetSource& source_;
  SheetData* data_;  // null while probing
  bool inRule_ = false;
  bool inColorScale_ = false;
  std::size_t scaleColor_ = 0;  // the colour element of the scale met next
  bool inSheetData_ = false;
  bool asksToStop_ = false;
  static constexpr std::uint32_t kRowsPerStopAsk = 4096;
  std::uint32_t rowsSinceAsked_ = 0;
  int fallbackDepth_ = 0;
  bool rowOpen_ = false;
  bool rowsInOrder_ = true;
  bool cellsInOrder_ = true;
  std::uint32_t lastRow_ = 0;
  // The first row met, for joining rows read apart.
  bool sawRow_ = false;
  std::uint32_t firstRow_ = 0;
  bool unnumberedStart_ = false;
  bool sortedRow_ = false;  // a row's cells came out of order
  std::uint32_t previousColumn_ = 0;
  RowRecord row_;
  bool inCell_ = false;
  bool inInline_ = false;
  bool sawInline_ = false;
  bool inValue_ = false;
  std::string strayValue_;
  int phoneticDepth_ = 0;
  std::uint32_t cellColumn_ = 0;
  std::uint32_t cellStyle_ = 0;
  ValueType cellType_ = ValueType::Number;
  bool hasValue_ = false;
  bool hasFormula_ = false;
  std::string cellText_;
  XlsxFormulaCollector formulas_;
};

std::uint32_t countShapes(XlsxPackage& package, const std::vector<Relationship>& relationships,
                          const SheetHandler& sheet) {
  std::uint32_t shapes = 0;
  for (const std::string& id : sheet.drawingIds) {
    const Relationship* drawing = findRelationship(relationships, id);
    if (drawing == nullptr || drawing->external || !package.has(drawing->target)) continue;
    DrawingHandler handler;
    XmlStream::parse(package, drawing->target, handler);
    shapes += handler.anchors;
  }
  // Comments are shapes too; the legacy drawing that draws them is not counted again.
  for (const Relationship& relationship : relationships) {
    if (relationship.type != "comments" || relationship.external || !package.has(relationship.target)) continue;
    CommentsHandler handler;
    XmlStream::parse(package, relationship.target, handler);
    shapes += handler.comments;
  }
  // Form controls: drawn by the legacy drawing, and listed again as
  // <control> elements by newer files; each is one shape.
  std::uint32_t drawnControls = 0;
  for (const std::string& id : sheet.legacyDrawingIds) {
    const Relationship* drawing = findRelationship(relationships, id);
    if (drawing == nullptr || drawing->external || !package.has(drawing->target)) continue;
    VmlControlsHandler handler;
    try {
      XmlStream::parse(package, drawing->target, handler);
      drawnControls += handler.controls;
    } catch (const WorkbookReadError&) {
      // VML written by the application is not always well-formed XML (an
      // unclosed <br> in a text box): its shapes are counted from the bytes.
      drawnControls += countControlsInText(package, drawing->target);
    }
  }
  return shapes + std::max(drawnControls, sheet.controls);
}

// The bytes of the image part `path`, inflated once for the sheet however
// many anchors show it; null when it is too large or over the sheet's budget.
std::shared_ptr<const std::string> imageBytes(XlsxPackage& package, const std::string& path, SheetImages& images) {
  std::shared_ptr<const std::string> found;
  if (images.seen(path, found)) return found;
  std::string bytes;
  if (package.declaredSize(path) <= kMaxPictureBytes) {
    const auto stream = package.open(path);
    char buffer[65536];
    for (std::size_t n; (n = stream->pull(buffer, sizeof buffer)) > 0;) {
      bytes.append(buffer, n);
      if (bytes.size() > kMaxPictureBytes) break;
    }
  }
  return images.offer(path, std::move(bytes));
}

void readPictures(XlsxPackage& package, const std::vector<Relationship>& relationships, const SheetHandler& sheet,
                  SheetData& data) {
  SheetImages images;
  for (const std::string& id : sheet.drawingIds) {
    const Relationship* drawing = findRelationship(relationships, id);
    if (drawing == nullptr || drawing->external || !package.has(drawing->target)) continue;
    PictureHandler handler;
    XmlStream::parse(package, drawing->target, handler);
    if (handler.pictures.empty()) continue;
    const auto imageParts = readRelationships(package, drawing->target);
    for (PictureHandler::Found& found : handler.pictures) {
      const Relationship* image = findRelationship(imageParts, found.imageId);
      if (image == nullptr || image->external || !package.has(image->target)) continue;
      const std::size_t dot = image->target.rfind('.');
      std::string extension = dot == std::string::npos ? "" : image->target.substr(dot + 1);
      for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Only the image kinds a browser shows; the name on disk is ours.
      if (extension != "png" && extension != "jpeg" && extension != "jpg" && extension != "gif" && extension != "bmp" &&
          extension != "svg")
        continue;
      found.picture.bytes = imageBytes(package, image->target, images);
      if (found.picture.bytes == nullptr) continue;
      found.picture.extension = std::move(extension);
      data.pictures.push_back(std::move(found.picture));
    }
  }
}

// Rows cut from a large sheet's cell table, each chunk read by a handler
// of its own and joined in order into the sheet's handler.
class RowsApart : public RowChunkWork {
 public:
  RowsApart(const XlsxSheetSource& source, SheetHandler& sheet) : source_(source), sheet_(sheet) {}

  std::unique_ptr<Result> parse(const XmlHandover& handover, std::string_view content) override {
    auto read = std::make_unique<Read>();
    read->data = spareData();
    read->data->cells.reserve(content.size() / 40);
    read->handler = std::make_unique<SheetHandler>(source_, read->data.get(), true);
    if (XmlStream::parseContent("the workbook's part " + source_.part, handover, content, *read->handler) !=
        XmlStream::Content::Parsed)
      throw RowsNotSplit("markup a cut may have split");
    return read;
  }

  void join(Result& result) override {
    auto& read = static_cast<Read&>(result);
    sheet_.joinRows(*read.handler, *read.data);
    // The chunk's tables keep their room for a later chunk: a fresh one
    // costs its pages again.
    SheetData& data = *read.data;
    data.rows.clear();
    data.cells.clear();
    data.localText.clear();
    data.rowHeights.clear();
    data.formulas.clear();
    data.formulaTexts.clear();
    const std::lock_guard lock(mutex_);
    spares_.push_back(std::move(read.data));
  }

 private:
  struct Read : Result {
    std::unique_ptr<SheetData> data;
    std::unique_ptr<SheetHandler> handler;
  };

  std::unique_ptr<SheetData> spareData() {
    const std::lock_guard lock(mutex_);
    if (spares_.empty()) return std::make_unique<SheetData>();
    std::unique_ptr<SheetData> data = std::move(spares_.back());
    spares_.pop_back();
    return data;
  }

  const XlsxSheetSource& source_;
  SheetHandler& sheet_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<SheetData>> spares_;
};

unsigned rowThreadsFor(const XlsxSheetSource& source) {
  if (source.rowThreads < 2 || source.package->declaredSize(source.part) < source.rowsApartFrom) return 1;
  return source.rowThreads;
}

struct SheetRead {
  std::unique_ptr<SheetData> data;
  std::unique_ptr<SheetHandler> handler;
  bool apart = false;  // the rows were parsed apart
};

// The sheet's cells and what else its part says, its rows read on
// `threads` threads when more than one.
SheetRead parseSheet(const XlsxSheetSource& source, unsigned threads) {
  SheetRead read{std::make_unique<SheetData>(), nullptr, false};
  XlsxPackage& package = *source.package;
  // A guess from the declared size, bounded since the size is only a claim;
  // the cells grow past it, and give back what they leave unused, without
  // being copied.
  const std::uint64_t declared = package.declaredSize(source.part);
  read.data->cells.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(declared / 40, 4u << 20)));
  read.handler = std::make_unique<SheetHandler>(source, read.data.get());
  SheetHandler& handler = *read.handler;
  if (threads > 1) {
    RowsApart rows(source, handler);
    RowChunkTaker taker(rows, threads, source.rowChunkBytes, source.stop);
    handler.offerRows = true;
    XmlStream::parse(package, source.part, handler, taker);
    read.apart = taker.took();
  } else {
    XmlStream::parse(package, source.part, handler, XmlStream::Inflate::Ahead);
  }
  handler.finish();
  normalizeColumnRanges(read.data->columns);
  handler.fillArrayAreas();
  XlsxFormulaCollector::finish(*read.data);
  read.data->cells.shrink_to_fit();
  return read;
}

}  // namespace

std::uint32_t countDrawingAnchors(XlsxPackage& package, const std::string& part) {
  DrawingHandler handler;
  XmlStream::parse(package, part, handler);
  return handler.anchors;
}

bool parseCellReference(std::string_view text, std::uint32_t& row, std::uint32_t& column) {
  std::size_t i = 0;
  std::uint32_t col = 0;
  while (i < text.size() && i < 4) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    col = col * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
    ++i;
  }
  if (i == 0 || i > 3 || col > kMaxColumns) return false;
  std::uint32_t number = 0;
  const std::size_t digits = i;
  while (i < text.size() && i - digits < 8) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<std::uint32_t>(c - '0');
    ++i;
  }
  if (i == digits || i != text.size() || number == 0 || number > kMaxRows) return false;
  row = number;
  column = col;
  return true;
}

bool parseCellRange(std::string_view text, CellRect& rect) {
  const auto colon = text.find(':');
  const std::string_view first = text.substr(0, colon);
  if (!parseCellReference(first, rect.firstRow, rect.firstColumn)) return false;
  if (colon == std::string_view::npos) {
    rect.lastRow = rect.firstRow;
    rect.lastColumn = rect.firstColumn;
    return true;
  }
  if (!parseCellReference(text.substr(colon + 1), rect.lastRow, rect.lastColumn)) return false;
  if (rect.lastRow < rect.firstRow) std::swap(rect.lastRow, rect.firstRow);
  if (rect.lastColumn < rect.firstColumn) std::swap(rect.lastColumn, rect.firstColumn);
  return true;
}

bool isoDateToSerial(std::string_view text, bool date1904, double& serial) {
  std::size_t i = 0;
  double days = 0;
  const bool hasDate = text.size() >= 10 && text[4] == '-';
  if (hasDate) {
    unsigned year = 0, month = 0, day = 0;
    if (!digitsAt(text, 0, 4, year) || text[4] != '-' || !digitsAt(text, 5, 2, month) || text[7] != '-' ||
        !digitsAt(text, 8, 2, day) || month < 1 || month > 12 || day < 1 || day > 31)
      return false;
    const std::int64_t count = daysFromCivil(year, month, day);
    if (date1904) {
      days = static_cast<double>(count - daysFromCivil(1904, 1, 1));
    } else {
      days = static_cast<double>(count - daysFromCivil(1899, 12, 30));
      // Serial 60 is the 29th of February 1900 the 1900 system counts.
      if (days < 61) days -= 1;
    }
    i = 10;
  }
  if (i < text.size() && text[i] == 'T')
    ++i;
  else if (hasDate && i < text.size())
    return false;
  double fraction = 0;
  if (i < text.size()) {
    unsigned hours = 0, minutes = 0, seconds = 0;
    if (!digitsAt(text, i, 2, hours) || i + 2 >= text.size() || text[i + 2] != ':' ||
        !digitsAt(text, i + 3, 2, minutes) || hours > 24 || minutes > 59)
      return false;
    i += 5;
    double secondsValue = 0;
    if (i < text.size() && text[i] == ':') {
      if (!digitsAt(text, i + 1, 2, seconds) || seconds > 60) return false;
      secondsValue = seconds;
      i += 3;
      if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
          secondsValue += (text[i] - '0') * scale;
          scale /= 10;
          ++i;
        }
      }
    }
    // A zone suffix is left aside: the file's wall-clock time is what shows.
    if (i < text.size() && text[i] != 'Z' && text[i] != '+' && text[i] != '-') return false;
    fraction = (hours * 3600.0 + minutes * 60.0 + secondsValue) / 86400.0;
  } else if (!hasDate) {
    return false;
  }
  serial = days + fraction;
  return true;
}

std::unique_ptr<SheetData> readXlsxSheet(const XlsxSheetSource& source) {
  XlsxPackage& package = *source.package;
  SheetRead read;
  if (const unsigned threads = rowThreadsFor(source); threads > 1) {
    try {
      read = parseSheet(source, threads);
    } catch (const WorkbookReadError&) {
      // Read again in one go, which gives the same cells or the same error.
      read = {};
    }
  }
  if (!read.data) read = parseSheet(source, 1);
  if (source.rowsReadApart != nullptr) *source.rowsReadApart = read.apart;
  SheetData& data = *read.data;
  const SheetHandler& handler = *read.handler;

  if (handler.sawSharedIndex && handler.maxSharedIndex >= source.sharedStrings().size())
    malformed(source.part, "a shared string index");

  const auto relationships = readRelationships(package, source.part);
  resolveHyperlinkTargets(relationships, handler.hyperlinkIds, data.hyperlinks);
  data.shapeCount = countShapes(package, relationships, handler);
  readPictures(package, relationships, handler, data);
  return std::move(read.data);
}

SheetProbe probeXlsxSheet(const XlsxSheetSource& source) {
  SheetHandler handler(source, nullptr);
  XmlStream::parse(*source.package, source.part, handler);
  if (handler.decidedNotEmpty) return SheetProbe{false};
  const auto relationships = readRelationships(*source.package, source.part);
  if (countShapes(*source.package, relationships, handler) != 0) return SheetProbe{false};
  return handler.formulaAtA1 ? SheetProbe{false, true} : SheetProbe{true};
}

}  // namespace velmora
