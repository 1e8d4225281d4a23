#include "spreadsheet/model/worksheet.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "fonts/text_measurer.h"
#include "spreadsheet/data/cell_address.h"
#include "spreadsheet/data/column_width.h"
#include "spreadsheet/data/grid_pixels.h"
#include "spreadsheet/model/formula_engine.h"
#include "spreadsheet/model/workbook.h"

namespace velmora {

// ---- Worksheet ----------------------------------------------------------------

Worksheet::Worksheet(Workbook& book, std::size_t index) : book_(&book), index_(index) {}
Worksheet::Worksheet(ViewOf view) : book_(view.source.book_), index_(view.source.index_), viewOf_(&view.source) {}
Worksheet::~Worksheet() = default;

bool Worksheet::readyForViews() {
  if (viewOf_) return false;
  const SheetData& sheet = data();
  bool sharedText = false;
  for (const CellRecord& cell : sheet.cells) {
    if (cell.flags & CellRecord::kCompute) return false;
    sharedText = sharedText || (cell.type == CellType::Text && !(cell.flags & CellRecord::kLocalText));
  }
  if (sharedText) {
    try {
      static_cast<void>(book_->sharedStrings());
    } catch (const std::exception&) {
      return false;
    }
  }
  static_cast<void>(mergeIndex());
  static_cast<void>(linkIndex());
  return true;
}

const SheetInfo& Worksheet::info() const { return book_->info().sheets[index_]; }
const std::string& Worksheet::name() const { return info().name; }
const std::string& Worksheet::parentName() const { return book_->name(); }

SheetData& Worksheet::data() {
  if (viewOf_) return *viewOf_->data_;
  if (!data_) data_ = book_->reader().readSheet(index_);
  return *data_;
}

const GrowingArray<RowRecord>& Worksheet::rows() { return data().rows; }

void Worksheet::dropIndexes() {
  mergeIndex_.reset();
  linkIndex_.reset();
  lastRow_ = 0;
  lastCell_ = {};
  usedBox_.reset();
}

Range Worksheet::usedRange() {
  if (!usedBox_) usedBox_ = usedBox();
  return Range(*this, *usedBox_);
}

// Every row is visited and its cells lie far apart in a large sheet: worked
// out once, and again only after cells are added or columns deleted.
CellRect Worksheet::usedBox() {
  const SheetData& sheet = data();
  bool any = false;
  CellRect box;
  const auto include = [&](std::uint32_t row, std::uint32_t column) {
    if (!any) {
      box = {row, column, row, column};
      any = true;
      return;
    }
    box.firstRow = std::min(box.firstRow, row);
    box.lastRow = std::max(box.lastRow, row);
    box.firstColumn = std::min(box.firstColumn, column);
    box.lastColumn = std::max(box.lastColumn, column);
  };
  for (const RowRecord& row : sheet.rows) {
    if (row.cellCount == 0) continue;
    include(row.row, sheet.cells[row.firstCell].column);
    include(row.row, sheet.cells[row.firstCell + row.cellCount - 1].column);
  }
  for (const CellRect& merge : sheet.merges) {
    include(merge.firstRow, merge.firstColumn);
    include(merge.lastRow, merge.lastColumn);
  }
  return any ? box : CellRect{};
}

Range Worksheet::range(std::string_view address) {
  auto areas = parseAreas(address);
  if (!areas || areas->empty()) throw SpreadsheetError("not a range: " + std::string(address));
  const CellRect first = areas->front();
  if (areas->size() == 1) return Range(*this, first);
  return Range(*this, first, std::make_shared<const std::vector<CellRect>>(std::move(*areas)));
}

Range Worksheet::cells() { return Range(*this, CellRect{1, 1, kMaxRows, kMaxColumns}); }

Range Worksheet::cell(std::uint32_t row, std::uint32_t column) {
  if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) throw SpreadsheetError("cell outside the sheet");
  return Range(*this, CellRect{row, column, row, column});
}

std::string Worksheet::printArea() const {
  for (const DefinedName& defined : book_->info().names) {
    if (defined.sheetIndex != index_) continue;
    const std::string_view name = defined.name;
    if (name != "_xlnm.Print_Area" && name != "Print_Area") continue;
    const auto areas = parseAreas(defined.formula);
    if (!areas) return {};
    std::string text;
    for (const CellRect& area : *areas) {
      if (!text.empty()) text += ',';
      text += absoluteAddress(area);
    }
    return text;
  }
  return {};
}

