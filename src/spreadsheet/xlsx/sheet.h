#pragma once
// One worksheet part (also macro and dialog sheets, which share its form):
// cells, columns, merges, links and the shapes it carries.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/xlsx/package.h"

namespace velmora {

struct XlsxSheetSource {
  XlsxPackage* package = nullptr;
  std::string part;
  bool date1904 = false;
  bool fullCalcOnLoad = false;  // every formula is computed, cached values or not
  std::size_t styleCount = 1;   // cell formats; style indices beyond them fall back to 0
  // The workbook's shared strings, read when first needed.
  std::function<const SharedStrings&()> sharedStrings;
  // The first `count` shared strings (fewer when the table is shorter),
  // without reading the rest of the table.
  std::function<SharedStrings(std::size_t count)> leadingSharedStrings;
  // Threads a large sheet's rows may be parsed on (1: in one go), from
  // which declared size of the part on, in chunks of about how many bytes.
  unsigned rowThreads = 1;
  std::uint64_t rowsApartFrom = std::uint64_t{4} << 20;
  std::size_t rowChunkBytes = std::size_t{256} << 10;
  // When given, told whether the rows were parsed apart or in one go.
  bool* rowsReadApart = nullptr;
  // Asked every few thousand rows, and between chunks of rows parsed apart.
  StopAsk stop;
};

std::unique_ptr<SheetData> readXlsxSheet(const XlsxSheetSource& source);

// Parses only until the emptiness test is decided.
SheetProbe probeXlsxSheet(const XlsxSheetSource& source);

// The shapes a drawing part anchors (binary workbooks keep drawings in XML too).
std::uint32_t countDrawingAnchors(XlsxPackage& package, const std::string& part);

// "B12" -> row 12, column 2; false when malformed or beyond the sheet.
bool parseCellReference(std::string_view text, std::uint32_t& row, std::uint32_t& column);
// "A1:C3" or "B2"; false when malformed.
bool parseCellRange(std::string_view text, CellRect& rect);

// An ISO 8601 date or date-time as a serial number of the date system.
bool isoDateToSerial(std::string_view text, bool date1904, double& serial);

}  // namespace velmora
