#include "convert/table_plan.h"

#include <algorithm>

namespace velmora {

bool topNumberRowOn(const ConversionSettings& s) {
  return s.B_Table_AutoColNo && (s.I_Table_AutoColNo == kNumberRowTop || s.I_Table_AutoColNo == kNumberRowBoth);
}

bool topNumberRowInserted(const ConversionSettings& s) {
  return topNumberRowOn(s) && s.I_Table_AutoColNoKind != kNumbersOverwrite;
}

bool topNumberRowOverwrites(const ConversionSettings& s) {
  return topNumberRowOn(s) && s.I_Table_AutoColNoKind == kNumbersOverwrite;
}

bool bottomNumberRowOn(const ConversionSettings& s) {
  return s.B_Table_AutoColNo && (s.I_Table_AutoColNo == kNumberRowBottom || s.I_Table_AutoColNo == kNumberRowBoth);
}

TablePlan planTables(const ConversionSettings& s, std::int32_t rangeRows, std::int32_t repeatRowCount) {
  TablePlan plan;
  const std::int64_t maxRows = s.I_Table_RowMaxSelect;
  plan.split = s.B_Table_RowMaxSelect && maxRows != 0 && rangeRows > maxRows;
  if (!plan.split) {
    plan.tables.push_back({1, rangeRows});
    return plan;
  }
  plan.repeatHeadings = repeatRowCount != 0 && repeatRowCount < maxRows;
  plan.repeatRowCount = plan.repeatHeadings ? repeatRowCount : 0;

  const std::int64_t reserved = (topNumberRowInserted(s) ? 1 : 0) + (bottomNumberRowOn(s) ? 1 : 0);
  const std::int64_t firstRows = std::max<std::int64_t>(1, maxRows - reserved);
  const std::int64_t laterRows = std::max<std::int64_t>(1, maxRows - reserved - plan.repeatRowCount);

  std::int64_t end = firstRows;
  plan.tables.push_back({1, static_cast<std::int32_t>(end)});
  while (end < rangeRows) {
    const std::int64_t start = end + 1;
    end += laterRows;
    // The last table is shortened to the range unless every table is padded
    // to the full number of rows.
    if (!s.B_Table_RowMaxLastCell && end >= rangeRows) end = rangeRows;
    plan.tables.push_back({static_cast<std::int32_t>(start), static_cast<std::int32_t>(end)});
  }
  return plan;
}

}  // namespace velmora
