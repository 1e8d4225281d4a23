#pragma once
// A formula's token form, as binary workbooks store it (reverse Polish
// tokens), turned into the text the formula engine parses: references and
// areas (also on other sheets and relative to a shared formula's first
// cell), operators, constants, defined names and the built-in functions.
// .xlsb and .xls (BIFF8) tokens are the same but for the sizes of rows,
// columns and strings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::xlsb {

// One entry of the workbook's reference table: a range of sheets, by their
// position in the sheet list; nullopt for sheets of other workbooks.
struct SheetReference {
  std::optional<std::uint32_t> firstSheet;
  std::optional<std::uint32_t> lastSheet;
};

struct FormulaContext {
  const std::vector<std::string>* sheetNames = nullptr;
  const std::vector<SheetReference>* references = nullptr;
  const std::vector<std::string>* names = nullptr;  // defined names in workbook order
  // The cell relative references count from (0-based), for shared formulas.
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  // .xls tokens: 16-bit rows, 8-bit columns, strings with a one-byte length.
  bool biff8 = false;
  // Every reference's relative parts are offsets from that cell, as
  // conditional formats store them.
  bool relativeOffsets = false;
};

struct FormulaText {
  std::string text;     // without the leading "="
  std::string problem;  // why there is no text ("" when there is)
};

FormulaText formulaText(std::string_view tokens, const FormulaContext& context);

}  // namespace velmora::xlsb
