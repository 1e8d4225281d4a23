#include "spreadsheet/xlsb/formula_tokens.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "spreadsheet/data/cell_address.h"
#include "spreadsheet/data/cell_value.h"
#include "spreadsheet/data/workbook_data.h"
#include "text/code_page.h"

namespace velmora::xlsb {
namespace {

struct Function {
  std::uint16_t id;
  const char* name;
  std::int8_t arguments;  // for the fixed-argument token; -1 when it takes a variable count
};

// The built-in functions by the numbers the file format gives them.
constexpr Function kFunctions[] = {
    {0, "COUNT", -1},       {1, "IF", -1},           {2, "ISNA", 1},         {3, "ISERROR", 1},
    {4, "SUM", -1},         {5, "AVERAGE", -1},      {6, "MIN", -1},         {7, "MAX", -1},
    {8, "ROW", -1},         {9, "COLUMN", -1},       {10, "NA", 0},          {11, "NPV", -1},
    {12, "STDEV", -1},      {13, "DOLLAR", -1},      {14, "FIXED", -1},      {15, "SIN", 1},
    {16, "COS", 1},         {17, "TAN", 1},          {18, "ATAN", 1},        {19, "PI", 0},
    {20, "SQRT", 1},        {21, "EXP", 1},          {22, "LN", 1},          {23, "LOG10", 1},
    {24, "ABS", 1},         {25, "INT", 1},          {26, "SIGN", 1},        {27, "ROUND", 2},
    {28, "LOOKUP", -1},     {29, "INDEX", -1},       {30, "REPT", 2},        {31, "MID", 3},
    {32, "LEN", 1},         {33, "VALUE", 1},        {34, "TRUE", 0},        {35, "FALSE", 0},
    {36, "AND", -1},        {37, "OR", -1},          {38, "NOT", 1},         {39, "MOD", 2},
    {46, "VAR", -1},        {48, "TEXT", 2},         {56, "PV", -1},         {57, "FV", -1},
    {58, "NPER", -1},       {59, "PMT", -1},         {60, "RATE", -1},       {63, "RAND", 0},
    {64, "MATCH", -1},      {65, "DATE", 3},         {66, "TIME", 3},        {67, "DAY", 1},
    {68, "MONTH", 1},       {69, "YEAR", 1},         {70, "WEEKDAY", -1},    {71, "HOUR", 1},
    {72, "MINUTE", 1},      {73, "SECOND", 1},       {74, "NOW", 0},         {75, "AREAS", 1},
    {76, "ROWS", 1},        {77, "COLUMNS", 1},      {78, "OFFSET", -1},     {82, "SEARCH", -1},
    {83, "TRANSPOSE", 1},   {86, "TYPE", 1},         {97, "ATAN2", 2},       {98, "ASIN", 1},
    {99, "ACOS", 1},        {100, "CHOOSE", -1},     {101, "HLOOKUP", -1},   {102, "VLOOKUP", -1},
    {105, "ISREF", 1},      {109, "LOG", -1},        {111, "CHAR", 1},       {112, "LOWER", 1},
    {113, "UPPER", 1},      {114, "PROPER", 1},      {115, "LEFT", -1},      {116, "RIGHT", -1},
    {117, "EXACT", 2},      {118, "TRIM", 1},        {119, "REPLACE", 4},    {120, "SUBSTITUTE", -1},
    {121, "CODE", 1},       {124, "FIND", -1},       {125, "CELL", -1},      {126, "ISERR", 1},
    {127, "ISTEXT", 1},     {128, "ISNUMBER", 1},    {129, "ISBLANK", 1},    {130, "T", 1},
    {131, "N", 1},          {140, "DATEVALUE", 1},   {141, "TIMEVALUE", 1},  {142, "SLN", 3},
    {143, "SYD", 4},        {144, "DDB", -1},        {148, "INDIRECT", -1},  {162, "CLEAN", 1},
    {163, "MDETERM", 1},    {164, "MINVERSE", 1},    {165, "MMULT", 2},      {167, "IPMT", -1},
    {168, "PPMT", -1},      {169, "COUNTA", -1},     {183, "PRODUCT", -1},   {184, "FACT", 1},
    {190, "ISNONTEXT", 1},  {193, "STDEVP", -1},     {194, "VARP", -1},      {197, "TRUNC", -1},
    {198, "ISLOGICAL", 1},  {205, "FINDB", -1},      {206, "SEARCHB", -1},   {207, "REPLACEB", 4},
    {208, "LEFTB", -1},     {209, "RIGHTB", -1},     {210, "MIDB", 3},       {211, "LENB", 1},
    {212, "ROUNDUP", 2},    {213, "ROUNDDOWN", 2},   {214, "ASC", 1},        {215, "JIS", 1},
    {216, "RANK", -1},      {219, "ADDRESS", -1},    {220, "DAYS360", -1},   {221, "TODAY", 0},
    {227, "MEDIAN", -1},    {228, "SUMPRODUCT", -1}, {229, "SINH", 1},       {230, "COSH", 1},
    {231, "TANH", 1},       {232, "ASINH", 1},       {233, "ACOSH", 1},      {234, "ATANH", 1},
    {261, "ERROR.TYPE", 1}, {269, "AVEDEV", -1},     {276, "COMBIN", 2},     {279, "EVEN", 1},
    {285, "FLOOR", 2},      {288, "CEILING", 2},     {298, "ODD", 1},        {299, "PERMUT", 2},
    {318, "DEVSQ", -1},     {319, "GEOMEAN", -1},    {320, "HARMEAN", -1},   {321, "SUMSQ", -1},
    {325, "LARGE", 2},      {326, "SMALL", 2},       {330, "MODE", -1},      {336, "CONCATENATE", -1},
    {337, "POWER", 2},      {342, "RADIANS", 1},     {343, "DEGREES", 1},    {344, "SUBTOTAL", -1},
    {345, "SUMIF", -1},     {346, "COUNTIF", 2},     {347, "COUNTBLANK", 1}, {351, "DATEDIF", 3},
    {354, "ROMAN", -1},     {359, "HYPERLINK", -1},  {361, "AVERAGEA", -1},  {362, "MAXA", -1},
    {363, "MINA", -1},
};

const Function* functionOf(std::uint16_t id) {
  for (const Function& function : kFunctions)
    if (function.id == id) return &function;
  return nullptr;
}

// Operator strength, as the engine parses the text back: an operand weaker
// than its operator is put in parentheses.
enum Strength : int {
  kComparison = 1,
  kConcatenation,
  kAddition,
  kMultiplication,
  kPower,
  kPercent,
  kNegation,
  kUnion,
  kIntersection,
  kRange,
  kOperand
};

struct Piece {
  std::string text;
  int strength = kOperand;
};

class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  bool atEnd() const { return at_ >= data_.size(); }
  bool take(std::size_t count, std::uint64_t& value) {
    if (data_.size() - at_ < count) return false;
    value = 0;
    for (std::size_t i = count; i-- > 0;) value = value << 8 | static_cast<unsigned char>(data_[at_ + i]);
    at_ += count;
    return true;
  }
  bool bytes(std::size_t count, std::string_view& out) {
    if (data_.size() - at_ < count) return false;
    out = data_.substr(at_, count);
    at_ += count;
    return true;
  }