std::uint32_t Worksheet::shapesCount() { return data().shapeCount; }

bool Worksheet::isEmptyForListing() {
  if (!emptyForListing_) {
    if (!data_) {
      const SheetProbe probe = book_->reader().probeSheet(index_);
      if (!probe.formulaDecides) emptyForListing_ = probe.empty;
    }
    if (!emptyForListing_) {
      // With the cells read, A1's formula is computed before its value is asked.
      const Range used = usedRange();
      emptyForListing_ = used.address() == "$A$1" && data().shapeCount == 0 && readsAsEmpty(used.value());
    }
  }
  return *emptyForListing_;
}

// ---- cells ----------------------------------------------------------------------

const RowRecord* Worksheet::findRow(std::uint32_t row) {
  const GrowingArray<RowRecord>& list = data().rows;
  if (list.empty()) return nullptr;
  // Cells are mostly read row by row: try the last row and the next first.
  if (lastRow_ < list.size() && list[lastRow_].row == row) return &list[lastRow_];
  if (lastRow_ + 1 < list.size() && list[lastRow_ + 1].row == row) return &list[++lastRow_];
  const auto it = std::lower_bound(list.begin(), list.end(), row,
                                   [](const RowRecord& r, std::uint32_t value) { return r.row < value; });
  if (it == list.end() || it->row != row) return nullptr;
  lastRow_ = static_cast<std::size_t>(it - list.begin());
  return &*it;
}

std::pair<const CellRecord*, const CellRecord*> Worksheet::rowCells(std::uint32_t row, std::uint32_t first,
                                                                    std::uint32_t last) {
  const RowRecord* record = findRow(row);
  if (!record || record->cellCount == 0) return {nullptr, nullptr};
  const CellRecord* begin = data().cells.data() + record->firstCell;
  const CellRecord* end = begin + record->cellCount;
  const auto byColumn = [](const CellRecord& c, std::uint32_t column) { return c.column < column; };
  const CellRecord* from = std::lower_bound(begin, end, first, byColumn);
  const CellRecord* to = std::lower_bound(from, end, last + 1, byColumn);
  for (const CellRecord* cell = from; cell != to; ++cell)
    if (cell->flags & CellRecord::kCompute) book_->formulaEngine().settle(index_, row, const_cast<CellRecord&>(*cell));
  return {from, to};
}

const CellRecord* Worksheet::findCell(std::uint32_t row, std::uint32_t column) {
  const CellRecord* at = nullptr;
  const CellRecord* end = nullptr;
  bool placed = false;
  if (lastCell_.valid && lastCell_.row == row) {
    // A cell's value, text, font and fill are asked one after the other.
    if (lastCell_.column == column) return lastCell_.cell;
    // Cells are mostly read left to right: the next one is at most a few
    // records past the last.
    if (column > lastCell_.column) {
      at = lastCell_.next;
      end = lastCell_.rowEnd;
      for (int step = 0; at != end && at->column < column && step < 4; ++step) ++at;
      placed = at == end || at->column >= column;
    }
  }
  if (!placed) {
    const RowRecord* record = findRow(row);
    if (record != nullptr && record->cellCount > 0) {
      const CellRecord* begin = data().cells.data() + record->firstCell;
      end = begin + record->cellCount;
      at = std::lower_bound(begin, end, column,
                            [](const CellRecord& c, std::uint32_t value) { return c.column < value; });
    } else {
      at = end = nullptr;
    }
  }
  const CellRecord* found = at != end && at->column == column ? at : nullptr;
  if (found != nullptr && (found->flags & CellRecord::kCompute))
    book_->formulaEngine().settle(index_, row, const_cast<CellRecord&>(*found));
  lastCell_ = {true, row, column, found, found != nullptr ? at + 1 : at, end};
  return found;
}

CellRecord* Worksheet::rawCell(std::uint32_t row, std::uint32_t column) {
  const RowRecord* record = findRow(row);
  if (!record || record->cellCount == 0) return nullptr;
  CellRecord* begin = data().cells.data() + record->firstCell;
  CellRecord* end = begin + record->cellCount;
  CellRecord* at =
      std::lower_bound(begin, end, column, [](const CellRecord& c, std::uint32_t value) { return c.column < value; });
  return at != end && at->column == column ? at : nullptr;
}

