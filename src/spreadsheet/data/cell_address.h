#pragma once
// A1-style cell references: column letters, single cells, rectangles, whole
// columns and rows, and lists of areas.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/data/workbook_data.h"

namespace velmora {

// 1 → "A", 27 → "AA"; "" for 0.
std::string columnLetters(std::uint32_t column);

// "A" → 1, "ab" → 28; nullopt for anything but 1 to 3 letters within the sheet.
std::optional<std::uint32_t> columnNumber(std::string_view letters);

// The absolute address of a rectangle: "$A$1" for one cell, "$A$1:$D$4" otherwise.
std::string absoluteAddress(const CellRect& rect);

// Parses "A1", "$B$2:$H$20", "b2:h20", "A:C", "$2:$5" or several of them
// joined by ","; a "Sheet!" prefix (quoted or not) before an area is dropped.
// Corners are put in order. nullopt for anything else.
std::optional<std::vector<CellRect>> parseAreas(std::string_view address);

}  // namespace velmora
