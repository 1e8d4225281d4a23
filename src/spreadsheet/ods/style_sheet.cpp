#include "spreadsheet/ods/style_sheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "spreadsheet/data/column_width.h"
#include "spreadsheet/data/palette.h"
#include "spreadsheet/xlsx/xml_stream.h"

namespace velmora {
namespace {

constexpr int kMaxParentDepth = 16;
// Conditions a style carries beyond this are left out.
constexpr std::size_t kMaxStyleMaps = 64;

std::optional<std::uint32_t> parseColor(const char* value) {
  if (value == nullptr) return std::nullopt;
  return parseHexColor(value);
}

std::optional<OdsBorderEdge> parseBorder(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double width = 0.75;
  std::string_view style = "solid";
  OdsBorderEdge edge;
  while (!text.empty()) {
    const auto blank = text.find(' ');
    const std::string_view token = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    if (token.empty()) continue;
    if (token.front() == '#') {
      edge.color = parseColor(std::string(token).c_str());
    } else if (const auto points = parseLengthPoints(token)) {
      width = *points;
    } else {
      style = token;
    }
  }
  if (style == "none" || style == "hidden" || width <= 0)
    edge.line = BorderLine::None;
  else if (style == "double")
    edge.line = BorderLine::Double;
  else if (style == "dotted")
    edge.line = BorderLine::Dotted;
  else if (style == "dashed" || style == "dash-dot" || style == "dash-dot-dot")
    edge.line = BorderLine::Dashed;
  else if (width <= 1.1)
    edge.line = BorderLine::Thin;
  else if (width <= 2.3)
    edge.line = BorderLine::Medium;
  else
    edge.line = BorderLine::Thick;
  return edge;
}

std::string unquoted(std::string_view family) {
  // A font family list: the first entry, without its quotes.
  const auto comma = family.find(',');
  if (comma != std::string_view::npos) family = family.substr(0, comma);
  while (!family.empty() && (family.front() == ' ' || family.front() == '\'' || family.front() == '"'))
    family.remove_prefix(1);
  while (!family.empty() && (family.back() == ' ' || family.back() == '\'' || family.back() == '"'))
    family.remove_suffix(1);
  return std::string(family);
}

template <typename T>
void inherit(std::optional<T>& into, const std::optional<T>& from) {
  if (!into && from) into = from;
}

void inheritAll(OdsStyleProperties& into, const OdsStyleProperties& from) {
  inherit(into.fontName, from.fontName);
  inherit(into.fontSize, from.fontSize);
  inherit(into.bold, from.bold);
  inherit(into.italic, from.italic);
  inherit(into.underline, from.underline);
  inherit(into.strike, from.strike);
  inherit(into.color, from.color);
  inherit(into.background, from.background);
  inherit(into.horizontal, from.horizontal);
  inherit(into.vertical, from.vertical);
  inherit(into.wrap, from.wrap);
  inherit(into.alignFixed, from.alignFixed);
  for (int i = 0; i < 4; ++i) inherit(into.borders[i], from.borders[i]);
  inherit(into.indentPoints, from.indentPoints);
  inherit(into.dataStyle, from.dataStyle);
  inherit(into.columnWidthPoints, from.columnWidthPoints);
  inherit(into.rowHeightPoints, from.rowHeightPoints);
  inherit(into.tableDisplay, from.tableDisplay);
}

}  // namespace

std::optional<std::uint32_t> parseHexColor(std::string_view text) {
  if (text.size() != 7 || text.front() != '#') return std::nullopt;
  std::uint32_t rgb = 0;
  const auto result = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
  if (result.ec != std::errc() || result.ptr != text.data() + 7) return std::nullopt;
  return rgb;
}

std::optional<double> parseLengthPoints(std::string_view text) {
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || !std::isfinite(value) || value < 0) return std::nullopt;
  const std::string_view unit(result.ptr, static_cast<std::size_t>(text.data() + text.size() - result.ptr));
  double points = 0;
  if (unit == "pt")
    points = value;
  else if (unit == "in")
    points = value * 72;
  else if (unit == "cm")
    points = value * 72 / 2.54;
  else if (unit == "mm")
    points = value * 72 / 25.4;
  else if (unit == "pc")
    points = value * 12;
  else if (unit == "px")
    points = value * 0.75;
  else
    return std::nullopt;
  if (!std::isfinite(points)) return std::nullopt;
  return points;
}