 private:
  std::string_view data_;
  std::size_t at_ = 0;
};

std::string quotedSheet(std::string_view name) {
  std::string out = "'";
  for (const char c : name) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'!";
}

std::string numberText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

const char* errorText(std::uint64_t code) {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    default: return nullptr;
  }
}

class Translator {
 public:
  explicit Translator(const FormulaContext& context) : context_(context) {}

  FormulaText run(std::string_view tokens) {
    Reader in(tokens);
    while (!in.atEnd()) {
      if (!step(in)) return FormulaText{{}, problem_.empty() ? "a damaged formula" : problem_};
    }
    if (stack_.size() != 1) return FormulaText{{}, "a damaged formula"};
    return FormulaText{std::move(stack_.front().text), {}};
  }

 private:
  bool fail(std::string why) {
    problem_ = std::move(why);
    return false;
  }

  // A cell: its row and column with the flags of relative parts; relative
  // parts of shared formulas are offsets from the context's cell.
  bool cellText(std::uint64_t row, std::uint64_t column, bool offsets, std::string& out) {
    const bool columnRelative = (column & 0x4000) != 0;
    const bool rowRelative = (column & 0x8000) != 0;
    std::int64_t c = static_cast<std::int64_t>(column & 0x3FFF);
    std::int64_t r = static_cast<std::int64_t>(row);
    if (offsets) {
      // An .xls sheet has 65,536 rows and 256 columns: its offsets wrap there.
      const std::int64_t rows = context_.biff8 ? 0x10000 : kMaxRows, columns = context_.biff8 ? 0x100 : kMaxColumns;
      if (columnRelative) {
        if (context_.biff8) {
          c &= 0xFF;  // 8-bit signed offset
          if (c & 0x80) c -= 0x100;
        } else if (c & 0x2000) {
          c -= 0x4000;  // 14-bit signed offset
        }
        c = (static_cast<std::int64_t>(context_.column) + c) & (columns - 1);
      }
      if (rowRelative) {
        const std::int64_t offset = context_.biff8 ? static_cast<std::int16_t>(row)
                                                   : static_cast<std::int64_t>(static_cast<std::int32_t>(row));
        r = (static_cast<std::int64_t>(context_.row) + offset) & (rows - 1);
      }
    }
    if (r < 0 || r >= kMaxRows || c < 0 || c >= kMaxColumns) return false;
    if (!columnRelative) out += '$';
    out += columnLetters(static_cast<std::uint32_t>(c) + 1);
    if (!rowRelative) out += '$';
    out += std::to_string(r + 1);
    return true;
  }

