#include "spreadsheet/model/conditional_looks.h"

#include <algorithm>
#include <cmath>

#include "spreadsheet/formula/evaluator.h"
#include "spreadsheet/model/color_resolve.h"
#include "spreadsheet/model/formula_engine.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/worksheet.h"

namespace velmora {

namespace {

bool holds(const ConditionalFormat& format, std::uint32_t row, std::uint32_t column) {
  return std::any_of(format.ranges.begin(), format.ranges.end(),
                     [&](const CellRect& rect) { return rect.contains(row, column); });
}

bool truthy(const formula::Value& value, bool date1904) {
  if (value.kind == formula::Value::Kind::Boolean) return value.boolean;
  if (value.kind == formula::Value::Kind::Number) return value.number != 0;
  const formula::NumberResult number = formula::toNumber(value, date1904);
  return !number.error && number.number != 0;
}

// The value at fraction `at` (0..1) of the sorted numbers, as PERCENTILE does.
double percentile(const std::vector<double>& sorted, double at) {
  if (sorted.empty()) return 0;
  const double place = std::clamp(at, 0.0, 1.0) * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(place));
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (place - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

std::int32_t mix(std::int32_t from, std::int32_t to, double at) {
  std::int32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
    out |= static_cast<std::int32_t>(std::lround(a + (b - a) * at)) << shift;
  }
  return out;
}

}  // namespace

ConditionalLooks::ConditionalLooks(Worksheet& sheet) : sheet_(sheet) {
  for (const ConditionalFormat& format : sheet.data().conditionalFormats) {
    if (format.ranges.empty()) continue;
    for (const ConditionalRule& rule : format.rules) {
      if (rule.type == ConditionalRule::Type::Other) continue;
      if (rule.type == ConditionalRule::Type::ColorScale && rule.stops.size() < 2) continue;
      Rule entry{&format, &rule, {}, std::nullopt};
      for (const std::string& text : rule.formulas) entry.formulas.push_back(formula::parseFormula(text).node);
      rules_.push_back(std::move(entry));
    }
  }
  std::stable_sort(rules_.begin(), rules_.end(),
                   [](const Rule& a, const Rule& b) { return a.rule->priority < b.rule->priority; });
}

ConditionalLooks::~ConditionalLooks() = default;

ConditionalLook ConditionalLooks::at(std::uint32_t row, std::uint32_t column) {
  ConditionalLook look;
  const Styles& styles = sheet_.workbook().info().styles;
  for (Rule& rule : rules_) {
    if (!holds(*rule.format, row, column)) continue;
    if (rule.rule->type == ConditionalRule::Type::ColorScale) {
      if (!look.fill) look.fill = scaleColor(rule, row, column);
      continue;
    }
    if (!matches(rule, row, column)) continue;
    const DifferentialFormat* given = rule.rule->look ? &*rule.rule->look : nullptr;
    if (given == nullptr && rule.rule->format && *rule.rule->format < styles.differentialFormats.size())
      given = &styles.differentialFormats[*rule.rule->format];
    if (given != nullptr) {
      const DifferentialFormat& format = *given;
      if (!look.fill && format.fill) look.fill = resolveColor(*format.fill, styles);
      if (!look.fontColor && format.fontColor) look.fontColor = resolveColor(*format.fontColor, styles);
      if (!look.bold) look.bold = format.bold;
      if (!look.italic) look.italic = format.italic;
    }
    if (rule.rule->stopIfTrue) break;
  }
  return look;
}

bool ConditionalLooks::matches(Rule& rule, std::uint32_t row, std::uint32_t column) {
  FormulaEngine& engine = sheet_.workbook().formulaEngine();
  const auto sheetIndex = static_cast<std::uint32_t>(sheet_.index());
  const CellRect& anchor = rule.format->ranges.front();
  formula::Position position;
  position.sheet = sheetIndex;
  position.row = row;
  position.column = column;
  const bool based = rule.rule->baseRow != 0 && rule.rule->baseColumn != 0;
  position.rowOffset = static_cast<std::int64_t>(row) - (based ? rule.rule->baseRow : anchor.firstRow);
  position.columnOffset = static_cast<std::int64_t>(column) - (based ? rule.rule->baseColumn : anchor.firstColumn);
  std::vector<formula::Value> operands;
  try {
    for (const auto& node : rule.formulas) {
      if (!node) return false;
      operands.push_back(formula::evaluateCell(*node, engine, position));
    }
  } catch (const formula::Unsupported&) {
    return false;
  }
  if (rule.rule->type == ConditionalRule::Type::Expression)
    return !operands.empty() && truthy(operands.front(), engine.date1904());

  const formula::Value value = engine.cell(sheetIndex, row, column);
  const std::string& op = rule.rule->comparison;
  if (operands.empty()) return false;
  const int first = formula::compareScalars(value, operands[0]);
  if (op == "between" || op == "notBetween") {
    if (operands.size() < 2) return false;
    const bool inOrder = formula::compareScalars(operands[0], operands[1]) <= 0;
    const formula::Value& low = inOrder ? operands[0] : operands[1];
    const formula::Value& high = inOrder ? operands[1] : operands[0];
    const bool inside = formula::compareScalars(value, low) >= 0 && formula::compareScalars(value, high) <= 0;
    return op == "between" ? inside : !inside;
  }
  if (op == "equal") return first == 0;
  if (op == "notEqual") return first != 0;
  if (op == "greaterThan") return first > 0;
  if (op == "greaterThanOrEqual") return first >= 0;
  if (op == "lessThan") return first < 0;
  if (op == "lessThanOrEqual") return first <= 0;
  return false;
}

std::optional<std::int32_t> ConditionalLooks::scaleColor(Rule& rule, std::uint32_t row, std::uint32_t column) {
  FormulaEngine& engine = sheet_.workbook().formulaEngine();
  const auto sheetIndex = static_cast<std::uint32_t>(sheet_.index());
  const formula::Value value = engine.cell(sheetIndex, row, column);
  if (value.kind != formula::Value::Kind::Number) return std::nullopt;
  const std::vector<ColorScaleStop>& stops = rule.rule->stops;
  if (!rule.scale) {
    // The numbers of every range, once per rule.
    std::vector<double> numbers;
    for (const CellRect& rect : rule.format->ranges)
      engine.forEachCell(sheetIndex, rect, [&](std::uint32_t, std::uint32_t, const formula::Value& v) {
        if (v.kind == formula::Value::Kind::Number) numbers.push_back(v.number);
      });
    std::sort(numbers.begin(), numbers.end());
    std::vector<double> at;
    const double low = numbers.empty() ? 0 : numbers.front(), high = numbers.empty() ? 0 : numbers.back();
    for (const ColorScaleStop& stop : stops) {
      switch (stop.kind) {
        case ColorScaleStop::Kind::Min: at.push_back(low); break;
        case ColorScaleStop::Kind::Max: at.push_back(high); break;
        case ColorScaleStop::Kind::Number: at.push_back(stop.value); break;
        case ColorScaleStop::Kind::Percent: at.push_back(low + (high - low) * stop.value / 100); break;
        case ColorScaleStop::Kind::Percentile: at.push_back(percentile(numbers, stop.value / 100)); break;
        case ColorScaleStop::Kind::Formula: at.push_back((low + high) / 2); break;
      }
    }
    rule.scale = std::move(at);
  }
  const std::vector<double>& at = *rule.scale;
  const Styles& styles = sheet_.workbook().info().styles;
  const auto color = [&](std::size_t i) { return resolveColor(stops[i].color, styles).value_or(0xFFFFFF); };
  const double v = value.number;
  if (v <= at.front()) return color(0);
  if (v >= at.back()) return color(at.size() - 1);
  for (std::size_t i = 0; i + 1 < at.size(); ++i) {
    if (v > at[i + 1]) continue;
    const double span = at[i + 1] - at[i];
    return mix(color(i), color(i + 1), span > 0 ? (v - at[i]) / span : 0);
  }
  return color(at.size() - 1);
}

}  // namespace velmora
