// libFuzzer target for the formula parser, the OpenFormula translation and
// the evaluator. The input is one formula: with a namespace prefix ("of:=")
// it goes through the translation first. It is computed on a small workbook
// of three sheets, Calc, Data and 売上 (numbers, texts, truth values and a
// blank row), once as a plain formula and once as an array formula.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "spreadsheet/formula/evaluator.h"
#include "spreadsheet/formula/open_formula.h"
#include "spreadsheet/formula/syntax.h"

namespace {

using velmora::CellRect;
using velmora::formula::Node;
using velmora::formula::Value;

class SmallBook : public velmora::formula::Context {
 public:
  SmallBook() : rate_(velmora::formula::parseFormula("Data!$A$1:$B$3")) {}

  Value cell(std::uint32_t sheet, std::uint32_t row, std::uint32_t column) override {
    if (sheet > 2 || row > 5 || column > 4 || row == 4) return Value::blank();
    if (column == 3) return Value::ofText(std::string(row, 'a'));
    if (column == 4) return Value::ofBoolean(row % 2 == 0);
    return Value::of(static_cast<double>(row * column + sheet) - 2.5);
  }
  void forEachCell(std::uint32_t sheet, const CellRect& rect,
                   const std::function<void(std::uint32_t, std::uint32_t, const Value&)>& visit) override {
    for (std::uint32_t row = rect.firstRow; row <= rect.lastRow && row <= 5; ++row)
      for (std::uint32_t column = rect.firstColumn; column <= rect.lastColumn && column <= 4; ++column) {
        const Value value = cell(sheet, row, column);
        if (!value.isBlank()) visit(row, column, value);
      }
  }
  std::uint32_t lastRow(std::uint32_t sheet) override { return sheet > 2 ? 0 : 5; }
  std::uint32_t lastColumn(std::uint32_t sheet) override { return sheet > 2 ? 0 : 4; }
  std::optional<std::uint32_t> sheetIndex(std::string_view name) override {
    if (name == "Sheet1" || name == "Calc") return 0;
    if (name == "Data") return 1;
    if (name == "売上") return 2;
    return std::nullopt;
  }
  const Node* definedName(std::string_view name, std::uint32_t) override {
    return (name == "Rate" || name == "Prices") && rate_.node ? &*rate_.node : nullptr;
  }
  bool date1904() const override { return false; }
  double now() override { return 45419.75; }

 private:
  velmora::formula::ParseResult rate_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find(":=") != std::string::npos) {
    const velmora::formula::TranslatedFormula translated = velmora::formula::translateOpenFormula(text);
    if (translated.text.empty() == translated.problem.empty()) __builtin_trap();
    if (!translated.problem.empty()) return 0;
    text = translated.text;
  }
  const velmora::formula::ParseResult parsed = velmora::formula::parseFormula(text);
  if (parsed.node.has_value() == !parsed.problem.empty()) __builtin_trap();
  if (!parsed.node) return 0;
  SmallBook book;
  for (const bool array : {false, true}) {
    velmora::formula::Position position;
    position.sheet = 0;
    position.row = 2;
    position.column = 2;
    position.rowOffset = 1;
    position.arrayFormula = array;
    position.arrayArea = CellRect{2, 2, 3, 3};
    try {
      const Value value = velmora::formula::evaluateCell(*parsed.node, book, position);
      if (value.isRef() || value.isArray() || value.isBlank()) __builtin_trap();
    } catch (const velmora::formula::Unsupported&) {
    }
  }
  return 0;
}
