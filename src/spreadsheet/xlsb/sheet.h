#pragma once
// One worksheet part of a binary workbook (also macro and dialog sheets,
// which share its form): cells, columns, merges, links and shapes.

#include <functional>
#include <memory>
#include <string>

#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/xlsb/formula_tokens.h"
#include "spreadsheet/xlsx/package.h"

namespace velmora::xlsb {

struct SheetSource {
  XlsxPackage* package = nullptr;
  std::string part;
  bool fullCalcOnLoad = false;  // every formula is due, stored values or not
  std::size_t styleCount = 1;   // cell formats; style indices beyond them fall back to 0
  // What the formulas due for computing refer to (sheets, names); its cell
  // is set for each formula.
  FormulaContext formulas;
  std::function<const SharedStrings&()> sharedStrings;
  // The first `count` shared strings, without reading the rest of the table.
  std::function<SharedStrings(std::size_t count)> leadingSharedStrings;
  // Asked every few thousand rows.
  StopAsk stop;
};

// Throws WorkbookReadError naming the part and the damaged record.
std::unique_ptr<SheetData> readSheet(const SheetSource& source);

// Reads only until the emptiness test is decided.
SheetProbe probeSheet(const SheetSource& source);

}  // namespace velmora::xlsb
