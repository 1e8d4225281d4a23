#pragma once
// Evaluates parsed formulas against the cells a Context hands out.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/formula/syntax.h"
#include "spreadsheet/formula/value.h"

namespace velmora::formula {

// What a formula reads: cell values (computing other formulas as needed),
// sheet names, defined names, the date system and the clock.
class Context {
 public:
  virtual ~Context() = default;
  // The scalar value of one cell; Blank when it is empty.
  virtual Value cell(std::uint32_t sheet, std::uint32_t row, std::uint32_t column) = 0;
  // Calls `visit` for every non-empty cell inside the rectangle, row by row.
  virtual void forEachCell(std::uint32_t sheet, const CellRect& rect,
                           const std::function<void(std::uint32_t row, std::uint32_t column, const Value&)>& visit) = 0;
  // The last row and column holding a cell; 0 for an empty sheet.
  virtual std::uint32_t lastRow(std::uint32_t sheet) = 0;
  virtual std::uint32_t lastColumn(std::uint32_t sheet) = 0;
  virtual std::optional<std::uint32_t> sheetIndex(std::string_view name) = 0;
  // The parsed defined name visible from a sheet; nullptr when there is none.
  // Throws Unsupported when the name's formula cannot be computed.
  virtual const Node* definedName(std::string_view name, std::uint32_t sheet) = 0;
  virtual bool date1904() const = 0;
  // The local date and time as a serial number.
  virtual double now() = 0;
};

// Thrown when a formula needs something the evaluator does not support
// (a function argument form, a defined name it cannot read): the cell keeps
// the value the file stored.
class Unsupported : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a formula is computed. A shared formula is parsed once at its
// anchor; its relative references move by the cell's distance from it.
struct Position {
  std::uint32_t sheet = 0;
  std::uint32_t row = 1;
  std::uint32_t column = 1;
  std::int64_t rowOffset = 0;
  std::int64_t columnOffset = 0;
  // Part of an array formula over `arrayArea`, whose top-left cell holds it.
  bool arrayFormula = false;
  CellRect arrayArea;
};

// The value shown in the cell: arrays and ranges reduced to one item.
Value evaluateCell(const Node& formula, Context& context, const Position& position);

class Evaluator {
 public:
  Evaluator(Context& context, const Position& position) : context_(&context), position_(position) {}

  // May give a reference or an array.
  Value evaluate(const Node& node);

  // One value of a reference or array for a scalar place: the cell the
  // formula's row or column meets (or the item of an array formula), the
  // top-left item of an array.
  Value scalar(const Value& value);
  // A reference or array as an array (a reference is cut at the sheet's
  // last row and column: beyond them every cell is empty).
  std::shared_ptr<const Array> toArray(const Value& value);

  Context& context() { return *context_; }
  const Position& position() const { return position_; }
  bool date1904() const { return context_->date1904(); }
  // Array formulas and arguments such as SUMPRODUCT's work item by item.
  bool arrayMode() const { return arrayMode_; }
  void setArrayMode(bool on) { arrayMode_ = on; }

  Value cellValue(std::uint32_t sheet, std::uint32_t row, std::uint32_t column) {
    return context_->cell(sheet, row, column);
  }
  std::optional<Reference> resolve(const WrittenRef& written);

 private:
  Value call(const Node& node);
  Value unaryOp(char op, const Value& operand);
  Value binaryOp(char op, const Value& left, const Value& right);
  Value intersect(const Reference& ref);

  Context* context_;
  Position position_;
  bool arrayMode_ = false;
  int nameDepth_ = 0;
};

// A function's arguments, each evaluated when first asked for.
class CallArgs {
 public:
  // `sheetSpans`: the function takes references across sheets as they are.
  CallArgs(Evaluator& evaluator, const std::vector<Node>& nodes, bool sheetSpans = false)
      : evaluator_(&evaluator), nodes_(&nodes), sheetSpans_(sheetSpans) {
    values_.resize(nodes.size());
  }
  // For functions applied item by item: the items are given.
  CallArgs(Evaluator& evaluator, const std::vector<Node>& nodes, std::vector<std::optional<Value>> values)
      : evaluator_(&evaluator), nodes_(&nodes), values_(std::move(values)) {}

  std::size_t size() const { return nodes_->size(); }
  bool has(std::size_t i) const { return i < size() && (*nodes_)[i].kind != Node::Kind::Missing; }
  // The argument as it evaluates (a reference stays a reference; one across
  // sheets only for functions that take them, #VALUE! for the others).
  const Value& raw(std::size_t i);
  // The argument evaluated item by item (for SUMPRODUCT and the like).
  Value rawArray(std::size_t i);
  Value scalar(std::size_t i) { return evaluator_->scalar(raw(i)); }
  // Coerced scalars; an error argument gives its error.
  NumberResult number(std::size_t i);
  std::optional<CellError> text(std::size_t i, std::string& out);
  std::optional<CellError> boolean(std::size_t i, bool& out);

  Evaluator& evaluator() { return *evaluator_; }
  Context& context() { return evaluator_->context(); }
  bool date1904() const { return evaluator_->date1904(); }

 private:
  Evaluator* evaluator_;
  const std::vector<Node>* nodes_;
  std::vector<std::optional<Value>> values_;
  bool sheetSpans_ = false;
};

// A rectangle of values read from a reference, an array or a scalar.
class Grid {
 public:
  Grid(Evaluator& evaluator, const Value& value);
  std::uint32_t rows() const { return rows_; }
  std::uint32_t columns() const { return columns_; }
  // Rows and columns that can hold values (a reference stops at the sheet's last cell).
  std::uint32_t usedRows() const { return usedRows_; }
  std::uint32_t usedColumns() const { return usedColumns_; }
  Value at(std::uint32_t row, std::uint32_t column) const;
  bool isReference() const { return isRef_; }
  const Reference& reference() const { return ref_; }
  // Each non-empty item (every item of an array), row by row.
  void forEach(const std::function<void(std::uint32_t row, std::uint32_t column, const Value&)>& visit) const;

 private:
  Evaluator* evaluator_;
  bool isRef_ = false;
  Reference ref_;
  std::shared_ptr<const Array> array_;
  Value scalar_;
  std::uint32_t rows_ = 1, columns_ = 1, usedRows_ = 1, usedColumns_ = 1;
};

// Cells in arrays built from references are limited, so a formula over whole
// columns of a full sheet cannot take all memory.
inline constexpr std::size_t kMaxArrayItems = 4u << 20;

}  // namespace velmora::formula
