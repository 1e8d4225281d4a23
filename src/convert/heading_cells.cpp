#include "convert/heading_cells.h"

#include <algorithm>
#include <limits>

#include "html/html_color.h"
#include "spreadsheet/model/excel_constants.h"
#include "spreadsheet/model/range.h"
#include "text/value_text.h"

namespace velmora {

void Fnc_IsHeadingCell(const ConversionSettings& settings, bool& heading, HeadingFormat& format, std::int32_t row,
                       std::int32_t column) {
  const int rowKind = settings.I_Table_MRowKind;
  const int colKind = settings.I_Table_MColKind;
  const bool inRows = row <= settings.I_Table_MRowCount;
  const bool inColumns = column <= settings.I_Table_MColCount;

  auto set = [&](HeadingFormat chosen) {
    heading = true;
    format = chosen;
  };

  if (rowKind == 0) {
    if (colKind == 1 && row == 1)
      set(HeadingFormat::MCol);
    else if (colKind == 2 && inColumns)
      set(HeadingFormat::MRow);
  } else if (rowKind == 1) {
    if (colKind == 0 && column == 1)
      set(HeadingFormat::MRow);
    else if (colKind == 1)
      set(settings.B_Table_MRowOrCol ? HeadingFormat::MRow : HeadingFormat::MCol);
    else if (colKind == 2 && inColumns)
      set(HeadingFormat::MRow);
  } else if (rowKind == 2) {
    if (colKind == 0 || colKind == 1) {
      if (inRows) set(HeadingFormat::MCol);
    } else if (colKind == 2) {
      // The corner meets both conditions; the setting says which one wins.
      if (settings.B_Table_MRowOrCol) {
        if (inColumns)
          set(HeadingFormat::MRow);
        else if (inRows)
          set(HeadingFormat::MCol);
      } else {
        if (inRows)
          set(HeadingFormat::MCol);
        else if (inColumns)
          set(HeadingFormat::MRow);
      }
    }
  }
}

std::int32_t Fnc_GetRepeatRowCount(const ConversionSettings& settings) {
  const int rowKind = settings.I_Table_MRowKind;
  const int colKind = settings.I_Table_MColKind;
  if (rowKind == 0 && colKind == 1) return 1;
  if (rowKind == 2 && colKind >= 0 && colKind <= 2) return settings.I_Table_MRowCount;
  return 0;
}

void ColorBands::advance(const ConversionSettings& settings) {
  const int mode = settings.I_Table_DCellColor;
  if (firstDataCell) {
    if (mode == 2 || mode == 4) {
      const std::int32_t rows = settings.I_Table_DCellRow;
      if (rows != 0) {
        if (rowCounter + 1 == rows) {
          rowBand = !rowBand;
          rowCounter = 0;
        } else {
          ++rowCounter;
        }
      }
      band = rowBand;
    } else {
      band = true;
    }
    firstDataCell = false;
  }
  const std::int32_t columns = settings.I_Table_DCellCol;
  if ((mode == 3 || mode == 4) && columns != 0) {
    if (columnCounter + 1 == columns) {
      columnCounter = 0;
      band = !band;
    } else {
      ++columnCounter;
    }
  }
}

void ColorBands::advanceBy(const ConversionSettings& settings, std::uint64_t count) {
  if (count == 0) return;
  advance(settings);  // the row's first data cell decides the row band
  const int mode = settings.I_Table_DCellColor;
  const std::int64_t period = settings.I_Table_DCellCol;
  std::uint64_t left = count - 1;
  if (left == 0 || (mode != 3 && mode != 4) || period == 0) return;
  if (period < 0 || columnCounter >= period) {
    // The counter never meets the period again: it only counts.
    columnCounter = static_cast<std::int32_t>(std::min<std::int64_t>(columnCounter + static_cast<std::int64_t>(left),
                                                                     std::numeric_limits<std::int32_t>::max()));
    return;
  }
  // Steps until the next turn of the band, then one turn every `period` steps.
  const auto untilTurn = static_cast<std::uint64_t>(period - 1 - columnCounter);
  if (left <= untilTurn) {
    columnCounter += static_cast<std::int32_t>(left);
    return;
  }
  left -= untilTurn + 1;
  const std::uint64_t turns = 1 + left / static_cast<std::uint64_t>(period);
  columnCounter = static_cast<std::int32_t>(left % static_cast<std::uint64_t>(period));
  if (turns % 2 == 1) band = !band;
}

bool rowHasDataCells(const ConversionSettings& settings, std::int32_t row, std::uint32_t tableColumns) {
  // A heading depends on the column only through column 1 and the count of
  // heading columns: one column of each kind answers for all of its kind.
  const std::int64_t afterHeadings = std::int64_t{settings.I_Table_MColCount} + 1;
  for (const std::int64_t column : {std::int64_t{1}, std::int64_t{2}, afterHeadings}) {
    if (column < 1 || column > tableColumns) continue;
    bool heading = false;
    HeadingFormat format = HeadingFormat::MRow;
    Fnc_IsHeadingCell(settings, heading, format, row, static_cast<std::int32_t>(column));
    if (!heading) return true;
  }
  return false;
}

std::string dataCellColor(const ConversionSettings& settings, bool band) {
  switch (settings.I_Table_DCellColor) {
    case kDataCellsOneColour: return settings.S_Table_DCellColor1;
    case kDataCellsBandsOfRows:
    case kDataCellsBandsOfColumns:
    case kDataCellsBandsOfRowsAndColumns: return band ? settings.S_Table_DCellColor1 : settings.S_Table_DCellColor2;
    default: return {};
  }
}

bool Fnc_GetCellColor(const ConversionSettings& settings, bool heading, HeadingFormat format, CellTagAttr& attr,
                      const Range& cell) {
  if (heading) {
    if (format == HeadingFormat::MRow && settings.B_Table_MRowC) {
      attr.bgcolor = settings.S_Table_MRowC;
      return true;
    }
    if (format == HeadingFormat::MCol && settings.B_Table_MColC) {
      attr.bgcolor = settings.S_Table_MColC;
      return true;
    }
  }
  if (cell.interiorColorIndex() != xl::None) attr.bgcolor = Fnc_ColorToHtml(cell.interiorColor());
  return true;
}

bool Fnc_FontToAttr(const FontDescriptor& font, FontTagAttr& attr) {
  FontTagAttr result;
  result.face = plainFontFamily(font.FontName);
  result.size = numberText(font.FontSize);
  result.bold = truthText(font.FontBold);
  result.italic = truthText(font.FontItalic);
  result.underline = truthText(font.FontUnderline);
  result.strike = truthText(font.FontStrikethrough);
  result.color = font.FontColor;
  attr = std::move(result);
  return true;
}

bool Fnc_CellFontToAttr(const CellFont& font, FontTagAttr& attr) {
  if (!font.name || !font.size || !font.bold || !font.italic || !font.strikethrough || !font.underline || !font.color)
    return false;
  const auto points = roundToInt16(*font.size);
  if (!points) return false;
  FontTagAttr result;
  result.face = *font.name;
  result.size = Fnc_FontSizeToHtml(*points);
  result.bold = truthText(*font.bold);
  result.italic = truthText(*font.italic);
  result.underline = truthText(*font.underline != xl::None);
  result.strike = truthText(*font.strikethrough);
  result.color = Fnc_ColorToHtml(*font.color);
  attr = std::move(result);
  return true;
}

}  // namespace velmora
