#pragma once
// The texts of an OpenDocument conditional format: a condition
// ("between(1,5)", ">[.B1]", "formula-is(...)", "cell-content()<5",
// "is-true-formula(...)") and the cell addresses it names
// ("Sheet1.A1:Sheet1.B3 'My sheet'.$C$2").

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "spreadsheet/data/workbook_data.h"

namespace velmora {

// A comparison of the cell's value (type CellIs, with the comparison and
// one or two formulas) or a formula that must be true (type Expression),
// with formulas in the syntax the engine parses; nothing for the other
// kinds (duplicates, top ten, text, dates...) or a formula that cannot be
// translated.
std::optional<ConditionalRule> parseOdsCondition(std::string_view condition);

// One cell address ("Sheet1.B2", "$'Data'.$B$2"), its sheet ignored.
std::optional<CellRect> parseOdsCellRange(std::string_view range);

// A blank-separated list of cells and ranges; entries that are no address
// are left out, and at most `limit` are read.
std::vector<CellRect> parseOdsRangeList(std::string_view list, std::size_t limit);

}  // namespace velmora
