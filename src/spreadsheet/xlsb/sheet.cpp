#include "spreadsheet/xlsb/sheet.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "spreadsheet/data/cell_text_limit.h"
#include "spreadsheet/xlsb/records.h"
#include "spreadsheet/xlsx/sheet.h"
#include "spreadsheet/xlsx/workbook.h"

namespace velmora::xlsb {

namespace {

bool errorOf(std::uint8_t code, CellError& error) {
  switch (code) {
    case 0x00: error = CellError::Null; return true;
    case 0x07: error = CellError::Div0; return true;
    case 0x0F: error = CellError::Value; return true;
    case 0x17: error = CellError::Ref; return true;
    case 0x1D: error = CellError::Name; return true;
    case 0x24: error = CellError::Num; return true;
    case 0x2A: error = CellError::NA; return true;
    case 0x2B: error = CellError::GettingData; return true;
    default: return false;
  }
}

// A number in 30 bits: an integer, or the high bits of a double; either
// may be a hundredth of the value.
double rkValue(std::uint32_t rk) {
  double value = 0;
  if (rk & 0x02)
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  else
    value = std::bit_cast<double>(static_cast<std::uint64_t>(rk & 0xFFFFFFFC) << 32);
  return (rk & 0x01) ? value / 100 : value;
}

struct ParsedCell {
  CellRecord cell;
  bool hasValue = false;
  bool isFormula = false;
  bool alwaysCalc = false;
  std::string text;  // local text
  bool localText = false;
};

class SheetReader {
 public:
  SheetReader(const SheetSource& source, SheetData* data) : source_(source), data_(data) {}

  bool decidedNotEmpty = false;
  std::vector<std::string> drawingIds;
  std::vector<std::string> hyperlinkIds;
  bool sawSharedIndex = false;
  std::uint32_t maxSharedIndex = 0;

  void askToStop() {
    constexpr std::uint32_t kRowsPerAsk = 4096;
    if (++rowsSinceAsked_ < kRowsPerAsk) return;
    rowsSinceAsked_ = 0;
    stopIfAsked(source_.stop);
  }

  void run() {
    RecordStream records(*source_.package, source_.part, data_ != nullptr);
    Record r;
    while (records.next(r)) {
      if (pending_ && r.type != kSharedFormula && r.type != kArrayFormula) unresolvedShared();
      if ((r.type >= record::kCellBlank && r.type <= record::kFormulaError) || r.type == record::kCellRichString) {
        cell(r);
        if (decidedNotEmpty) return;
        continue;
      }
      switch (r.type) {
        case record::kRowHeader:
          askToStop();
          startRow(r.data);
          break;
        case kSharedFormula:
          if (data_ != nullptr) sharedFormula(r.data);
          break;
        case kArrayFormula:
          if (data_ != nullptr) arrayFormula(r.data);
          break;
        case record::kDrawing: {
          Fields in(r.data, part(), "a drawing");
          drawingIds.push_back(in.wideString());
          break;
        }
        default:
          if (data_ != nullptr) other(r);
          break;
      }
    }
    if (pending_) unresolvedShared();
    endRow();
  }

 private:
  const std::string& part() const { return source_.part; }

  std::uint32_t styleIndex(std::uint32_t style) const { return style < source_.styleCount ? style : 0; }

  void startRow(std::string_view bytes) {
    endRow();
    Fields in(bytes, part(), "a row");
    const std::uint32_t row = in.u32();
    const std::uint32_t style = in.u32();
    in.skip(3);  // height, flags
    const std::uint8_t flags = in.u8();
    if (row >= kMaxRows) malformed(part(), "a row beyond the sheet");
    if (row + 1 <= lastRow_) malformed(part(), "rows out of order");
    lastRow_ = row + 1;
    rowOpen_ = true;
    row_ = RowRecord{};
    row_.row = row + 1;
    row_.hidden = (flags & 0x10) != 0;
    if (flags & 0x40) {
      row_.hasStyle = true;
      row_.style = styleIndex(style);
    }
    previousColumn_ = 0;
    cellsInOrder_ = true;
    if (data_ != nullptr) row_.firstCell = static_cast<std::uint32_t>(data_->cells.size());
  }

  void endRow() {
    if (!rowOpen_) return;
    rowOpen_ = false;
    if (data_ == nullptr) return;
    auto& cells = data_->cells;
    if (!cellsInOrder_) sortRowCells(cells, row_.firstCell);
    row_.cellCount = static_cast<std::uint32_t>(cells.size() - row_.firstCell);
    if (row_.cellCount > 0 || row_.hasStyle || row_.hidden) data_->rows.push_back(row_);
  }

