#pragma once
// Running numbers: the row numbers of the number column and the column
// numbers of the number rows.

#include <cstdint>
#include <string>

#include "settings/conversion_settings.h"

namespace velmora {

// The counter in `digits` places: padded with "0" or with blanks (each written
// as "&nbsp;"); a longer number keeps its last `digits` digits. A negative
// number keeps its sign in front of its digits, which are padded and cut like
// those of a positive one: "-001" with zeros, "&nbsp;&nbsp;-1" with blanks.
// Empty for `digits` below 1.
std::string paddedNumber(std::int32_t counter, int digits, bool zeroPad);

// The table column (from 1) holding the row numbers; 0 when row numbers are
// off or their column lies beyond the table.
std::uint32_t numberColumn(const ConversionSettings& settings, std::uint32_t tableColumnCount);

// Text of the row-number cell of range row `rangeRow`: the number column's
// title for row 1, "&nbsp;" above the first numbered row, otherwise the number
// with its texts before and after; the counter then advances by the step,
// wrapping around at the ends of the 32-bit range.
std::string rowNumberText(const ConversionSettings& settings, std::uint32_t rangeRow, std::int32_t& counter);
// The counter after rowNumberText for that row, without making its text.
std::int32_t counterAfterRow(const ConversionSettings& settings, std::uint32_t rangeRow, std::int32_t counter);

// Text of the cell of a column-number row at `tableColumn`, likewise; never
// empty ("&nbsp;" instead).
std::string columnNumberText(const ConversionSettings& settings, std::uint32_t tableColumn, std::int32_t& counter);

}  // namespace velmora
