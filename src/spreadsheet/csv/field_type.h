#pragma once
// Types a field of a delimited text file as the spreadsheet types a typed-in
// entry when it opens such a file: numbers, percentages, currency, dates,
// times and truth values, everything else text.

#include <cstdint>
#include <string_view>

#include "spreadsheet/data/cell_value.h"

namespace velmora {

struct TypedField {
  CellValue value;
  std::uint32_t numberFormatId = 0;  // a built-in format the spreadsheet gives the entry (0: General)
};

// `currentYear` completes dates written without a year ("5/7").
TypedField typeField(std::string_view text, int currentYear);

}  // namespace velmora
