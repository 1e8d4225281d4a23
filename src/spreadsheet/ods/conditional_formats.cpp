/*
 * Collects the conditional formats of one table at a time and hands them to its SheetData in
 * finishTable. They come by two routes: start and end follow the calcext element list as a small
 * state machine, while addStyledCells gathers the cells whose styles carry conditions, which
 * addStyleMaps turns into rules at the end. If the table had the list, the style conditions are
 * dropped. Both routes draw on the same priority counter and the same budget of rule ranges, and
 * finishTable resets them with the rest of the table's state.
 */
#include "spreadsheet/ods/conditional_formats.h"

#include <charconv>
#include <cmath>

#include "spreadsheet/ods/condition_text.h"
#include "spreadsheet/xlsx/xml_stream.h"

namespace velmora {
namespace {

// What a table may claim; formats, ranges and rules beyond are left out.
constexpr std::size_t kMaxFormats = 4096;
constexpr std::size_t kMaxRanges = 1024;
// Per format. One format at both limits, 64 rules over 1024 ranges, uses up the table's whole
// budget of 65536 rule ranges.
constexpr std::size_t kMaxRules = 64;
constexpr std::size_t kMaxScaleStops = 16;
constexpr std::size_t kMaxStyledRanges = 4096;
// Each cell of a page is tested against every range of every rule: the
// rules of a table may hold this many ranges in all.
constexpr std::size_t kMaxRuleRanges = std::size_t{1} << 16;

// An address that cannot be read leaves the rule's base cell as it was; of a range, the top left
// cell counts.
void setBase(ConditionalRule& rule, std::string_view address) {
  if (const auto base = parseOdsCellRange(address)) {
    rule.baseRow = base->firstRow;
    rule.baseColumn = base->firstColumn;
  }
}

ColorScaleStop::Kind stopKind(std::string_view type) {
  if (type == "minimum" || type == "auto-minimum") return ColorScaleStop::Kind::Min;
  if (type == "maximum" || type == "auto-maximum") return ColorScaleStop::Kind::Max;
  if (type == "number") return ColorScaleStop::Kind::Number;
  if (type == "percent") return ColorScaleStop::Kind::Percent;
  if (type == "percentile") return ColorScaleStop::Kind::Percentile;
  return ColorScaleStop::Kind::Formula;
}

}  // namespace

bool OdsConditionalFormats::start(std::string_view name, const char** attributes) {
  if (!name.starts_with("calcext:")) return false;
  if (name == "calcext:conditional-formats") {
    inList_ = listed_ = true;
    return true;
  }
  if (!inList_) return false;
  if (name == "calcext:conditional-format" && !inFormat_) {
    startFormat(attributes);
    return true;
  }
  // A format turned down by startFormat leaves inFormat_ false. Its children are still claimed as
  // part of the list but dropped here, as formats_.back() would be the format before it, or
  // nothing.
  if (!inFormat_) return true;
  if (inScale_) {
    if (name == "calcext:color-scale-entry") addScaleEntry(attributes);
    return true;
  }
  // A colour scale refused here never sets inScale_, so its entries are passed over as well.
  if (formats_.back().rules.size() >= kMaxRules || !afford(formats_.back().ranges.size())) return true;
  if (name == "calcext:condition") {
    addCondition(attributes);
  } else if (name == "calcext:color-scale") {
    ConditionalRule& rule = formats_.back().rules.emplace_back();
    rule.type = ConditionalRule::Type::ColorScale;
    rule.priority = priority_++;
    ruleRanges_ += formats_.back().ranges.size();
    inScale_ = true;
  }
  return true;
}

void OdsConditionalFormats::end(std::string_view name) {
  if (!inList_) return;
  if (name == "calcext:conditional-formats") {
    inList_ = false;
  } else if (name == "calcext:color-scale" && inScale_) {
    inScale_ = false;
    std::vector<ConditionalRule>& rules = formats_.back().rules;
    // A scale needs two stops to run between. No rule is added while inScale_ is set, so the last
    // rule is the scale itself.
    if (rules.back().stops.size() < 2) rules.pop_back();
  } else if (name == "calcext:conditional-format" && inFormat_) {
    inFormat_ = false;
    if (formats_.back().rules.empty()) formats_.pop_back();
  }
}

void OdsConditionalFormats::startFormat(const char** attributes) {
  // Set again only once the format is stored: inFormat_ being true is what guarantees that
  // formats_.back() is the format being read.
  inFormat_ = false;
  if (formats_.size() >= kMaxFormats) return;
  std::vector<CellRect> ranges =
      parseOdsRangeList(qualifiedAttribute(attributes, "calcext:target-range-address"), kMaxRanges);
  if (ranges.empty()) return;
  formats_.emplace_back().ranges = std::move(ranges);
  inFormat_ = true;
}

bool OdsConditionalFormats::afford(std::size_t ranges) const { return ruleRanges_ + ranges <= kMaxRuleRanges; }

void OdsConditionalFormats::addCondition(const char** attributes) {
  std::optional<ConditionalRule> rule = parseOdsCondition(qualifiedAttribute(attributes, "calcext:value"));
  if (!rule) return;
  // Charged after parsing, so that a condition that cannot be translated takes nothing from the
  // budget.
  ruleRanges_ += formats_.back().ranges.size();
  rule->format = styles_.differentialFormat(qualifiedAttribute(attributes, "calcext:apply-style-name"));
  setBase(*rule, qualifiedAttribute(attributes, "calcext:base-cell-address"));
  rule->priority = priority_++;
  // The first condition of a table's formats that holds gives the cell its style.
  rule->stopIfTrue = true;
  formats_.back().rules.push_back(std::move(*rule));
}

void OdsConditionalFormats::addScaleEntry(const char** attributes) {
  ConditionalRule& rule = formats_.back().rules.back();
  if (rule.stops.size() >= kMaxScaleStops) return;
  ColorScaleStop stop;
  stop.kind = stopKind(qualifiedAttribute(attributes, "calcext:type"));
  const std::string_view value = qualifiedAttribute(attributes, "calcext:value");
  double number = 0;
  const auto parsed = std::from_chars(value.data(), value.data() + value.size(), number);
  // The number must fill the whole value: "50" counts, "50%" does not. Minimum and maximum stops
  // need no number and keep their kind, while a percent stop holding "[.B1]" becomes a Formula
  // stop.
  if (parsed.ec == std::errc() && parsed.ptr == value.data() + value.size() && std::isfinite(number))
    stop.value = number;
  else if (stop.kind != ColorScaleStop::Kind::Min && stop.kind != ColorScaleStop::Kind::Max)
    stop.kind = ColorScaleStop::Kind::Formula;
  const auto color = parseHexColor(qualifiedAttribute(attributes, "calcext:color"));
  if (!color) return;
  stop.color.kind = StyleColor::Kind::Rgb;
  stop.color.rgb = *color;
  rule.stops.push_back(stop);
}

void OdsConditionalFormats::addStyledCells(std::uint32_t set, const CellRect& cells) {
  // The index of the slot about to be appended; it is stored only if the set is new, and the
  // push_back below then fills that slot.
  auto [found, added] = styledIndex_.try_emplace(set, styled_.size());
  if (added) styled_.push_back(StyledCells{set, {}, {}});
  StyledCells& styled = styled_[found->second];
  const std::pair<std::uint32_t, std::uint32_t> columns{cells.firstColumn, cells.lastColumn};
  if (const auto growing = styled.growing.find(columns); growing != styled.growing.end()) {
    CellRect& range = styled.ranges[growing->second];
    // Joins runs of the same columns that touch. Columns 2 to 4 in row 1, then row 2, then row 5
    // give two ranges, rows 1 to 2 and row 5. This relies on the rows arriving from top to bottom.
    if (range.lastRow + 1 == cells.firstRow) {
      range.lastRow = cells.lastRow;
      return;
    }
  }
  // Past the limit no new range starts, but those already growing can still be extended above.
  if (styled.ranges.size() >= kMaxStyledRanges) return;
  // Later rows with these columns now extend the new range; an older one with the same columns is
  // closed.
  styled.growing[columns] = styled.ranges.size();
  styled.ranges.push_back(cells);
}

void OdsConditionalFormats::addStyleMaps(SheetData& sheet) {
  for (StyledCells& styled : styled_) {
    ConditionalFormat format;
    for (const OdsStyleMap& map : styles_.conditions(styled.set)) {
      // Each rule of a set costs the same number of ranges, so once one does not fit, the set's
      // later ones would not either.
      if (!afford(styled.ranges.size())) break;
      std::optional<ConditionalRule> rule = parseOdsCondition(map.condition);
      if (!rule) continue;
      ruleRanges_ += styled.ranges.size();
      rule->format = styles_.differentialFormat(map.applyStyle);
      setBase(*rule, map.baseCell);
      rule->priority = priority_++;
      rule->stopIfTrue = true;
      format.rules.push_back(std::move(*rule));
    }
    if (format.rules.empty()) continue;
    // Moved only after the loop, which needs the number of ranges for each rule.
    format.ranges = std::move(styled.ranges);
    sheet.conditionalFormats.push_back(std::move(format));
  }
}

void OdsConditionalFormats::finishTable(SheetData& sheet) {
  // A producer that writes the list also writes its simpler conditions as
  // style conditions, for older readers: the list holds them all.
  if (listed_) {
    // A cell takes the colour of the first scale that covers it, over the
    // fill of the first condition that holds: scales go first.
    std::int32_t next = 0;
    // Two passes renumber the rules from 0 and keep the order within each group: a condition, a
    // scale and a condition with priorities 0, 1, 2 become 1, 0, 2.
    for (const bool scales : {true, false})
      for (ConditionalFormat& format : formats_)
        for (ConditionalRule& rule : format.rules)
          if ((rule.type == ConditionalRule::Type::ColorScale) == scales) rule.priority = next++;
    sheet.conditionalFormats = std::move(formats_);
  } else
    addStyleMaps(sheet);
  // Everything below belongs to one table; a flag, count or set left over would carry into the
  // next one.
  formats_.clear();
  listed_ = inList_ = inFormat_ = inScale_ = false;
  priority_ = 0;
  ruleRanges_ = 0;
  styled_.clear();
  styledIndex_.clear();
}

}  // namespace velmora
