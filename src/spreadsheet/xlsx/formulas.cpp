#include "spreadsheet/xlsx/formulas.h"

#include <algorithm>

#include "spreadsheet/xlsx/sheet.h"
#include "spreadsheet/xlsx/xml_stream.h"

namespace velmora {

bool isVolatileFormula(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return upper.find("TODAY(") != std::string::npos || upper.find("NOW(") != std::string::npos;
}

void XlsxFormulaCollector::startFormula(const char** attributes) {
  inFormula_ = true;
  kind_ = Kind::Normal;
  text_.clear();
  sharedIndex_.clear();
  ref_.clear();
  if (const char* type = findAttribute(attributes, "t")) {
    const std::string_view t(type);
    if (t == "shared")
      kind_ = Kind::Shared;
    else if (t == "array")
      kind_ = Kind::Array;
  }
  if (const char* si = findAttribute(attributes, "si")) sharedIndex_ = si;
  if (const char* ref = findAttribute(attributes, "ref")) ref_ = ref;
  calculateAlways_ = xmlBoolean(findAttribute(attributes, "ca"), false);
}

std::uint32_t XlsxFormulaCollector::storeText(SheetData& data) {
  data.formulaTexts.push_back(text_);
  return static_cast<std::uint32_t>(data.formulaTexts.size() - 1);
}

void XlsxFormulaCollector::add(SheetData& data, CellRecord& cell, std::uint32_t row, const Anchor& anchor,
                               const CellRect* area) {
  FormulaCell formula;
  formula.row = row;
  formula.column = cell.column;
  formula.text = anchor.text;
  formula.anchorRow = anchor.row;
  formula.anchorColumn = anchor.column;
  if (area != nullptr) {
    formula.array = true;
    formula.arrayArea = *area;
  }
  data.formulas.push_back(formula);
  cell.flags |= CellRecord::kFormula | CellRecord::kCompute;
}

void XlsxFormulaCollector::endCell(std::uint32_t row, CellRecord& cell, bool hasValue, SheetData& data) {
  if (!inFormula_) {
    if (arrays_.empty()) return;
    // A cell of an array formula's area other than its top-left one.
    std::erase_if(arrays_, [row](const ArrayArea& a) { return a.area.lastRow < row; });
    for (const ArrayArea& array : arrays_) {
      if (!array.area.contains(row, cell.column) || (row == array.anchor.row && cell.column == array.anchor.column))
        continue;
      if (!hasValue || fullCalcOnLoad_ || array.anchor.isVolatile) add(data, cell, row, array.anchor, &array.area);
      return;
    }
    return;
  }
  inFormula_ = false;
  const bool due = !hasValue || fullCalcOnLoad_ || calculateAlways_;
  switch (kind_) {
    case Kind::Normal: {
      if (text_.empty()) return;
      const bool isVolatile = isVolatileFormula(text_);
      if (due || isVolatile) add(data, cell, row, Anchor{storeText(data), row, cell.column, isVolatile}, nullptr);
      return;
    }
    case Kind::Shared: {
      if (!text_.empty()) {
        const Anchor anchor{storeText(data), row, cell.column, isVolatileFormula(text_)};
        shared_[sharedIndex_] = anchor;
        if (due || anchor.isVolatile) add(data, cell, row, anchor, nullptr);
        return;
      }
      // A copy of a shared formula whose anchor was not seen keeps its stored value.
      const auto found = shared_.find(sharedIndex_);
      if (found != shared_.end()) {
        if (due || found->second.isVolatile) add(data, cell, row, found->second, nullptr);
      } else if (apart_) {
        FormulaCell formula;
        formula.row = row;
        formula.column = cell.column;
        formula.text = kPendingText;
        data.formulas.push_back(formula);
        pending_.push_back(Pending{sharedIndex_, due, static_cast<std::uint32_t>(data.cells.size())});
      }
      return;
    }
    case Kind::Array: {
      if (text_.empty()) return;
      ArrayArea array;
      array.anchor = Anchor{storeText(data), row, cell.column, isVolatileFormula(text_)};
      if (ref_.empty() || !parseCellRange(ref_, array.area)) array.area = CellRect{row, cell.column, row, cell.column};
      arrays_.push_back(array);
      lastArrayRow_ = std::max(lastArrayRow_, array.area.lastRow);
      if (due || array.anchor.isVolatile) {
        add(data, cell, row, array.anchor, &array.area);
        computedArrays_.push_back(array);
      }
      return;
    }
  }
}

void XlsxFormulaCollector::fillArrayAreas(SheetData& data, const std::string& part) const {
  if (computedArrays_.empty()) return;
  std::uint64_t covered = 0;
  for (const ArrayArea& array : computedArrays_)
    covered += std::uint64_t{array.area.lastRow - array.area.firstRow + 1} *
               (array.area.lastColumn - array.area.firstColumn + 1);
  const auto tooMany = [&part] {
    return WorkbookReadError("the workbook's sheet " + part + " has array formulas over more cells than are read");
  };
  if (covered > kMaxArrayCoverage) throw tooMany();

  // The positions left out, with the array each belongs to.
  struct Missing {
    std::uint32_t row, column;
    const ArrayArea* array;
  };
  std::vector<Missing> missing;
  const auto byRow = [](const RowRecord& r, std::uint32_t value) { return r.row < value; };
  const auto byColumn = [](const CellRecord& c, std::uint32_t value) { return c.column < value; };
  for (const ArrayArea& array : computedArrays_) {
    const CellRect& area = array.area;
    for (std::uint32_t row = area.firstRow; row <= area.lastRow; ++row) {
      const CellRecord* at = nullptr;
      const CellRecord* end = nullptr;
      const auto record = std::lower_bound(data.rows.begin(), data.rows.end(), row, byRow);
      if (record != data.rows.end() && record->row == row) {
        end = data.cells.data() + record->firstCell + record->cellCount;
        const CellRecord* first = data.cells.data() + record->firstCell;
        at = std::lower_bound(first, end, area.firstColumn, byColumn);
      }
      for (std::uint32_t column = area.firstColumn; column <= area.lastColumn; ++column) {
        while (at != end && at->column < column) ++at;
        if (at != end && at->column == column) continue;
        if (missing.size() == kMaxArrayCells) throw tooMany();
        missing.push_back({row, column, &array});
      }
    }
  }
  if (missing.empty()) return;
  // Overlapping areas (a damaged file) give a position to the first of them.
  std::stable_sort(missing.begin(), missing.end(), [](const Missing& a, const Missing& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
  missing.erase(std::unique(missing.begin(), missing.end(),
                            [](const Missing& a, const Missing& b) { return a.row == b.row && a.column == b.column; }),
                missing.end());

  // A made cell takes the format its row or column gives the empty cell.
  const auto columnStyle = [&data](std::uint32_t column) -> std::uint32_t {
    const auto it = std::lower_bound(data.columns.begin(), data.columns.end(), column,
                                     [](const ColumnRange& c, std::uint32_t value) { return c.last < value; });
    return it != data.columns.end() && column >= it->first && it->hasStyle ? it->style : 0;
  };
  GrowingArray<RowRecord> rows;
  GrowingArray<CellRecord> cells;
  cells.reserve(data.cells.size() + missing.size());
  std::size_t next = 0;  // into missing
  std::size_t rowIndex = 0;
  while (rowIndex < data.rows.size() || next < missing.size()) {
    RowRecord row;
    const bool existing = rowIndex < data.rows.size() &&
                          (next == missing.size() || data.rows[rowIndex].row <= missing[next].row);
    if (existing)
      row = data.rows[rowIndex++];
    else
      row.row = missing[next].row;
    const CellRecord* from = data.cells.data() + (existing ? row.firstCell : 0);
    const CellRecord* to = from + (existing ? row.cellCount : 0);
    row.firstCell = static_cast<std::uint32_t>(cells.size());
    while (from != to || (next < missing.size() && missing[next].row == row.row)) {
      if (next == missing.size() || missing[next].row != row.row || (from != to && from->column < missing[next].column)) {
        cells.push_back(*from++);
        continue;
      }
      const Missing& made = missing[next++];
      CellRecord cell;
      cell.column = made.column;
      cell.style = row.hasStyle ? row.style : columnStyle(made.column);
      cell.flags = CellRecord::kFormula | CellRecord::kCompute;
      cells.push_back(cell);
      FormulaCell formula;
      formula.row = made.row;
      formula.column = made.column;
      formula.text = made.array->anchor.text;
      formula.anchorRow = made.array->anchor.row;
      formula.anchorColumn = made.array->anchor.column;
      formula.array = true;
      formula.arrayArea = made.array->area;
      data.formulas.push_back(formula);
    }
    row.cellCount = static_cast<std::uint32_t>(cells.size() - row.firstCell);
    rows.push_back(row);
  }
  data.rows = std::move(rows);
  data.cells = std::move(cells);
}

void XlsxFormulaCollector::join(XlsxFormulaCollector& part, SheetData& partData, std::size_t cellBase, SheetData& data) {
  const auto textBase = static_cast<std::uint32_t>(data.formulaTexts.size());
  for (std::string& text : partData.formulaTexts) data.formulaTexts.push_back(std::move(text));
  std::size_t pending = 0;
  for (FormulaCell formula : partData.formulas) {
    if (formula.text != kPendingText) {
      formula.text += textBase;
      data.formulas.push_back(formula);
      continue;
    }
    // The anchor the rows before gave this copy, as the part's own rows did not.
    const Pending& copy = part.pending_[pending++];
    const auto found = shared_.find(copy.sharedIndex);
    if (found == shared_.end() || !(copy.due || found->second.isVolatile)) continue;
    formula.text = found->second.text;
    formula.anchorRow = found->second.row;
    formula.anchorColumn = found->second.column;
    data.formulas.push_back(formula);
    data.cells[cellBase + copy.cell].flags |= CellRecord::kFormula | CellRecord::kCompute;
  }
  for (const auto& [index, anchor] : part.shared_) {
    Anchor moved = anchor;
    moved.text += textBase;
    shared_[index] = moved;
  }
  // Cells read after these rows (a second table) see their arrays too.
  for (ArrayArea array : part.arrays_) {
    array.anchor.text += textBase;
    arrays_.push_back(array);
  }
  for (ArrayArea array : part.computedArrays_) {
    array.anchor.text += textBase;
    computedArrays_.push_back(array);
  }
  lastArrayRow_ = std::max(lastArrayRow_, part.lastArrayRow_);
}

void XlsxFormulaCollector::finish(SheetData& data) {
  auto& formulas = data.formulas;
  const auto before = [](const FormulaCell& a, const FormulaCell& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  };
  // Each cell once, in order: nothing to do.
  if (std::adjacent_find(formulas.begin(), formulas.end(),
                         [&](const FormulaCell& a, const FormulaCell& b) { return !before(a, b); }) == formulas.end())
    return;
  std::stable_sort(formulas.begin(), formulas.end(), before);
  // A cell written twice keeps its later formula, as its value is kept.
  std::vector<FormulaCell> unique;
  for (std::size_t i = 0; i < formulas.size(); ++i)
    if (i + 1 == formulas.size() || before(formulas[i], formulas[i + 1])) unique.push_back(formulas[i]);
  formulas = std::move(unique);
}

}  // namespace velmora