bool OdsStyleSheet::start(std::string_view name, const char** attributes, bool automatic) {
  if (dataStyles_.active()) {
    dataStyles_.start(name, attributes);
    return true;
  }
  if (dataStyles_.begin(name, attributes)) return true;
  if (styleDepth_ > 0) {
    ++styleDepth_;
    if (current_ == nullptr) return true;
    if (name == "style:map" && styleDepth_ == 2 && current_->family == "table-cell") {
      if (current_->maps.size() < kMaxStyleMaps)
        current_->maps.push_back(OdsStyleMap{std::string(qualifiedAttribute(attributes, "style:condition")),
                                             std::string(qualifiedAttribute(attributes, "style:apply-style-name")),
                                             std::string(qualifiedAttribute(attributes, "style:base-cell-address"))});
      return true;
    }
    readProperties(name, attributes, current_->properties);
    return true;
  }
  if (name == "style:font-face") {
    const std::string face(qualifiedAttribute(attributes, "style:name"));
    const std::string_view family = qualifiedAttribute(attributes, "svg:font-family");
    if (!face.empty() && !family.empty()) fontFaces_[face] = unquoted(family);
    return true;
  }
  if (name == "style:default-style") {
    styleDepth_ = 1;
    current_ = qualifiedAttribute(attributes, "style:family") == "table-cell" ? &defaultCell_ : &ignored_;
    return true;
  }
  if (name == "style:style") {
    styleDepth_ = 1;
    const std::string styleName(qualifiedAttribute(attributes, "style:name"));
    auto& table = automatic ? automatic_ : common_;
    OdsStyle& style = table[styleName];
    style = OdsStyle{};
    style.family = qualifiedAttribute(attributes, "style:family");
    style.parent = qualifiedAttribute(attributes, "style:parent-style-name");
    if (const std::string_view display = qualifiedAttribute(attributes, "style:display-name");
        !automatic && !display.empty())
      displayNames_[std::string(display)] = styleName;
    if (const char* data = findQualifiedAttribute(attributes, "style:data-style-name"))
      style.properties.dataStyle = data;
    current_ = &style;
    return true;
  }
  return false;
}

bool OdsStyleSheet::end(std::string_view name, std::string_view text) {
  if (dataStyles_.active()) {
    if (dataStyles_.end(name, text))
      dataStyleCodes_[dataStyles_.styleName()] = DataStyle{dataStyles_.code(), dataStyles_.maps()};
    return true;
  }
  if (styleDepth_ > 0) {
    if (--styleDepth_ == 0) current_ = nullptr;
    return true;
  }
  return name == "style:font-face";
}

