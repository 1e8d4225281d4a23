// Tests of a value's type and the error functions.

#include "spreadsheet/formula/function_support.h"

namespace velmora::formula {
namespace {

template <bool (*Test)(const Value&)>
Value isFunction(CallArgs& args) {
  return Value::ofBoolean(Test(args.scalar(0)));
}

bool blank(const Value& v) { return v.isBlank(); }
bool number(const Value& v) { return v.isNumber(); }
bool text(const Value& v) { return v.isText(); }
bool logical(const Value& v) { return v.kind == Value::Kind::Boolean; }
bool nonText(const Value& v) { return !v.isText(); }
bool anyError(const Value& v) { return v.isError(); }
bool notAvailable(const Value& v) { return v.isError() && v.error == CellError::NA; }
bool errorButNa(const Value& v) { return v.isError() && v.error != CellError::NA; }

Value na(CallArgs&) { return errorValue(CellError::NA); }

Value errorType(CallArgs& args) {
  const Value value = args.scalar(0);
  if (!value.isError()) return errorValue(CellError::NA);
  switch (value.error) {
    case CellError::Null: return Value::of(1);
    case CellError::Div0: return Value::of(2);
    case CellError::Value: return Value::of(3);
    case CellError::Ref: return Value::of(4);
    case CellError::Name: return Value::of(5);
    case CellError::Num: return Value::of(6);
    case CellError::NA: return Value::of(7);
    case CellError::GettingData: return Value::of(8);
  }
  return errorValue(CellError::NA);
}

// The value itself where a newer file marks an implicit intersection.
Value single(CallArgs& args) { return args.scalar(0); }

constexpr FunctionInfo kFunctions[] = {
    {"ISBLANK", isFunction<blank>, 1, 1, true},
    {"ISNUMBER", isFunction<number>, 1, 1, true},
    {"ISTEXT", isFunction<text>, 1, 1, true},
    {"ISLOGICAL", isFunction<logical>, 1, 1, true},
    {"ISNONTEXT", isFunction<nonText>, 1, 1, true},
    {"ISERROR", isFunction<anyError>, 1, 1, true},
    {"ISERR", isFunction<errorButNa>, 1, 1, true},
    {"ISNA", isFunction<notAvailable>, 1, 1, true},
    {"NA", na, 0, 0},
    {"ERROR.TYPE", errorType, 1, 1, true},
    {"SINGLE", single, 1, 1},
};

}  // namespace

FunctionTable infoFunctions() { return {std::begin(kFunctions), std::end(kFunctions)}; }

}  // namespace velmora::formula