  // Sorts the row's cells by column, the later of equal columns winning.
  static void sortRowCells(GrowingArray<CellRecord>& cells, std::size_t first) {
    const auto begin = cells.begin() + static_cast<std::ptrdiff_t>(first);
    std::stable_sort(begin, cells.end(), [](const CellRecord& a, const CellRecord& b) { return a.column < b.column; });
    std::size_t out = first;
    for (std::size_t i = first; i < cells.size(); ++i) {
      if (i + 1 < cells.size() && cells[i + 1].column == cells[i].column) continue;
      cells[out++] = cells[i];
    }
    cells.resize(out);
  }

  void cell(const Record& r) {
    if (!rowOpen_) malformed(part(), "a cell outside a row");
    Fields in(r.data, part(), "a cell");
    ParsedCell parsed;
    CellRecord& cell = parsed.cell;
    const std::uint32_t column = in.u32();
    if (column >= kMaxColumns) malformed(part(), "a cell beyond the sheet");
    cell.column = column + 1;
    cell.style = styleIndex(in.u32() & 0xFFFFFF);
    switch (r.type) {
      case record::kCellBlank: break;
      case record::kCellRk:
        cell.type = CellType::Number;
        cell.number = rkValue(in.u32());
        break;
      case record::kCellReal:
      case record::kFormulaNumber:
        cell.type = CellType::Number;
        cell.number = in.f64();
        if (!std::isfinite(cell.number)) malformed(part(), "a number");
        break;
      case record::kCellError:
      case record::kFormulaError:
        cell.type = CellType::Error;
        if (!errorOf(in.u8(), cell.error)) malformed(part(), "an error value");
        break;
      case record::kCellBool:
      case record::kFormulaBool: {
        const std::uint8_t value = in.u8();
        if (value > 1) malformed(part(), "a truth value");
        cell.type = CellType::Boolean;
        cell.boolean = value == 1;
        break;
      }
      case record::kCellString:
      case record::kFormulaString:
      case record::kCellRichString:
        if (r.type == record::kCellRichString) in.skip(1);  // rich and phonetic flags; the runs are not kept
        cell.type = CellType::Text;
        parsed.localText = true;
        parsed.text = in.wideString();
        break;
      case record::kCellSharedString: {
        const std::uint32_t index = in.u32();
        cell.type = CellType::Text;
        cell.text = index;
        sawSharedIndex = true;
        maxSharedIndex = std::max(maxSharedIndex, index);
        break;
      }
      default: break;
    }
    std::string_view tokens;
    if (r.type >= record::kFormulaString && r.type <= record::kFormulaError) {
      parsed.isFormula = true;
      parsed.alwaysCalc = (in.u16() & 0x02) != 0;
      tokens = in.bytes(in.u32());
      cell.flags |= CellRecord::kFormula;
    }
    if (cell.type == CellType::Blank && cell.style == 0 && !parsed.isFormula) return;
    if (cell.column <= previousColumn_) cellsInOrder_ = false;
    previousColumn_ = cell.column;
    if (data_ == nullptr) {
      probe(parsed);
      return;
    }
    if (parsed.localText) {
      cell.flags |= CellRecord::kLocalText;
      cell.text = static_cast<std::uint32_t>(data_->localText.size());
      cutToCellTextLimit(parsed.text);
      data_->localText.push_back(std::move(parsed.text));
    }
    data_->cells.push_back(cell);
    // Formulas the workbook wants computed on load, and volatile ones (the
    // file marks those to be computed always), go to the engine.
    if (parsed.isFormula && (source_.fullCalcOnLoad || parsed.alwaysCalc)) due(tokens);
  }

  static constexpr std::uint32_t kSharedFormula = 427;
  static constexpr std::uint32_t kArrayFormula = 426;

  struct SharedFormula {
    CellRect area;
    std::uint32_t text = 0;
  };

  std::uint32_t storeText(FormulaText text) {
    data_->formulaTexts.push_back(std::move(text.text));
    if (!text.problem.empty()) {
      data_->formulaProblems.resize(data_->formulaTexts.size());
      data_->formulaProblems.back() = std::move(text.problem);
    }
    return static_cast<std::uint32_t>(data_->formulaTexts.size() - 1);
  }

  void addFormula(std::uint32_t text, std::uint32_t anchorRow, std::uint32_t anchorColumn,
                  const CellRect* array = nullptr) {
    CellRecord& cell = data_->cells.back();
    FormulaCell formula;
    formula.row = row_.row;
    formula.column = cell.column;
    formula.text = text;
    formula.anchorRow = anchorRow;
    formula.anchorColumn = anchorColumn;
    if (array != nullptr) {
      formula.array = true;
      formula.arrayArea = *array;
    }
    data_->formulas.push_back(formula);
    cell.flags |= CellRecord::kCompute;
  }

