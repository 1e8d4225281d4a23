#pragma once
// One sheet's records in a BIFF8 or BIFF5 stream: cells, rows, columns, merges,
// links and the drawing objects it carries.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/xls/office_art.h"

namespace velmora {

struct XlsSheetSource {
  std::string_view stream;
  std::size_t offset = 0;      // of the sheet's beginning-of-file record
  std::size_t styleCount = 1;  // cell formats; indices beyond them fall back to 0
  std::function<const SharedStrings&()> sharedStrings;
  // Excel 5.0/95: texts are byte strings in this code page.
  bool biff5 = false;
  std::uint16_t codePage = 1252;
  // BIFF8: the workbook's picture store, read when a sheet first needs it,
  // and the default font, which sizes the cells pictures are anchored to.
  std::function<const std::vector<xls::StoredPicture>&()> pictureStore;
  const FontStyle* defaultFont = nullptr;
  // Asked every few thousand rows.
  StopAsk stop;
};

// Both throw WorkbookReadError.
std::unique_ptr<SheetData> readXlsSheet(const XlsSheetSource& source);
// Reads only until the emptiness test is decided.
SheetProbe probeXlsSheet(const XlsSheetSource& source);

}  // namespace velmora
