#pragma once
// Splits delimited text into records and fields: fields in double quotes may
// hold the separator, line breaks and doubled quotes.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

// Calls `onField(row, column, text)` for every non-empty field, 0-based.
// Records end at CR LF, LF or CR outside quotes; a quote that opens a field
// runs to the next lone quote (or the end of the text). Rows and columns
// beyond the limits are dropped, as the spreadsheet drops them.
void splitDelimited(std::string_view text, char separator, std::uint32_t maxRows, std::uint32_t maxColumns,
                    const std::function<void(std::uint32_t, std::uint32_t, std::string&&)>& onField);

}  // namespace velmora