bool Worksheet::hasValue(std::uint32_t row, std::uint32_t column) {
  const CellRecord* cell = findCell(row, column);
  return cell && cell->type != CellType::Blank;
}

std::uint32_t Worksheet::styleAt(std::uint32_t row, std::uint32_t column) {
  if (const CellRecord* cell = findCell(row, column)) return cell->style;
  if (const RowRecord* record = findRow(row); record && record->hasStyle) return record->style;
  const std::vector<ColumnRange>& columns = data().columns;
  const auto it = std::lower_bound(columns.begin(), columns.end(), column,
                                   [](const ColumnRange& c, std::uint32_t value) { return c.last < value; });
  if (it != columns.end() && column >= it->first && it->hasStyle) return it->style;
  return 0;
}

std::string_view Worksheet::textOf(const CellRecord& cell) {
  if (cell.flags & CellRecord::kLocalText) {
    const auto& local = data().localText;
    return cell.text < local.size() ? std::string_view(local[cell.text]) : std::string_view();
  }
  const SharedStrings& strings = book_->sharedStrings();
  return cell.text < strings.size() ? strings.at(cell.text) : std::string_view();
}

const std::vector<TextRun>* Worksheet::runsOf(const CellRecord& cell) {
  if (cell.type != CellType::Text || (cell.flags & (CellRecord::kLocalText | CellRecord::kPlainFont))) return nullptr;
  return book_->sharedStrings().runs(cell.text);
}

CellValue Worksheet::valueOf(const CellRecord& cell) {
  switch (cell.type) {
    case CellType::Blank: return {};
    case CellType::Number: return CellValue::ofNumber(cell.number);
    case CellType::Text: return CellValue::ofText(std::string(textOf(cell)));
    case CellType::Boolean: return CellValue::ofBoolean(cell.boolean);
    case CellType::Error: return CellValue::ofError(cell.error);
  }
  return {};
}

CellRecord& Worksheet::cellForWrite(std::uint32_t row, std::uint32_t column) {
  SheetData& sheet = data();
  auto rowIt = std::lower_bound(sheet.rows.begin(), sheet.rows.end(), row,
                                [](const RowRecord& r, std::uint32_t value) { return r.row < value; });
  if (rowIt == sheet.rows.end() || rowIt->row != row) {
    RowRecord record;
    record.row = row;
    record.firstCell = rowIt == sheet.rows.end() ? static_cast<std::uint32_t>(sheet.cells.size()) : rowIt->firstCell;
    rowIt = sheet.rows.insert(rowIt, record);
  }
  CellRecord* begin = sheet.cells.data() + rowIt->firstCell;
  CellRecord* end = begin + rowIt->cellCount;
  CellRecord* at =
      std::lower_bound(begin, end, column, [](const CellRecord& c, std::uint32_t value) { return c.column < value; });
  if (at != end && at->column == column) return *at;

  // A new cell: it inherits the format the empty cell showed.
  CellRecord fresh;
  fresh.column = column;
  fresh.style = styleAt(row, column);
  const auto position = sheet.cells.begin() + (at - sheet.cells.data());
  const auto inserted = sheet.cells.insert(position, fresh);
  ++rowIt->cellCount;
  for (auto later = rowIt + 1; later != sheet.rows.end(); ++later) ++later->firstCell;
  dropIndexes();
  return *inserted;
}

double Worksheet::columnWidthPoints(std::uint32_t column) {
  SheetData& sheet = data();
  const int mdw = book_->defaultDigitWidth();
  // Ranges are ascending and apart: the first one ending at or after the column.
  const auto it = std::lower_bound(sheet.columns.begin(), sheet.columns.end(), column,
                                   [](const ColumnRange& c, std::uint32_t value) { return c.last < value; });
  if (it != sheet.columns.end() && column >= it->first) {
    if (it->hidden) return 0;
    if (it->hasWidth) return pixelsToPoints(columnPixels(it->width, mdw));
  }
  return defaultColumnWidthPoints();
}

double Worksheet::rowHeightPoints(std::uint32_t row) {
  const SheetData& sheet = data();
  const auto& heights = sheet.rowHeights;
  const auto it = std::lower_bound(heights.begin(), heights.end(), row,
                                   [](const auto& h, std::uint32_t value) { return h.first < value; });
  if (it != heights.end() && it->first == row) return it->second;
  return defaultRowHeightPoints();
}