void OdsStyleSheet::readProperties(std::string_view name, const char** attributes, OdsStyleProperties& into) {
  if (name == "style:text-properties") {
    std::string_view face = qualifiedAttribute(attributes, "style:font-name");
    if (face.empty()) face = qualifiedAttribute(attributes, "style:font-name-asian");
    if (!face.empty()) {
      const auto found = fontFaces_.find(face);
      into.fontName = found != fontFaces_.end() ? found->second : std::string(face);
    } else if (const char* family = findQualifiedAttribute(attributes, "fo:font-family")) {
      into.fontName = unquoted(family);
    }
    // The spreadsheet sets sizes of 1 to 409 points; others are left to the default.
    if (const auto size = parseLengthPoints(qualifiedAttribute(attributes, "fo:font-size"));
        size && *size >= 1 && *size <= 409)
      into.fontSize = *size;
    if (const std::string_view weight = qualifiedAttribute(attributes, "fo:font-weight"); !weight.empty())
      into.bold = weight == "bold" || weight == "600" || weight == "700" || weight == "800" || weight == "900";
    if (const std::string_view style = qualifiedAttribute(attributes, "fo:font-style"); !style.empty())
      into.italic = style == "italic" || style == "oblique";
    if (const std::string_view underline = qualifiedAttribute(attributes, "style:text-underline-style");
        !underline.empty()) {
      if (underline == "none")
        into.underline = Underline::None;
      else
        into.underline = qualifiedAttribute(attributes, "style:text-underline-type") == "double" ? Underline::Double
                                                                                                 : Underline::Single;
    }
    if (const std::string_view strike = qualifiedAttribute(attributes, "style:text-line-through-style"); !strike.empty())
      into.strike = strike != "none";
    if (const auto color = parseColor(findQualifiedAttribute(attributes, "fo:color"))) into.color = *color;
  } else if (name == "style:table-cell-properties") {
    if (const char* background = findQualifiedAttribute(attributes, "fo:background-color")) {
      if (std::string_view(background) == "transparent")
        into.background = std::optional<std::uint32_t>();
      else if (const auto color = parseColor(background))
        into.background = std::optional<std::uint32_t>(*color);
    }
    if (const auto all = parseBorder(qualifiedAttribute(attributes, "fo:border")))
      for (auto& border : into.borders) border = all;
    static constexpr std::string_view kSides[] = {"fo:border-left", "fo:border-right", "fo:border-top",
                                                  "fo:border-bottom"};
    for (int i = 0; i < 4; ++i)
      if (const auto side = parseBorder(qualifiedAttribute(attributes, kSides[i]))) into.borders[i] = side;
    const std::string_view vertical = qualifiedAttribute(attributes, "style:vertical-align");
    if (vertical == "top")
      into.vertical = VerticalAlign::Top;
    else if (vertical == "middle")
      into.vertical = VerticalAlign::Center;
    else if (vertical == "bottom" || vertical == "automatic")
      into.vertical = VerticalAlign::Bottom;
    if (const std::string_view wrap = qualifiedAttribute(attributes, "fo:wrap-option"); !wrap.empty())
      into.wrap = wrap == "wrap";
    if (const std::string_view source = qualifiedAttribute(attributes, "style:text-align-source"); !source.empty())
      into.alignFixed = source == "fix";
    if (qualifiedAttribute(attributes, "style:repeat-content") == "true") into.horizontal = HorizontalAlign::Fill;
  } else if (name == "style:paragraph-properties") {
    const std::string_view align = qualifiedAttribute(attributes, "fo:text-align");
    if (align == "start" || align == "left")
      into.horizontal = HorizontalAlign::Left;
    else if (align == "center")
      into.horizontal = HorizontalAlign::Center;
    else if (align == "end" || align == "right")
      into.horizontal = HorizontalAlign::Right;
    else if (align == "justify")
      into.horizontal = HorizontalAlign::Justify;
    if (const auto margin = parseLengthPoints(qualifiedAttribute(attributes, "fo:margin-left")))
      into.indentPoints = *margin;
  } else if (name == "style:table-column-properties") {
    if (const auto width = parseLengthPoints(qualifiedAttribute(attributes, "style:column-width")))
      into.columnWidthPoints = *width;
  } else if (name == "style:table-row-properties") {
    if (const auto height = parseLengthPoints(qualifiedAttribute(attributes, "style:row-height")))
      into.rowHeightPoints = *height;
  } else if (name == "style:table-properties") {
    if (const std::string_view display = qualifiedAttribute(attributes, "table:display"); !display.empty())
      into.tableDisplay = display != "false";
  }
}

const OdsStyle* OdsStyleSheet::find(std::string_view name, std::string_view family, bool preferAutomatic) const {
  if (preferAutomatic) {
    const auto found = automatic_.find(name);
    if (found != automatic_.end() && found->second.family == family) return &found->second;
  }
  const auto found = common_.find(name);
  if (found != common_.end() && found->second.family == family) return &found->second;
  return nullptr;
}

OdsStyleProperties OdsStyleSheet::resolve(std::string_view name, std::string_view family) {
  OdsStyleProperties properties;
  const OdsStyle* style = find(name, family);
  for (int depth = 0; style != nullptr && depth < kMaxParentDepth; ++depth) {
    inheritAll(properties, style->properties);
    if (style->parent.empty()) break;
    // Parents are common styles.
    style = find(style->parent, family, false);
  }
  if (family == "table-cell") {
    if (const OdsStyle* named = find("Default", family, false)) inheritAll(properties, named->properties);
    inheritAll(properties, defaultCell_.properties);
  }
  return properties;
}

FontStyle OdsStyleSheet::fontOf(const OdsStyleProperties& properties) const {
  FontStyle font;
  // The format's own defaults when no style names a font.
  font.name = properties.fontName.value_or("Liberation Sans");
  font.size = properties.fontSize.value_or(10);
  font.bold = properties.bold.value_or(false);
  font.italic = properties.italic.value_or(false);
  font.underline = properties.underline.value_or(Underline::None);
  font.strike = properties.strike.value_or(false);
  if (properties.color) {
    font.color.kind = StyleColor::Kind::Rgb;
    font.color.rgb = *properties.color;
  }
  return font;
}

Styles& OdsStyleSheet::styles() {
  if (!built_) {
    built_ = true;
    styles_.palette = standardPalette();
    styles_.fonts.push_back(fontOf(resolve("Default", "table-cell")));
    styles_.fills.emplace_back();
    styles_.borders.emplace_back();
    styles_.cellFormats.emplace_back();
    cellFormat("");
  }
  return styles_;
}