  bool sheetPrefix(Reader& in, std::string& out) {
    std::uint64_t index = 0;
    if (!in.take(2, index)) return false;
    if (context_.references == nullptr || index >= context_.references->size())
      return fail("a reference to another workbook");
    const SheetReference& reference = (*context_.references)[index];
    if (!reference.firstSheet || !reference.lastSheet || context_.sheetNames == nullptr ||
        *reference.firstSheet >= context_.sheetNames->size() || *reference.lastSheet >= context_.sheetNames->size())
      return fail("a reference to another workbook");
    const std::string& first = (*context_.sheetNames)[*reference.firstSheet];
    if (reference.firstSheet == reference.lastSheet) {
      out = quotedSheet(first);
    } else {
      out = quotedSheet(first + ":" + (*context_.sheetNames)[*reference.lastSheet]);
    }
    return true;
  }

  bool reference(Reader& in, bool area, bool offsets, std::string prefix) {
    std::uint64_t row = 0, lastRow = 0, column = 0, lastColumn = 0;
    const std::size_t rowBytes = context_.biff8 ? 2 : 4;
    if (!in.take(rowBytes, row)) return false;
    if (area && !in.take(rowBytes, lastRow)) return false;
    if (!in.take(2, column)) return false;
    if (area && !in.take(2, lastColumn)) return false;
    std::string text = std::move(prefix);
    if (!cellText(row, column, offsets, text)) return false;
    if (area) {
      text += ':';
      if (!cellText(lastRow, lastColumn, offsets, text)) return false;
    }
    stack_.push_back(Piece{std::move(text), kOperand});
    return true;
  }

  bool binary(const char* op, int strength) {
    if (stack_.size() < 2) return false;
    Piece right = std::move(stack_.back());
    stack_.pop_back();
    Piece& left = stack_.back();
    if (left.strength < strength) left.text = "(" + left.text + ")";
    if (right.strength <= strength && right.strength != kOperand) right.text = "(" + right.text + ")";
    left.text += op;
    left.text += right.text;
    left.strength = strength;
    return true;
  }

  bool call(const Function& function, std::size_t count) {
    if (stack_.size() < count) return false;
    std::string text = function.name;
    text += '(';
    for (std::size_t i = stack_.size() - count; i < stack_.size(); ++i) {
      if (i > stack_.size() - count) text += ',';
      // A union as one argument keeps its parentheses.
      text += stack_[i].strength == kUnion ? "(" + stack_[i].text + ")" : stack_[i].text;
    }
    text += ')';
    stack_.resize(stack_.size() - count);
    stack_.push_back(Piece{std::move(text), kOperand});
    return true;
  }

