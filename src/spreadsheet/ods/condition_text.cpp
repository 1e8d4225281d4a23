/*
 * Reads the condition texts and cell addresses of conditional formats into ConditionalRule and
 * CellRect values. parseOdsCondition strips a formula syntax prefix, tries the known call forms in
 * turn and falls back to a bare comparison; the operands all pass through translated, and one that
 * fails drops the whole condition, so a returned rule is complete. Addresses are split with
 * findUnquoted, which steps over separators inside quoted sheet names. The functions keep no state
 * between calls, and text they cannot read gives an empty optional or is left out of the list.
 */
#include "spreadsheet/ods/condition_text.h"

#include <string>
#include <utility>

#include "spreadsheet/formula/open_formula.h"
#include "spreadsheet/xlsx/sheet.h"

namespace velmora {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Where `wanted` first (or last) stands outside quoted sheet names.
std::size_t findUnquoted(std::string_view text, char wanted, bool last) {
  // Stays npos when nothing matches. With `last` the scan runs to the end and keeps overwriting
  // this: in "'a.b'.C2" the dot at 2 is quoted, so the result is 5.
  std::size_t found = std::string_view::npos;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') {
      quoted = !quoted;  // a doubled quote inside a name turns it off and on again
    } else if (text[i] == wanted && !quoted) {
      found = i;
      if (!last) break;
    }
  }
  return found;
}

// The separator between the two values of "between(a,b)": the first comma
// (or semicolon) outside strings, references and parentheses.
std::size_t valueSeparator(std::string_view text) {
  // Kept only as a fallback, since a comma further on still wins: "1;5" splits at 1, but "1;2,5"
  // splits at 3.
  std::size_t semicolon = std::string_view::npos;
  int depth = 0;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;  // a doubled quote closes and reopens
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[' || c == '{') {
      // Commas and semicolons inside a call, a reference or an inline array belong to one value:
      // "SUM(1,2),9" splits at 8, not at 5.
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      --depth;
    } else if (depth == 0 && c == ',') {
      return i;
    } else if (depth == 0 && c == ';' && semicolon == std::string_view::npos) {
      semicolon = i;
    }
  }
  return semicolon;
}

// Puts the syntax and an equals sign in front, so that the expression reads as a stored formula:
// "of" with "[.B1]" becomes "of:=[.B1]". A blank expression, a reported problem or an empty result
// gives nothing.
std::optional<std::string> translated(std::string_view syntax, std::string_view expression) {
  expression = trimmed(expression);
  if (expression.empty()) return std::nullopt;
  const formula::TranslatedFormula result =
      formula::translateOpenFormula(std::string(syntax) + ":=" + std::string(expression));
  if (!result.problem.empty() || result.text.empty()) return std::nullopt;
  return result.text;
}

// The inside of "name(...)" when the text is that call.
std::optional<std::string_view> argumentsOf(std::string_view text, std::string_view name) {
  // `name` includes its opening parenthesis, so "between(1,5)" with "between(" leaves "1,5". The
  // size check keeps the length below from wrapping around.
  if (!text.starts_with(name) || !text.ends_with(')') || text.size() < name.size() + 1) return std::nullopt;
  return text.substr(name.size(), text.size() - name.size() - 1);
}

