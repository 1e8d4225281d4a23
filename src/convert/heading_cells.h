#pragma once
// Which cells are headings and with which format, the colour bands of data
// cells, and the background and font a cell is written with.

#include <cstdint>
#include <string>

#include "html/font_descriptor.h"
#include "html/html_tags.h"
#include "settings/conversion_settings.h"

namespace velmora {

class Range;
struct CellFont;

// MRow: O_Table_MRowFont, B_Table_MRowC, S_Table_MRowC.
// MCol: O_Table_MColFont, B_Table_MColC, S_Table_MColC.
enum class HeadingFormat { MRow, MCol };

// The caller resets heading = false and format = MRow before each call; both
// are only set when the cell is a heading. `row` counts from the range's first
// row, `column` from the table's first column (an inserted number column
// included).
void Fnc_IsHeadingCell(const ConversionSettings& settings, bool& heading, HeadingFormat& format, std::int32_t row,
                       std::int32_t column);

// The leading rows that are headings by a row condition: repeated at the top
// of every later table of a split sheet.
std::int32_t Fnc_GetRepeatRowCount(const ConversionSettings& settings);

// Colour bands of data cells (I_Table_DCellColor 2 to 4). startTable() at
// every table, startRow() at every row, advance() for every cell that is not a
// heading, in column order, before the cell is read; then `band` says which of
// the two colours the cell takes (true: S_Table_DCellColor1).
struct ColorBands {
  std::int32_t rowCounter = -1;
  bool rowBand = true;
  std::int32_t columnCounter = -1;
  bool firstDataCell = true;
  bool band = true;

  void startTable() {
    rowCounter = -1;
    rowBand = true;
  }
  void startRow() {
    columnCounter = -1;
    firstDataCell = true;
  }
  void advance(const ConversionSettings& settings);
  // A whole row passed over without its cells: what the row leaves for
  // the rows after it (`dataCells`: the row holds a position that is no
  // heading). The band of its cells is not kept: each row sets it anew.
  void passRow(const ConversionSettings& settings, bool dataCells) {
    startRow();
    if (dataCells) advance(settings);
  }
  // `count` calls of advance() at once, for the cells a merged area covers.
  void advanceBy(const ConversionSettings& settings, std::uint64_t count);
};

// Whether table row `row` of `tableColumns` columns holds a position that
// is no heading (which moves the colour bands).
bool rowHasDataCells(const ConversionSettings& settings, std::int32_t row, std::uint32_t tableColumns);

// Background of a data cell by I_Table_DCellColor: "" for mode 0 (and unknown
// modes), where the cell keeps its own fill; otherwise the colour text.
std::string dataCellColor(const ConversionSettings& settings, bool band);

// Sets bgcolor: the heading colour of the format when the cell is a heading
// and that colour is on; otherwise the cell's own fill (none when unfilled).
// False when the cell cannot be read; `attr` is then unchanged.
[[nodiscard]] bool Fnc_GetCellColor(const ConversionSettings& settings, bool heading, HeadingFormat format,
                                    CellTagAttr& attr, const Range& cell);

// Font attributes of a settings font; the size as "0" (standard) to "7".
bool Fnc_FontToAttr(const FontDescriptor& font, FontTagAttr& attr);

// Font attributes of a cell's own font, already read. False, with `attr`
// unchanged, when a property is not shared by all of the cell's characters
// or cannot be read.
[[nodiscard]] bool Fnc_CellFontToAttr(const CellFont& font, FontTagAttr& attr);

}  // namespace velmora