  bool step(Reader& in) {
    std::uint64_t token = 0;
    in.take(1, token);
    // Operand tokens come in three classes (reference, value, array) that
    // differ in bits 5 and 6 only.
    const std::uint64_t base = token >= 0x20 ? (token & 0x1F) | 0x20 : token;
    switch (base) {
      case 0x01: return fail("a shared formula without its first cell");
      case 0x02: return fail("a data table");
      case 0x18: return fail("a table reference");
      case 0x20: return fail("an array constant");
      case 0x39: return fail("a name of another workbook or an add-in function");
      default: break;
    }
    if (base >= 0x03 && base <= 0x15) return operatorToken(base);
    if (base >= 0x16 && base <= 0x1F) return constantToken(base, in);
    if (base >= 0x21 && base <= 0x23) return functionToken(base, in);
    if (base >= 0x24 && base <= 0x3D) return referenceToken(base, in);
    return unreadToken();
  }

  bool unreadToken() { return fail("a formula token the engine does not read"); }

  bool operatorToken(std::uint64_t base) {
    switch (base) {
      case 0x03: return binary("+", kAddition);
      case 0x04: return binary("-", kAddition);
      case 0x05: return binary("*", kMultiplication);
      case 0x06: return binary("/", kMultiplication);
      case 0x07: return binary("^", kPower);
      case 0x08: return binary("&", kConcatenation);
      case 0x09: return binary("<", kComparison);
      case 0x0A: return binary("<=", kComparison);
      case 0x0B: return binary("=", kComparison);
      case 0x0C: return binary(">=", kComparison);
      case 0x0D: return binary(">", kComparison);
      case 0x0E: return binary("<>", kComparison);
      case 0x0F: return binary(" ", kIntersection);
      case 0x10: return binary(",", kUnion);
      case 0x11: return binary(":", kRange);
      default: break;
    }
    if (stack_.empty()) return false;
    Piece& operand = stack_.back();
    switch (base) {
      case 0x12:
      case 0x13:
        if (operand.strength < kNegation) operand.text = "(" + operand.text + ")";
        operand.text.insert(0, base == 0x12 ? "+" : "-");
        operand.strength = kNegation;
        return true;
      case 0x14:
        if (operand.strength < kPercent) operand.text = "(" + operand.text + ")";
        operand.text += '%';
        operand.strength = kPercent;
        return true;
      case 0x15:
        // The parentheses of a union stay with it: a print area keeps its
        // plain list of areas.
        if (operand.strength != kUnion) {
          operand.text = "(" + operand.text + ")";
          operand.strength = kOperand;
        }
        return true;
      default: return unreadToken();
    }
  }

  bool constantToken(std::uint64_t base, Reader& in) {
    std::uint64_t value = 0;
    switch (base) {
      case 0x16: stack_.push_back(Piece{}); return true;  // an argument left out
      case 0x17: return stringConstant(in);
      case 0x19: return attribute(in);
      case 0x1C: {
        if (!in.take(1, value)) return false;
        const char* text = errorText(value);
        if (text == nullptr) return false;
        stack_.push_back(Piece{text, kOperand});
        return true;
      }
      case 0x1D:
        if (!in.take(1, value)) return false;
        stack_.push_back(Piece{value ? "TRUE" : "FALSE", kOperand});
        return true;
      case 0x1E:
        if (!in.take(2, value)) return false;
        stack_.push_back(Piece{std::to_string(value), kOperand});
        return true;
      case 0x1F: {
        std::string_view raw;
        if (!in.bytes(8, raw)) return false;
        double number = 0;
        std::memcpy(&number, raw.data(), sizeof number);
        if (!std::isfinite(number)) return false;
        stack_.push_back(Piece{numberText(number), number < 0 ? kNegation : kOperand});
        return true;
      }
      default: return unreadToken();
    }
  }

