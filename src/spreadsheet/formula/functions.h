#pragma once
// The built-in functions the evaluator knows, by name.

#include <cstdint>
#include <string_view>

namespace velmora::formula {

class CallArgs;
struct Value;

using FunctionBody = Value (*)(CallArgs& args);

struct FunctionInfo {
  std::string_view name;
  FunctionBody body = nullptr;
  std::uint8_t minArgs = 0;
  std::uint8_t maxArgs = 255;
  // Applied to each item when an argument is an array or a range in an
  // array formula (ROUND(A1:A3, 0) gives three values).
  bool elementWise = false;
  // Takes references across sheets (SUM(Jan:Mar!B2)); other functions
  // see #VALUE! for them.
  bool sheetSpans = false;
};

// The function of that upper-case name (without "_xlfn."), or nullptr.
const FunctionInfo* findFunction(std::string_view name);

// The tables of each group of functions.
struct FunctionTable {
  const FunctionInfo* begin;
  const FunctionInfo* end;
};
FunctionTable mathFunctions();
FunctionTable aggregateFunctions();
FunctionTable logicalFunctions();
FunctionTable lookupFunctions();
FunctionTable textFunctions();
FunctionTable dateFunctions();
FunctionTable infoFunctions();

}  // namespace velmora::formula
