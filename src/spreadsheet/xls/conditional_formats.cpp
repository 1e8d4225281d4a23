#include "spreadsheet/xls/conditional_formats.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "spreadsheet/xls/records.h"
#include "spreadsheet/xls/workbook.h"
#include "spreadsheet/xlsb/formula_tokens.h"

namespace velmora::xls {
namespace {

constexpr std::uint16_t kHeader = 0x01B0, kRule = 0x01B1, kHeader12 = 0x0879, kRule12 = 0x087A, kExtension = 0x087B;
constexpr std::size_t kFutureHeader = 12;  // record type, flags and a range, before the fields

// Record ranges are 0-based first and last rows, then columns.
CellRect readRect(Fields& in) {
  const std::uint16_t firstRow = in.u16(), lastRow = in.u16(), firstColumn = in.u16(), lastColumn = in.u16();
  if (firstColumn >= kMaxColumns || lastColumn >= kMaxColumns) malformed("a conditional format's range");
  return CellRect{std::min(firstRow, lastRow) + 1u, std::min(firstColumn, lastColumn) + 1u,
                  std::max(firstRow, lastRow) + 1u, std::max(firstColumn, lastColumn) + 1u};
}

std::string comparisonOf(std::uint8_t code) {
  switch (code) {
    case 1: return "between";
    case 2: return "notBetween";
    case 3: return "equal";
    case 4: return "notEqual";
    case 5: return "greaterThan";
    case 6: return "lessThan";
    case 7: return "greaterThanOrEqual";
    case 8: return "lessThanOrEqual";
    default: return {};
  }
}

// Red, green, blue and alpha bytes, as colours of the later records are stored.
StyleColor rgbColor(std::uint32_t value) {
  StyleColor color;
  color.kind = StyleColor::Kind::Rgb;
  color.rgb = (value & 0xFF) << 16 | (value & 0xFF00) | (value >> 16 & 0xFF);
  return color;
}

std::optional<StyleColor> paletteColor(std::uint32_t index) {
  if (index > 65) return std::nullopt;  // automatic, or not given
  return xlsPaletteColor(index);
}

// The font block: its colour, weight and slant, each where the block does
// not mark it as left as it is.
void readFontBlock(std::string_view block, DifferentialFormat& look) {
  Fields in(block);
  in.skip(68);  // name and height
  const std::uint32_t style = in.u32();
  const std::uint16_t weight = in.u16();
  in.skip(6);
  const std::uint32_t color = in.u32();
  in.skip(4);
  const std::uint32_t styleUnchanged = in.u32();
  in.skip(8);
  const std::uint32_t weightUnchanged = in.u32();
  if ((styleUnchanged & 0x02) == 0) look.italic = (style & 0x02) != 0;
  if (weightUnchanged == 0 && (weight == 400 || weight == 700)) look.bold = weight == 700;
  if (const auto given = paletteColor(color)) look.fontColor = given;
}

// A differential format: flags naming the blocks that follow, then the
// number format, font, alignment, border, pattern and protection blocks.
DifferentialFormat readDifferentialFormat(Fields& in) {
  DifferentialFormat look;
  const std::uint32_t flags = in.u32();
  const std::uint16_t more = in.u16();
  if (flags & (1u << 25)) {
    if (more & 0x01) {  // a format code of its own, with the block's size first
      const std::uint16_t size = in.u16();
      if (size < 2) malformed("a conditional format's number format");
      in.skip(size - 2u);
    } else {
      in.skip(2);
    }
  }
  if (flags & (1u << 26)) readFontBlock(in.bytes(118), look);
  if (flags & (1u << 27)) in.skip(8);
  if (flags & (1u << 28)) in.skip(8);
  if (flags & (1u << 29)) {
    in.skip(2);  // the pattern: a solid fill shows its colours, as any other
    const std::uint16_t colors = in.u16();
    // A conditional fill keeps its colour as the background, as .xlsx does.
    const bool background = (flags & (1u << 18)) == 0, foreground = (flags & (1u << 17)) == 0;
    if (background) look.fill = paletteColor((colors >> 7) & 0x7F);
    if (!look.fill && foreground) look.fill = paletteColor(colors & 0x7F);
  }
  if (flags & (1u << 30)) in.skip(2);
  return look;
}

// A colour of the extensions Excel 2007 adds to a look: its kind, tint
// (in 1/32767ths) and value; none where it is automatic, not given or a
// theme colour.
std::optional<StyleColor> readFullColor(Fields& in) {
  const std::uint16_t kind = in.u16();
  const auto tint = static_cast<std::int16_t>(in.u16());
  const std::uint32_t value = in.u32();
  StyleColor color;
  switch (kind) {
    case 1: return paletteColor(value);
    case 2: color = rgbColor(value); break;
    // A theme colour: this reader has no theme to resolve it, so the
    // look's palette entry stands in.
    default: return std::nullopt;
  }
  color.tint = std::clamp(tint / 32767.0, -1.0, 1.0);
  return color;
}

// The extensions after a look: the exact colours of the fill and the text,
// where the look itself holds their nearest palette entries.
void readLookExtensions(Fields& in, bool backgroundGiven, DifferentialFormat& look) {
  if (in.remaining() == 0) return;
  in.skip(6);
  const std::uint16_t count = in.u16();
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint16_t type = in.u16(), size = in.u16();
    if (size < 4) malformed("a conditional format's look");
    Fields data(in.bytes(size - 4u));
    if (type != 0x04 && type != 0x05 && type != 0x0D) continue;
    const std::optional<StyleColor> color = readFullColor(data);
    if (!color) continue;
    if (type == 0x0D) {
      look.fontColor = color;
    } else if (type == 0x05) {
      look.fill = color;
      backgroundGiven = true;
    } else if (!backgroundGiven) {
      look.fill = color;
    }
  }
}

// The look of a rule of the later records: its size, then the look and its
// extensions, or two reserved bytes.
DifferentialFormat readFutureDifferentialFormat(Fields& in) {
  const std::uint32_t size = in.u32();
  if (size == 0) {
    in.skip(2);
    return {};
  }
  Fields look(in.bytes(size));
  Fields peek(look);
  const std::uint32_t flags = peek.u32();
  DifferentialFormat out = readDifferentialFormat(look);
  readLookExtensions(look, (flags & 1u << 29) != 0 && (flags & 1u << 18) == 0, out);
  return out;
}

std::optional<std::string> formulaOf(std::string_view tokens, const CellRect& anchor) {
  xlsb::FormulaContext context;
  context.biff8 = true;
  context.relativeOffsets = true;
  context.row = anchor.firstRow - 1;
  context.column = anchor.firstColumn - 1;
  xlsb::FormulaText text = xlsb::formulaText(tokens, context);
  if (!text.problem.empty()) return std::nullopt;
  return std::move(text.text);
}

// The formulas of a rule; false when one cannot be read.
bool readFormulas(Fields& in, std::uint16_t first, std::uint16_t second, const CellRect& anchor, ConditionalRule& rule) {
  const std::string_view tokens[] = {in.bytes(first), in.bytes(second)};
  for (const std::string_view part : tokens) {
    if (part.empty()) continue;
    auto text = formulaOf(part, anchor);
    if (!text) return false;
    rule.formulas.push_back(std::move(*text));
  }
  return true;
}

ConditionalRule::Type typeOf(std::uint8_t code) {
  switch (code) {
    case 1: return ConditionalRule::Type::CellIs;
    case 2: return ConditionalRule::Type::Expression;
    case 3: return ConditionalRule::Type::ColorScale;
    default: return ConditionalRule::Type::Other;
  }
}

StyleColor readScaleColor(Fields& in) {
  const std::uint32_t kind = in.u32(), value = in.u32();
  const double tint = in.f64();
  StyleColor color;
  switch (kind) {
    case 1: color = xlsPaletteColor(value); break;
    case 2: color = rgbColor(value); break;
    case 3:
      color.kind = StyleColor::Kind::Theme;
      color.index = value;
      break;
    default: color.kind = StyleColor::Kind::Auto; break;
  }
  if (color.kind != StyleColor::Kind::Auto && std::isfinite(tint)) color.tint = std::clamp(tint, -1.0, 1.0);
  return color;
}

// A colour scale: its points (each a kind with a formula or a number),
// then as many colours, each with its place on the scale.
void readColorScale(Fields& in, ConditionalRule& rule) {
  in.skip(3);
  const std::uint8_t points = in.u8(), colors = in.u8();
  in.skip(1);
  if (points < 2 || points > 3 || colors != points) malformed("a colour scale");
  for (std::uint8_t i = 0; i < points; ++i) {
    ColorScaleStop& stop = rule.stops.emplace_back();
    const std::uint8_t kind = in.u8();
    const std::uint16_t formula = in.u16();
    in.skip(formula);
    if (formula == 0 && kind != 2 && kind != 3) stop.value = in.f64();
    in.skip(8);  // the point's place on the scale
    switch (kind) {
      case 1: stop.kind = ColorScaleStop::Kind::Number; break;
      case 2: stop.kind = ColorScaleStop::Kind::Min; break;
      case 3: stop.kind = ColorScaleStop::Kind::Max; break;
      case 4: stop.kind = ColorScaleStop::Kind::Percent; break;
      case 5: stop.kind = ColorScaleStop::Kind::Percentile; break;
      default: stop.kind = ColorScaleStop::Kind::Formula; break;
    }
    if (!std::isfinite(stop.value)) stop.value = 0;
  }
  for (ColorScaleStop& stop : rule.stops) {
    in.skip(8);
    stop.color = readScaleColor(in);
  }
}

}  // namespace