std::optional<ConditionalRule> comparison(std::string_view text, std::string_view syntax) {
  // The two-character operators must stand before the one-character ones, as the first match is
  // taken: "<=5" tested against "<" first would leave "=5" as the value.
  static constexpr std::pair<std::string_view, std::string_view> kOperators[] = {
      {"<=", "lessThanOrEqual"}, {">=", "greaterThanOrEqual"}, {"!=", "notEqual"}, {"<>", "notEqual"},
      {"<", "lessThan"},         {">", "greaterThan"},         {"=", "equal"}};
  for (const auto& [written, name] : kOperators) {
    if (!text.starts_with(written)) continue;
    auto value = translated(syntax, text.substr(written.size()));
    if (!value) return std::nullopt;
    ConditionalRule rule;
    rule.type = ConditionalRule::Type::CellIs;
    rule.comparison = name;
    rule.formulas.push_back(std::move(*value));
    return rule;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ConditionalRule> parseOdsCondition(std::string_view condition) {
  std::string_view text = trimmed(condition);
  std::string_view syntax = "of";
  // Some producers name the formula syntax before the whole condition.
  for (const std::string_view prefix : {"of:", "oooc:", "msoxl:"})
    if (text.starts_with(prefix)) {
      // The prefix without its colon, because translated adds one itself.
      syntax = prefix.substr(0, prefix.size() - 1);
      text = trimmed(text.substr(prefix.size()));
      break;
    }
  // 14 is the length of "cell-content()". What follows is trimmed, so "cell-content() < 5" works
  // as well.
  if (text.starts_with("cell-content()")) return comparison(trimmed(text.substr(14)), syntax);

  // The order is free here, as none of these names is the beginning of another.
  static constexpr std::pair<std::string_view, std::string_view> kBetween[] = {
      {"cell-content-is-between(", "between"},
      {"cell-content-is-not-between(", "notBetween"},
      {"between(", "between"},
      {"not-between(", "notBetween"}};
  for (const auto& [name, kind] : kBetween) {
    const auto arguments = argumentsOf(text, name);
    if (!arguments) continue;
    const std::size_t separator = valueSeparator(*arguments);
    // Both bounds are needed, so "between(5)" is no condition at all rather than a one-sided one.
    if (separator == std::string_view::npos) return std::nullopt;
    auto low = translated(syntax, arguments->substr(0, separator));
    auto high = translated(syntax, arguments->substr(separator + 1));
    if (!low || !high) return std::nullopt;
    ConditionalRule rule;
    rule.type = ConditionalRule::Type::CellIs;
    rule.comparison = kind;
    rule.formulas = {std::move(*low), std::move(*high)};
    return rule;
  }
  for (const std::string_view name : {"is-true-formula(", "formula-is("}) {
    const auto arguments = argumentsOf(text, name);
    if (!arguments) continue;
    auto expression = translated(syntax, *arguments);
    if (!expression) return std::nullopt;
    ConditionalRule rule;
    rule.type = ConditionalRule::Type::Expression;
    rule.formulas.push_back(std::move(*expression));
    return rule;
  }
  // Whatever is left must start with an operator, as ">[.B1]" does; unknown condition names match
  // none and give nothing.
  return comparison(text, syntax);
}

std::optional<CellRect> parseOdsCellRange(std::string_view range) {
  const auto cell = [](std::string_view end, std::uint32_t& row, std::uint32_t& column) {
    // The last dot ends the sheet part, and an address without a dot is taken whole. Together with
    // the loop below, "$'Data'.$B$2" becomes "B2".
    const std::size_t dot = findUnquoted(end, '.', true);
    if (dot != std::string_view::npos) end.remove_prefix(dot + 1);
    std::string plain;
    for (const char c : end)
      if (c != '$') plain.push_back(c);
    return parseCellReference(plain, row, column);
  };
  // Without a colon this is npos, and the substr below then takes the whole text as a single cell.
  const std::size_t colon = findUnquoted(range, ':', false);
  CellRect rect;
  if (!cell(range.substr(0, colon), rect.firstRow, rect.firstColumn)) return std::nullopt;
  if (colon == std::string_view::npos) {
    rect.lastRow = rect.firstRow;
    rect.lastColumn = rect.firstColumn;
    return rect;
  }
  if (!cell(range.substr(colon + 1), rect.lastRow, rect.lastColumn)) return std::nullopt;
  // Rows and columns are put in order separately, since the text may name any two opposite
  // corners: "B1:A3" becomes A1 to B3.
  if (rect.lastRow < rect.firstRow) std::swap(rect.lastRow, rect.firstRow);
  if (rect.lastColumn < rect.firstColumn) std::swap(rect.lastColumn, rect.firstColumn);
  return rect;
}

std::vector<CellRect> parseOdsRangeList(std::string_view list, std::size_t limit) {
  std::vector<CellRect> ranges;
  while (!list.empty() && ranges.size() < limit) {
    const std::size_t blank = findUnquoted(list, ' ', false);
    // The limit counts the ranges kept, not the entries read, so unreadable entries do not use it
    // up.
    if (const auto rect = parseOdsCellRange(list.substr(0, blank))) ranges.push_back(*rect);
    // Skips the blank too, which makes the list shorter on each pass and ends the loop.
    list.remove_prefix(blank == std::string_view::npos ? list.size() : blank + 1);
  }
  return ranges;
}

}  // namespace velmora