double Worksheet::defaultRowHeightPoints() {
  const SheetData& sheet = data();
  if (sheet.defaultRowHeight > 0) return sheet.defaultRowHeight;
  // The application's own default: 15 points for an 11-point font.
  const double size = book_->info().styles.fonts.empty() ? 11 : book_->info().styles.fonts.front().size;
  return standardRowHeightPoints(size);
}

bool Worksheet::rowHidden(std::uint32_t row) {
  const RowRecord* record = findRow(row);
  return record && record->hidden;
}

double Worksheet::defaultColumnWidthPoints() {
  const SheetData& sheet = data();
  const int mdw = book_->defaultDigitWidth();
  if (sheet.defaultColumnWidth > 0) return pixelsToPoints(columnPixels(sheet.defaultColumnWidth, mdw));
  return pixelsToPoints(defaultColumnPixels(sheet.baseColumnWidth, mdw));
}

const RectIndex* Worksheet::mergeIndex() {
  if (viewOf_) return viewOf_->mergeIndex_.get();
  const SheetData& sheet = data();
  if (!mergeIndex_ && !sheet.merges.empty()) mergeIndex_ = std::make_unique<RectIndex>(sheet.merges);
  return mergeIndex_.get();
}

const RectIndex* Worksheet::linkIndex() {
  if (viewOf_) return viewOf_->linkIndex_.get();
  const SheetData& sheet = data();
  if (!linkIndex_ && !sheet.hyperlinks.empty()) {
    linkRects_.clear();
    for (const Hyperlink& link : sheet.hyperlinks) linkRects_.push_back(link.ref);
    linkIndex_ = std::make_unique<RectIndex>(linkRects_);
  }
  return linkIndex_.get();
}

std::optional<CellRect> Worksheet::mergeAt(std::uint32_t row, std::uint32_t column) {
  SheetData& sheet = data();
  if (sheet.merges.empty()) return std::nullopt;
  const auto found = mergeIndex()->first(row, column);
  if (!found) return std::nullopt;
  return sheet.merges[*found];
}

std::vector<const Hyperlink*> Worksheet::hyperlinksAt(std::uint32_t row, std::uint32_t column) {
  SheetData& sheet = data();
  std::vector<const Hyperlink*> links;
  if (sheet.hyperlinks.empty()) return links;
  for (const std::uint32_t i : linkIndex()->find(row, column)) links.push_back(&sheet.hyperlinks[i]);
  return links;
}

// ---- changes to the in-memory copy -------------------------------------------------

void Worksheet::deleteColumn(std::uint32_t column) {
  if (column < 1 || column > kMaxColumns) throw SpreadsheetError("no such column");
  // Formulas still to compute read the cells where the file put them.
  book_->formulaEngine().settleAll();
  SheetData& sheet = data();

  // Rows hold their cells in row order, so the cells move down in place.
  std::uint32_t kept = 0;
  for (RowRecord& row : sheet.rows) {
    const std::uint32_t first = kept;
    for (std::uint32_t i = row.firstCell; i < row.firstCell + row.cellCount; ++i) {
      CellRecord cell = sheet.cells[i];
      if (cell.column == column) continue;
      if (cell.column > column) --cell.column;
      sheet.cells[kept++] = cell;
    }
    row.firstCell = first;
    row.cellCount = kept - first;
  }
  sheet.cells.erase(sheet.cells.begin() + kept, sheet.cells.end());

  std::vector<ColumnRange> columns;
  for (ColumnRange range : sheet.columns) {
    if (range.last < column) {
      columns.push_back(range);
    } else if (range.first > column) {
      --range.first;
      --range.last;
      columns.push_back(range);
    } else if (range.first != range.last) {
      --range.last;  // the range loses the deleted column
      columns.push_back(range);
    }
  }
  sheet.columns = std::move(columns);
  sheet.formulas.clear();
  book_->formulaEngine().sheetsChanged();

  // Areas that reach across the column shrink; areas inside it disappear.
  const auto shift = [column](CellRect& rect) {
    if (rect.lastColumn < column) return true;
    if (rect.firstColumn > column) {
      --rect.firstColumn;
      --rect.lastColumn;
      return true;
    }
    if (rect.firstColumn == rect.lastColumn) return false;
    --rect.lastColumn;
    return true;
  };
  std::erase_if(sheet.merges, [&](CellRect& rect) { return !shift(rect); });
  std::erase_if(sheet.hyperlinks, [&](Hyperlink& link) { return !shift(link.ref); });
  dropIndexes();
}

