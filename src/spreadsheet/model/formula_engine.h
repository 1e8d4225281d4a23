#pragma once
// Computes the formulas a workbook leaves to the application: only the
// cells that are read, each after the cells it depends on. A circular
// reference keeps the stored value (or reads as empty) instead of looping.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/formula/evaluator.h"

namespace velmora {

class Workbook;

// What the engine did with a workbook's formulas so far.
struct FormulaReport {
  std::size_t computed = 0;
  // Formulas using something the engine does not support; they keep the
  // value the file stored.
  std::size_t unsupported = 0;
  std::size_t circular = 0;
  std::string firstProblem;  // why the first unsupported formula was not computed
};

class FormulaEngine : public formula::Context {
 public:
  FormulaEngine(Workbook& book, std::function<double()> clock);
  ~FormulaEngine() override;

  // Computes the cell's formula if it is due, writing the value into it.
  void settle(std::size_t sheet, std::uint32_t row, CellRecord& cell);
  // Computes every due formula of the workbook (before its cells move).
  void settleAll();
  // Forgets what it knows of the sheets' extents (after cells moved).
  void sheetsChanged() { extents_.clear(); }
  const FormulaReport& report() const { return report_; }

  // formula::Context
  formula::Value cell(std::uint32_t sheet, std::uint32_t row, std::uint32_t column) override;
  void forEachCell(std::uint32_t sheet, const CellRect& rect,
                   const std::function<void(std::uint32_t, std::uint32_t, const formula::Value&)>& visit) override;
  std::uint32_t lastRow(std::uint32_t sheet) override;
  std::uint32_t lastColumn(std::uint32_t sheet) override;
  std::optional<std::uint32_t> sheetIndex(std::string_view name) override;
  const formula::Node* definedName(std::string_view name, std::uint32_t sheet) override;
  bool date1904() const override;
  double now() override;

 private:
  struct Key {
    std::uint32_t sheet, row, column;
  };
  struct Deferred {
    Key key;
  };
  struct Parsed {
    std::optional<formula::Node> node;
    std::string problem;
  };

  void computeOne(const Key& key, CellRecord& cell);
  void reach(const Key& key, CellRecord& cell);
  formula::Value valueOf(std::uint32_t sheet, const CellRecord& cell);
  const Parsed& parsed(std::uint32_t sheet, std::uint32_t text);
  void unsupported(CellRecord& cell, const std::string& why);
  std::pair<std::uint32_t, std::uint32_t> extent(std::uint32_t sheet);

  Workbook* book_;
  std::function<double()> clock_;
  std::optional<double> now_;  // one reading of the clock per workbook
  int depth_ = 0;
  FormulaReport report_;
  std::map<std::pair<std::uint32_t, std::uint32_t>, Parsed> parsed_;
  std::map<std::pair<std::string, std::int64_t>, Parsed> names_;
  std::unordered_map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> extents_;
};

// The local date and time as a serial number of the date system.
double localNowSerial(bool date1904);

}  // namespace velmora