  bool stringConstant(Reader& in) {
    std::uint64_t length = 0, flags = 1;
    // .xls: a one-byte length, then whether the characters take two bytes each.
    if (context_.biff8 ? !in.take(1, length) || !in.take(1, flags) : !in.take(2, length)) return false;
    const std::size_t unitBytes = (flags & 0x01) != 0 ? 2 : 1;
    std::string_view units;
    if (!in.bytes(length * unitBytes, units)) return false;
    std::string text = "\"";
    for (std::size_t i = 0; i < length; ++i) {
      const auto low = static_cast<unsigned char>(units[unitBytes * i]);
      const auto unit =
          static_cast<char32_t>(unitBytes == 1 ? low : low | static_cast<unsigned char>(units[2 * i + 1]) << 8);
      if (unit == U'"') text += '"';
      appendUtf8(text, unit >= 0xD800 && unit <= 0xDFFF ? U'\uFFFD' : unit);
    }
    stack_.push_back(Piece{text + "\"", kOperand});
    return true;
  }

  // Attributes: spaces, jumps of IF and CHOOSE, a one-argument SUM.
  bool attribute(Reader& in) {
    std::uint64_t kind = 0, value = 0;
    if (!in.take(1, kind) || !in.take(2, value)) return false;
    if (kind & 0x04) {  // CHOOSE's jump table
      std::string_view skipped;
      if (!in.bytes((value + 1) * 2, skipped)) return false;
    }
    if (kind & 0x10) return call(*functionOf(4), 1);
    return true;
  }

  // Function calls, and defined names.
  bool functionToken(std::uint64_t base, Reader& in) {
    std::uint64_t value = 0;
    if (base == 0x23) {  // a defined name, numbered from 1 in workbook order
      std::string_view reserved;
      if (context_.biff8 ? !in.take(2, value) || !in.bytes(2, reserved) : !in.take(4, value)) return false;
      if (context_.names == nullptr || value == 0 || value > context_.names->size())
        return fail("a name that does not exist");
      stack_.push_back(Piece{(*context_.names)[value - 1], kOperand});
      return true;
    }
    std::uint64_t count = 0;
    if (base == 0x22 && !in.take(1, count)) return false;
    if (!in.take(2, value)) return false;
    if (value & 0x8000) return fail("a command-equivalent function");
    const Function* function = functionOf(static_cast<std::uint16_t>(value));
    if (function == nullptr) return fail("function number " + std::to_string(value) + " is not supported");
    if (base == 0x21) {
      if (function->arguments < 0) return fail(std::string(function->name) + " with a fixed argument count");
      count = static_cast<unsigned char>(function->arguments);
    }
    return call(*function, static_cast<std::size_t>(count));
  }

  bool referenceToken(std::uint64_t base, Reader& in) {
    std::string_view skipped;
    const bool offsets = context_.relativeOffsets;
    // The sizes of the references to deleted cells, .xlsb then .xls.
    const auto deleted = [&](std::size_t biff12, std::size_t biff8) {
      if (!in.bytes(context_.biff8 ? biff8 : biff12, skipped)) return false;
      stack_.push_back(Piece{"#REF!", kOperand});
      return true;
    };
    switch (base) {
      case 0x24: return reference(in, false, offsets, "");
      case 0x25: return reference(in, true, offsets, "");
      case 0x26:  // an area expression: reserved bytes and length; the expression follows
      case 0x27:
      case 0x28: return in.bytes(6, skipped);
      case 0x29: return in.bytes(2, skipped);
      case 0x2A: return deleted(6, 4);
      case 0x2B: return deleted(12, 8);
      case 0x2C: return reference(in, false, true, "");
      case 0x2D: return reference(in, true, true, "");
      case 0x3A:
      case 0x3B: {
        std::string prefix;
        if (!sheetPrefix(in, prefix)) return false;
        return reference(in, base == 0x3B, offsets, std::move(prefix));
      }
      case 0x3C: return deleted(8, 6);
      case 0x3D: return deleted(14, 10);
      default: return unreadToken();
    }
  }

  const FormulaContext& context_;
  std::vector<Piece> stack_;
  std::string problem_;
};

}  // namespace

FormulaText formulaText(std::string_view tokens, const FormulaContext& context) {
  return Translator(context).run(tokens);
}

}  // namespace velmora::xlsb
