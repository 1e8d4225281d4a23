#pragma once
// The shared string table (sharedStrings.xml) and the text escapes of
// SpreadsheetML.

#include <string>
#include <string_view>

#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/xlsx/package.h"

namespace velmora {

// Appends the text with its "_xHHHH_" escapes decoded (UTF-16 code units,
// "_x005F_" standing for an escaped underscore).
void appendUnescapedText(std::string_view text, std::string& out);

// Phonetic runs are not part of a string's value and are left out. Reading
// stops after `limit` strings, so a look at the first few costs little.
SharedStrings readXlsxSharedStrings(XlsxPackage& package, const std::string& part,
                                    std::size_t limit = static_cast<std::size_t>(-1));

}  // namespace velmora