void ConditionalFormatRecords::take(std::uint16_t type, std::string_view data) {
  try {
    switch (type) {
      case kHeader:
      case kHeader12: header(data, type == kHeader12); return;
      case kRule:
        if (open_ && !future_) rule(data);
        return;
      case kRule12:
        if (open_ && future_) futureRule(data);
        return;
      case kExtension: extension(data); return;
      case record::Continue: return;
      default: open_ = false; return;
    }
  } catch (const WorkbookReadError&) {
    // A damaged record: its format or rule is left out, the sheet is read on.
    if (type == kHeader || type == kHeader12) open_ = false;
  }
}

void ConditionalFormatRecords::header(std::string_view data, bool future) {
  open_ = false;
  Fields in(data);
  if (future) in.skip(kFutureHeader);
  in.skip(2);  // the number of rules: the rule records that follow tell
  const std::uint16_t id = in.u16() >> 1;
  readRect(in);  // the ranges' bounds
  ConditionalFormat format;
  const std::uint16_t count = in.u16();
  for (std::uint16_t i = 0; i < count; ++i) format.ranges.push_back(readRect(in));
  if (format.ranges.empty()) return;
  formats_.push_back(std::move(format));
  ids_.push_back(future ? 0xFFFF : id);
  kept_.emplace_back();
  open_ = true;
  future_ = future;
}