  // The last cell pushed is due: its own formula, or a share of one.
  void due(std::string_view tokens) {
    const std::uint32_t column = data_->cells.back().column;
    if (!tokens.empty() && tokens.front() == '\x01') {
      std::erase_if(shared_, [this](const SharedFormula& f) { return f.area.lastRow < row_.row; });
      for (const SharedFormula& formula : shared_)
        if (formula.area.contains(row_.row, column)) {
          addFormula(formula.text, formula.area.firstRow, formula.area.firstColumn);
          return;
        }
      std::erase_if(arrays_, [this](const SharedFormula& f) { return f.area.lastRow < row_.row; });
      for (const SharedFormula& formula : arrays_)
        if (formula.area.contains(row_.row, column)) {
          addFormula(formula.text, formula.area.firstRow, formula.area.firstColumn, &formula.area);
          return;
        }
      // The first cell of a shared formula comes before the formula itself.
      pending_ = true;
      return;
    }
    FormulaContext context = source_.formulas;
    context.row = row_.row - 1;
    context.column = column - 1;
    addFormula(storeText(formulaText(tokens, context)), row_.row, column);
  }

  void sharedFormula(std::string_view bytes) {
    Fields in(bytes, part(), "a shared formula");
    CellRect area;
    if (!readRect(in, area)) malformed(part(), "a shared formula's range");
    const std::uint32_t text = areaFormulaText(in.bytes(in.u32()), area);
    shared_.push_back(SharedFormula{area, text});
    settlePending(text, area, nullptr);
  }

  // An array formula over its area; its first cell came just before it.
  void arrayFormula(std::string_view bytes) {
    Fields in(bytes, part(), "an array formula");
    CellRect area;
    if (!readRect(in, area)) malformed(part(), "an array formula's range");
    // The flags after the range: the size whose token and extra lengths
    // end exactly with the record.
    std::size_t flags = 0;
    for (const std::size_t size : {1u, 2u, 4u}) {
      if (in.remaining() < size + 4) break;
      Fields probe = in;
      probe.skip(size);
      const std::uint32_t length = probe.u32();
      if (probe.remaining() < std::size_t{length} + 4) continue;
      probe.skip(length);
      const std::uint32_t extra = probe.u32();
      if (probe.remaining() == extra) {
        flags = size;
        break;
      }
    }
    if (flags == 0) malformed(part(), "an array formula");
    in.skip(flags);
    const std::uint32_t text = areaFormulaText(in.bytes(in.u32()), area);
    arrays_.push_back(SharedFormula{area, text});
    settlePending(text, area, &arrays_.back().area);
  }

  // The stored text of a formula whose references count from the first
  // cell of its area.
  std::uint32_t areaFormulaText(std::string_view tokens, const CellRect& area) {
    FormulaContext context = source_.formulas;
    context.row = area.firstRow - 1;
    context.column = area.firstColumn - 1;
    return storeText(formulaText(tokens, context));
  }

  // The first cell of a shared or array formula came before it: it takes
  // the formula when it lies in the formula's area.
  void settlePending(std::uint32_t text, const CellRect& area, const CellRect* array) {
    if (pending_ && !data_->cells.empty() && area.contains(row_.row, data_->cells.back().column))
      addFormula(text, area.firstRow, area.firstColumn, array);
    else if (pending_)
      unresolvedShared();
    pending_ = false;
  }

  // A share of a formula that never came.
  void unresolvedShared() {
    pending_ = false;
    addFormula(storeText(FormulaText{{}, "a shared formula without its first cell"}), row_.row,
               data_->cells.back().column);
  }

  void probe(const ParsedCell& parsed) {
    const CellRecord& cell = parsed.cell;
    if (row_.row != 1 || cell.column != 1) {
      decidedNotEmpty = true;
    } else if (cell.type == CellType::Text) {
      if (parsed.localText) {
        decidedNotEmpty = !parsed.text.empty();
      } else {
        const SharedStrings strings = source_.leadingSharedStrings
                                          ? source_.leadingSharedStrings(std::size_t{cell.text} + 1)
                                          : source_.sharedStrings();
        if (cell.text >= strings.size()) malformed(part(), "a shared string index");
        decidedNotEmpty = !strings.at(cell.text).empty();
      }
    } else if (cell.type != CellType::Blank) {
      decidedNotEmpty = true;
    }
  }

  static bool readRect(Fields& in, CellRect& rect) {
    const std::uint32_t firstRow = in.u32();
    const std::uint32_t lastRow = in.u32();
    const std::uint32_t firstColumn = in.u32();
    const std::uint32_t lastColumn = in.u32();
    if (firstRow > lastRow || firstColumn > lastColumn || lastRow >= kMaxRows || lastColumn >= kMaxColumns)
      return false;
    rect = CellRect{firstRow + 1, firstColumn + 1, lastRow + 1, lastColumn + 1};
    return true;
  }