const FontStyle& OdsStyleSheet::defaultFont() { return styles().fonts.front(); }

std::uint32_t OdsStyleSheet::numberFormatId(const std::string& dataStyleName) {
  const auto known = codes_.find(dataStyleName);
  if (known != codes_.end()) return known->second;
  std::uint32_t id = 0;
  const auto found = dataStyleCodes_.find(dataStyleName);
  if (found != dataStyleCodes_.end()) {
    std::vector<std::string> mapped;
    for (const auto& map : found->second.maps) {
      const auto target = dataStyleCodes_.find(map.styleName);
      mapped.push_back(target != dataStyleCodes_.end() ? target->second.code : std::string("General"));
    }
    const std::string code = combineSections(found->second.code, found->second.maps, mapped);
    if (code != "General") {
      id = nextFormatId_++;
      styles_.numberFormats.push_back(NumberFormatCode{id, code});
    }
  }
  codes_.emplace(dataStyleName, id);
  return id;
}

std::uint32_t OdsStyleSheet::cellFormat(std::string_view styleName) {
  styles();
  const std::string key(styleName);
  const auto known = formats_.find(key);
  if (known != formats_.end()) return known->second;

  const OdsStyleProperties properties = resolve(styleName.empty() ? "Default" : styleName, "table-cell");
  CellFormat format;
  const FontStyle font = fontOf(properties);
  std::uint32_t fontId = 0;
  while (fontId < styles_.fonts.size() && !(styles_.fonts[fontId] == font)) ++fontId;
  if (fontId == styles_.fonts.size()) styles_.fonts.push_back(font);
  format.fontId = fontId;
  if (properties.background && *properties.background) {
    FillStyle fill;
    fill.pattern = "solid";
    fill.foreground.kind = StyleColor::Kind::Rgb;
    fill.foreground.rgb = **properties.background;
    std::uint32_t fillId = 1;
    while (fillId < styles_.fills.size() && !(styles_.fills[fillId].foreground == fill.foreground)) ++fillId;
    if (fillId == styles_.fills.size()) styles_.fills.push_back(fill);
    format.fillId = fillId;
  }
  BorderStyle border;
  bool anyEdge = false;
  auto edge = [&](const std::optional<OdsBorderEdge>& from, BorderLine& line, StyleColor& color) {
    if (!from || from->line == BorderLine::None) return;
    anyEdge = true;
    line = from->line;
    if (from->color) {
      color.kind = StyleColor::Kind::Rgb;
      color.rgb = *from->color;
    }
  };
  edge(properties.borders[0], border.left, border.leftColor);
  edge(properties.borders[1], border.right, border.rightColor);
  edge(properties.borders[2], border.top, border.topColor);
  edge(properties.borders[3], border.bottom, border.bottomColor);
  if (anyEdge) {
    format.borderId = static_cast<std::uint32_t>(styles_.borders.size());
    styles_.borders.push_back(border);
  }
  // The margin in the steps a page indents by (the default font's digit
  // width and 2 pixels); any margin indents at least one.
  if (properties.indentPoints && *properties.indentPoints > 0) {
    const FontStyle& base = styles_.fonts.front();
    const double stepPoints = (maxDigitWidth(base.name, base.size) + 2) * 0.75;
    format.indent = static_cast<std::uint8_t>(std::clamp(std::lround(*properties.indentPoints / stepPoints), 1L, 250L));
  }
  format.horizontal = properties.alignFixed && !*properties.alignFixed
                          ? HorizontalAlign::General
                          : properties.horizontal.value_or(HorizontalAlign::General);
  format.vertical = properties.vertical.value_or(VerticalAlign::Bottom);
  format.wrapText = properties.wrap.value_or(false);
  if (properties.dataStyle) format.numberFormatId = numberFormatId(*properties.dataStyle);

  std::uint32_t index = 0;
  if (!styleName.empty() || styles_.cellFormats.size() > 1) {
    // Styles that differ only in what the object model does not keep
    // (protection, writing mode...) share one format.
    auto same = [&](const CellFormat& other) {
      return other.numberFormatId == format.numberFormatId && other.fontId == format.fontId &&
             other.fillId == format.fillId && other.borderId == format.borderId &&
             other.horizontal == format.horizontal && other.vertical == format.vertical &&
             other.wrapText == format.wrapText && other.indent == format.indent;
    };
    while (index < styles_.cellFormats.size() && !same(styles_.cellFormats[index])) ++index;
    if (index == styles_.cellFormats.size()) styles_.cellFormats.push_back(format);
  } else {
    styles_.cellFormats[0] = format;
  }
  formats_.emplace(key, index);
  return index;
}

