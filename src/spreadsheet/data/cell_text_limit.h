#pragma once
// The longest text a cell holds in the spreadsheet application. Longer texts
// only come from damaged or hostile files and are cut, so that one string
// cannot cost gigabytes on its way to a page.

#include <cstddef>
#include <string>

namespace velmora {

// UTF-16 code units, as the application counts characters.
inline constexpr std::size_t kMaxCellTextUnits = 32767;
// Raw bytes worth gathering for one cell text before unescaping: enough even
// when every character is written as a 7-byte "_xHHHH_" escape.
inline constexpr std::size_t kMaxCollectedText = kMaxCellTextUnits * 8;

// Cuts UTF-8 text after kMaxCellTextUnits code units, never inside a
// character. True when something was cut.
bool cutToCellTextLimit(std::string& text);

}  // namespace velmora