void ConditionalFormatRecords::rule(std::string_view data) {
  std::vector<std::ptrdiff_t>& kept = kept_.back();
  kept.push_back(-1);
  Fields in(data);
  ConditionalRule rule;
  const std::uint8_t type = in.u8(), comparison = in.u8();
  const std::uint16_t first = in.u16(), second = in.u16();
  rule.type = typeOf(type);
  if (rule.type == ConditionalRule::Type::ColorScale) rule.type = ConditionalRule::Type::Other;
  if (rule.type == ConditionalRule::Type::CellIs) rule.comparison = comparisonOf(comparison);
  rule.look = readDifferentialFormat(in);
  ConditionalFormat& format = formats_.back();
  if (!readFormulas(in, first, second, format.ranges.front(), rule)) return;
  rule.priority = ++order_;
  kept.back() = static_cast<std::ptrdiff_t>(format.rules.size());
  format.rules.push_back(std::move(rule));
}

void ConditionalFormatRecords::futureRule(std::string_view data) {
  Fields in(data);
  in.skip(kFutureHeader);
  ConditionalRule rule;
  const std::uint8_t type = in.u8(), comparison = in.u8();
  const std::uint16_t first = in.u16(), second = in.u16();
  rule.type = typeOf(type);
  if (rule.type == ConditionalRule::Type::CellIs) rule.comparison = comparisonOf(comparison);
  rule.look = readFutureDifferentialFormat(in);
  ConditionalFormat& format = formats_.back();
  if (!readFormulas(in, first, second, format.ranges.front(), rule)) return;
  in.skip(in.u16());  // the formula that turns the rule on or off
  rule.stopIfTrue = (in.u8() & 0x02) != 0;
  rule.priority = in.u16();
  in.skip(2 + 1 + 16);  // the template the rule was made from, and its parameters
  if (rule.type == ConditionalRule::Type::ColorScale) readColorScale(in, rule);
  ++order_;
  format.rules.push_back(std::move(rule));
}

// The priority and stop flag Excel 2007 gives a rule of the older records.
void ConditionalFormatRecords::extension(std::string_view data) {
  Fields in(data);
  in.skip(kFutureHeader);
  if (in.u32() != 0) return;  // it extends a rule of the later records: they carry their own
  Extension entry;
  entry.id = in.u16();
  entry.rule = in.u16();
  in.skip(1 + 2);
  entry.priority = in.u16();
  entry.stopIfTrue = (in.u8() & 0x02) != 0;
  if (in.u8() != 0) entry.look = readFutureDifferentialFormat(in);
  extensions_.push_back(entry);
}

std::vector<ConditionalFormat> ConditionalFormatRecords::finish() {
  for (const Extension& entry : extensions_) {
    const auto at = std::find(ids_.begin(), ids_.end(), entry.id);
    if (at == ids_.end()) continue;
    const auto format = static_cast<std::size_t>(at - ids_.begin());
    if (entry.rule >= kept_[format].size() || kept_[format][entry.rule] < 0) continue;
    ConditionalRule& rule = formats_[format].rules[static_cast<std::size_t>(kept_[format][entry.rule])];
    rule.priority = entry.priority;
    rule.stopIfTrue = entry.stopIfTrue;
    if (entry.look && rule.look) {
      // What the extension gives replaces the rule's own.
      if (entry.look->fill) rule.look->fill = entry.look->fill;
      if (entry.look->fontColor) rule.look->fontColor = entry.look->fontColor;
      if (entry.look->bold) rule.look->bold = entry.look->bold;
      if (entry.look->italic) rule.look->italic = entry.look->italic;
    }
  }
  std::erase_if(formats_, [](const ConditionalFormat& format) { return format.rules.empty(); });
  return std::move(formats_);
}

}  // namespace velmora::xls