std::optional<FontStyle> OdsStyleSheet::textFont(std::string_view styleName, const FontStyle& base) {
  const OdsStyle* style = find(styleName, "text");
  if (style == nullptr) return std::nullopt;
  OdsStyleProperties properties = style->properties;
  for (int depth = 0; !style->parent.empty() && depth < kMaxParentDepth; ++depth) {
    style = find(style->parent, "text", false);
    if (style == nullptr) break;
    inheritAll(properties, style->properties);
  }
  FontStyle font = base;
  if (properties.fontName) font.name = *properties.fontName;
  if (properties.fontSize) font.size = *properties.fontSize;
  if (properties.bold) font.bold = *properties.bold;
  if (properties.italic) font.italic = *properties.italic;
  if (properties.underline) font.underline = *properties.underline;
  if (properties.strike) font.strike = *properties.strike;
  if (properties.color) {
    font.color.kind = StyleColor::Kind::Rgb;
    font.color.rgb = *properties.color;
  }
  if (font == base) return std::nullopt;
  return font;
}

std::optional<double> OdsStyleSheet::columnWidthPoints(std::string_view styleName) {
  const OdsStyle* style = find(styleName, "table-column");
  if (style == nullptr) return std::nullopt;
  return style->properties.columnWidthPoints;
}

std::optional<double> OdsStyleSheet::rowHeightPoints(std::string_view styleName) {
  const OdsStyle* style = find(styleName, "table-row");
  if (style == nullptr) return std::nullopt;
  return style->properties.rowHeightPoints;
}

bool OdsStyleSheet::tableHidden(std::string_view styleName) {
  const OdsStyle* style = find(styleName, "table");
  return style != nullptr && style->properties.tableDisplay && !*style->properties.tableDisplay;
}

std::optional<std::uint32_t> OdsStyleSheet::differentialFormat(std::string_view styleName) {
  styles();
  const std::string key(styleName);
  if (const auto known = differentials_.find(key); known != differentials_.end()) return known->second;
  // Conditions name common styles, by name or by display name; an
  // automatic style of that name is the last resort.
  const OdsStyle* style = find(styleName, "table-cell", false);
  if (const auto named = displayNames_.find(styleName); style == nullptr && named != displayNames_.end())
    style = find(named->second, "table-cell", false);
  if (style == nullptr) style = find(styleName, "table-cell");
  std::optional<std::uint32_t> index;
  if (style != nullptr) {
    // What the style and its parents set; the default style is what the
    // cell shows anyway.
    OdsStyleProperties properties;
    std::string_view name = styleName;
    for (int depth = 0; style != nullptr && depth < kMaxParentDepth && name != "Default"; ++depth) {
      inheritAll(properties, style->properties);
      name = style->parent;
      style = name.empty() ? nullptr : find(name, "table-cell", false);
    }
    DifferentialFormat format;
    const auto rgb = [](std::uint32_t value) {
      StyleColor color;
      color.kind = StyleColor::Kind::Rgb;
      color.rgb = value;
      return color;
    };
    if (properties.background && *properties.background) format.fill = rgb(**properties.background);
    if (properties.color) format.fontColor = rgb(*properties.color);
    format.bold = properties.bold;
    format.italic = properties.italic;
    index = static_cast<std::uint32_t>(styles_.differentialFormats.size());
    styles_.differentialFormats.push_back(format);
  }
  differentials_.emplace(key, index);
  return index;
}

std::uint32_t OdsStyleSheet::conditionSet(std::string_view styleName) {
  const std::string key(styleName);
  if (const auto known = conditionSetOf_.find(key); known != conditionSetOf_.end()) return known->second;
  std::uint32_t set = 0;
  const OdsStyle* style = find(styleName, "table-cell");
  for (int depth = 0; style != nullptr && depth < kMaxParentDepth; ++depth) {
    if (!style->maps.empty()) {
      conditionSets_.push_back(style->maps);
      set = static_cast<std::uint32_t>(conditionSets_.size());
      break;
    }
    style = style->parent.empty() ? nullptr : find(style->parent, "table-cell", false);
  }
  conditionSetOf_.emplace(key, set);
  return set;
}

}  // namespace velmora