void Worksheet::autoFitColumns(TextMeasurer* measurer) {
  SheetData& sheet = data();
  std::map<std::uint32_t, int> widest;  // column → text pixels
  // Sheets repeat their texts (names, units, 済): a text with characters
  // beyond ASCII is measured once per font; ASCII is summed from a table of
  // each font's widths, quicker than looking the text up. Fonts are told
  // apart by their place in the workbook's list.
  std::unordered_map<const FontStyle*, std::size_t> fontIds;
  std::unordered_map<std::string, int> measured;
  const auto measure = [&](const std::string& text, const FontStyle& font) {
    const auto pixels = measurer->widestLine(text, TextFont{font.name, font.size, font.bold, font.italic});
    return pixels ? *pixels : estimateTextPixels(text, font.name, font.size);
  };
  const auto textPixels = [&](const std::string& text, const FontStyle& font) {
    if (!measurer) return estimateTextPixels(text, font.name, font.size);
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      return measure(text, font);
    std::string key = std::to_string(fontIds.emplace(&font, fontIds.size()).first->second);
    key += '\0';
    key += text;
    if (const auto it = measured.find(key); it != measured.end()) return it->second;
    const int pixels = measure(text, font);
    measured.emplace(std::move(key), pixels);
    return pixels;
  };
  // A rich text: each run in its own font, the cell's before the first run.
  const auto richTextPixels = [&](std::string_view text, const std::vector<TextRun>& runs, const FontStyle& font) {
    const auto asText = [](const FontStyle& f) { return TextFont{f.name, f.size, f.bold, f.italic}; };
    std::vector<TextPiece> pieces;
    pieces.push_back({text.substr(0, std::min<std::size_t>(runs.front().start, text.size())), asText(font)});
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const std::size_t start = std::min<std::size_t>(runs[r].start, text.size());
      const std::size_t end = r + 1 < runs.size() ? std::min<std::size_t>(runs[r + 1].start, text.size()) : text.size();
      pieces.push_back({text.substr(start, end > start ? end - start : 0), asText(runs[r].font ? *runs[r].font : font)});
    }
    const auto pixels = measurer->widestLine(pieces);
    return pixels ? *pixels : estimateTextPixels(text, font.name, font.size);
  };
  for (const RowRecord& row : sheet.rows) {
    for (std::uint32_t i = row.firstCell; i < row.firstCell + row.cellCount; ++i) {
      const CellRecord& cell = sheet.cells[i];
      if (cell.type == CellType::Blank && !(cell.flags & CellRecord::kCompute)) continue;
      // Cells merged across columns do not count, as in the spreadsheet.
      if (const auto merge = mergeAt(row.row, cell.column); merge && merge->firstColumn != merge->lastColumn) continue;
      const std::string shown = Range(*this, CellRect{row.row, cell.column, row.row, cell.column}).text();
      if (shown.empty()) continue;
      const FontStyle& font = book_->font(cell.style);
      const std::vector<TextRun>* runs = measurer ? runsOf(cell) : nullptr;
      int& pixels = widest[cell.column];
      if (runs && !runs->empty() && shown == textOf(cell))
        pixels = std::max(pixels, richTextPixels(shown, *runs, font));
      else
        pixels = std::max(pixels, textPixels(shown, font));
    }
  }
  if (widest.empty()) return;

  // Rebuild the column list one column at a time where widths change.
  const int mdw = book_->defaultDigitWidth();
  std::vector<ColumnRange> columns;
  std::uint32_t last = 0;
  for (const ColumnRange& range : sheet.columns) last = std::max(last, range.last);
  last = std::max(last, widest.rbegin()->first);
  for (std::uint32_t column = 1; column <= last; ++column) {
    ColumnRange entry;
    entry.first = entry.last = column;
    for (const ColumnRange& range : sheet.columns)
      if (column >= range.first && column <= range.last) {
        entry = range;
        entry.first = entry.last = column;
      }
    if (const auto it = widest.find(column); it != widest.end() && !entry.hidden) {
      entry.width = widthForTextPixels(it->second, mdw);
      entry.hasWidth = true;
    }
    if (entry.hasWidth || entry.hidden || entry.hasStyle) columns.push_back(entry);
  }
  sheet.columns = std::move(columns);
}

}  // namespace velmora