  void other(const Record& r) {
    switch (r.type) {
      case record::kColumnInfo: {
        Fields in(r.data, part(), "a column range");
        ColumnRange range;
        const std::uint32_t first = in.u32();
        const std::uint32_t last = in.u32();
        if (first > last || last >= kMaxColumns) malformed(part(), "a column range");
        range.first = first + 1;
        range.last = last + 1;
        range.width = in.u32() / 256.0;
        range.hasWidth = true;
        const std::uint32_t style = in.u32();
        if (style != 0) {
          range.style = styleIndex(style);
          range.hasStyle = true;
        }
        range.hidden = (in.u16() & 0x01) != 0;
        data_->columns.push_back(range);
        break;
      }
      case record::kSheetFormatInfo: {
        Fields in(r.data, part(), "the sheet's format");
        const std::uint32_t width = in.u32();
        if (width != 0xFFFFFFFF) data_->defaultColumnWidth = width / 256.0;
        data_->baseColumnWidth = in.u16();
        break;
      }
      case record::kMergeCell: {
        Fields in(r.data, part(), "a merged range");
        CellRect rect;
        if (!readRect(in, rect)) malformed(part(), "a merged range");
        data_->merges.push_back(rect);
        break;
      }
      case record::kHyperlink: {
        Fields in(r.data, part(), "a hyperlink");
        Hyperlink link;
        if (!readRect(in, link.ref)) malformed(part(), "a hyperlink range");
        hyperlinkIds.push_back(in.nullableWideString());
        link.subAddress = in.wideString();
        in.wideString();  // tooltip
        link.display = in.wideString();
        data_->hyperlinks.push_back(std::move(link));
        break;
      }
      default: break;
    }
  }

  const SheetSource& source_;
  SheetData* data_;  // null while probing
  std::uint32_t rowsSinceAsked_ = 0;
  std::vector<SharedFormula> shared_;
  std::vector<SharedFormula> arrays_;
  bool pending_ = false;  // the last cell waits for its shared formula
  bool rowOpen_ = false;
  bool cellsInOrder_ = true;
  std::uint32_t lastRow_ = 0;
  std::uint32_t previousColumn_ = 0;
  RowRecord row_;
};

std::uint32_t countComments(XlsxPackage& package, const std::string& part) {
  std::uint32_t comments = 0;
  RecordStream records(package, part);
  Record r;
  while (records.next(r))
    if (r.type == record::kBeginComment) ++comments;
  return comments;
}

std::uint32_t countShapes(XlsxPackage& package, const std::vector<Relationship>& relationships,
                          const std::vector<std::string>& drawingIds) {
  std::uint32_t shapes = 0;
  for (const std::string& id : drawingIds) {
    const Relationship* drawing = findRelationship(relationships, id);
    if (drawing == nullptr || drawing->external || !package.has(drawing->target)) continue;
    shapes += countDrawingAnchors(package, drawing->target);
  }
  for (const Relationship& relationship : relationships) {
    if (relationship.type != "comments" || relationship.external || !package.has(relationship.target)) continue;
    shapes += countComments(package, relationship.target);
  }
  return shapes;
}

}  // namespace

std::unique_ptr<SheetData> readSheet(const SheetSource& source) {
  auto data = std::make_unique<SheetData>();
  XlsxPackage& package = *source.package;
  // A guess from the declared size, bounded since the size is only a claim.
  const std::uint64_t declared = package.declaredSize(source.part);
  data->cells.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(declared / 16, 4u << 20)));
  SheetReader reader(source, data.get());
  reader.run();
  data->cells.shrink_to_fit();
  normalizeColumnRanges(data->columns);
  // Rows sorted their cells after the formulas were noted.
  std::sort(data->formulas.begin(), data->formulas.end(), [](const FormulaCell& a, const FormulaCell& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });

  if (reader.sawSharedIndex && reader.maxSharedIndex >= source.sharedStrings().size())
    malformed(source.part, "a shared string index");

  const auto relationships = readRelationships(package, source.part);
  resolveHyperlinkTargets(relationships, reader.hyperlinkIds, data->hyperlinks);
  data->shapeCount = countShapes(package, relationships, reader.drawingIds);
  return data;
}

SheetProbe probeSheet(const SheetSource& source) {
  SheetReader reader(source, nullptr);
  reader.run();
  if (reader.decidedNotEmpty) return SheetProbe{false};
  const auto relationships = readRelationships(*source.package, source.part);
  return SheetProbe{countShapes(*source.package, relationships, reader.drawingIds) == 0};
}

}  // namespace velmora::xlsb
