#pragma once
// The workbook globals of a BIFF8 or BIFF5 stream: the sheet list, fonts, cell
// formats, number formats, palette, names and date system; and the shared
// string table, read when first needed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/data/workbook_data.h"

namespace velmora {

struct XlsGlobals {
  WorkbookInfo info;
  // Excel 5.0/95 (BIFF5 and BIFF7): byte strings in `codePage`, no shared strings.
  bool biff5 = false;
  std::uint16_t codePage = 1252;
  std::vector<std::size_t> sheetOffsets;  // where each sheet's records start, per info.sheets
  std::optional<std::size_t> sharedStringsOffset;
  std::optional<std::size_t> drawingGroupOffset;  // of the first record of the drawing group
};

// Throws WorkbookReadError for older or malformed workbooks, and for
// encrypted ones unless the stream was decrypted (its FILEPASS is then
// passed over).
XlsGlobals readXlsGlobals(std::string_view stream, bool decrypted = false);

SharedStrings readXlsSharedStrings(std::string_view stream, std::size_t offset, const Styles& styles);

// The data of the drawing group's records from `offset` (the first one and
// the CONTINUE or further drawing group records after it), read as one.
std::string readXlsDrawingGroup(std::string_view stream, std::size_t offset);

// A font number as records store it (the fifth font is never written) to
// its position in Styles::fonts.
std::uint32_t xlsFontIndex(std::uint16_t font, const Styles& styles);

// A colour as records give it, a palette index: 64 and 65 are the window's
// text and background, higher numbers automatic.
StyleColor xlsPaletteColor(std::uint32_t index);

}  // namespace velmora
