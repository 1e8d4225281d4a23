#include "spreadsheet/formula/functions.h"

#include <string>
#include <unordered_map>

namespace velmora::formula {

const FunctionInfo* findFunction(std::string_view name) {
  static const auto* const kByName = [] {
    auto* map = new std::unordered_map<std::string_view, const FunctionInfo*>;
    for (const FunctionTable table : {mathFunctions(), aggregateFunctions(), logicalFunctions(), lookupFunctions(),
                                      textFunctions(), dateFunctions(), infoFunctions()})
      for (const FunctionInfo* info = table.begin; info != table.end; ++info) map->emplace(info->name, info);
    return map;
  }();
  const auto found = kByName->find(name);
  return found == kByName->end() ? nullptr : found->second;
}

}  // namespace velmora::formula
