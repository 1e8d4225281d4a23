#pragma once
// Keeps what a worksheet part says about formulas while its cells are read:
// which cells are computed by the engine (no stored value, a full
// calculation asked for on load, a volatile formula) and the text each one
// computes, resolving shared formulas to their anchor cell and spreading
// array formulas over their area.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "spreadsheet/data/workbook_data.h"

namespace velmora {

// What a sheet's computed array formulas may cover, and of that how many
// cells the part may leave out to be made (24 bytes each).
inline constexpr std::uint64_t kMaxArrayCoverage = std::uint64_t{64} << 20;
inline constexpr std::uint64_t kMaxArrayCells = std::uint64_t{4} << 20;

class XlsxFormulaCollector {
 public:
  explicit XlsxFormulaCollector(bool fullCalcOnLoad) : fullCalcOnLoad_(fullCalcOnLoad) {}

  void startCell() { inFormula_ = false; }
  // An <f> element's attributes; its text follows.
  void startFormula(const char** attributes);
  void formulaText(std::string_view text) { text_ = text; }
  // Marks the cell to be computed where it is due and records its formula.
  void endCell(std::uint32_t row, CellRecord& cell, bool hasValue, SheetData& data);
  // Makes the cells of the computed array formulas' areas that the part
  // leaves out, each computing its element of the result; the rows and
  // cells must be in order. Throws WorkbookReadError when the areas cover
  // more cells than a sheet is given.
  void fillArrayAreas(SheetData& data, const std::string& part) const;
  // Puts the recorded formulas in cell order (rows may come out of order).
  static void finish(SheetData& data);

  // For rows read apart from the rows before them: a copy of a shared
  // formula whose anchor is not among them is recorded with kPendingText,
  // to be settled when the rows are joined.
  void readApart() { apart_ = true; }
  bool hasPending() const { return !pending_.empty(); }
  // The last row an array formula met here covers; 0 without one.
  std::uint32_t lastArrayRow() const { return lastArrayRow_; }
  // Joins the formulas `part` recorded in `partData` (read apart) after
  // those recorded here in `data`, whose cells from `cellBase` on are
  // partData's, as reading them in one go would have.
  void join(XlsxFormulaCollector& part, SheetData& partData, std::size_t cellBase, SheetData& data);
  static constexpr std::uint32_t kPendingText = UINT32_MAX;

 private:
  enum class Kind : std::uint8_t { Normal, Shared, Array };
  struct Anchor {
    std::uint32_t text = 0;
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    bool isVolatile = false;
  };
  struct ArrayArea {
    CellRect area;
    Anchor anchor;
  };
  struct Pending {
    std::string sharedIndex;
    bool due = false;
    std::uint32_t cell = 0;  // in the part's cells
  };

  std::uint32_t storeText(SheetData& data);
  void add(SheetData& data, CellRecord& cell, std::uint32_t row, const Anchor& anchor, const CellRect* area);

  bool fullCalcOnLoad_;
  bool inFormula_ = false;
  Kind kind_ = Kind::Normal;
  bool calculateAlways_ = false;
  std::string sharedIndex_;
  std::string ref_;
  std::string text_;
  std::unordered_map<std::string, Anchor> shared_;
  std::vector<ArrayArea> arrays_;
  std::vector<ArrayArea> computedArrays_;  // arrays whose top-left cell is computed
  bool apart_ = false;
  std::vector<Pending> pending_;
  std::uint32_t lastArrayRow_ = 0;
};

// Formulas with TODAY() or NOW() are computed on every opening.
bool isVolatileFormula(std::string_view text);

}  // namespace velmora
