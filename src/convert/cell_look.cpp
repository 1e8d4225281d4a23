#include "convert/cell_look.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

#include "fonts/text_measurer.h"
#include "html/html_color.h"
#include "html/markup_escape.h"
#include "spreadsheet/model/color_resolve.h"
#include "spreadsheet/model/excel_constants.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/numfmt/number_format.h"

namespace velmora {

GeneralPlace generalPlaceOf(CellType type) {
  switch (type) {
    case CellType::Number: return GeneralPlace::Right;
    case CellType::Boolean:
    case CellType::Error: return GeneralPlace::Center;
    case CellType::Blank:
    case CellType::Text: break;
  }
  return GeneralPlace::Left;
}

std::string_view borderLineCss(BorderLine line) {
  switch (line) {
    case BorderLine::None: return {};
    case BorderLine::Thin: return "1px solid";
    case BorderLine::Medium: return "2px solid";
    case BorderLine::Thick: return "3px solid";
    case BorderLine::Double: return "3px double";
    case BorderLine::Dashed:
    case BorderLine::DashDot: return "1px dashed";
    case BorderLine::Dotted:
    case BorderLine::Hair:
    case BorderLine::DashDotDot: return "1px dotted";
    case BorderLine::MediumDashed:
    case BorderLine::MediumDashDot:
    case BorderLine::SlantDashDot: return "2px dashed";
    case BorderLine::MediumDashDotDot: return "2px dotted";
  }
  return {};
}

std::string cssColor(std::int32_t colorNumber) { return Fnc_ColorToHtml(colorNumber); }

std::string fontFamilyList(std::string_view name, const ThemeFont* theme) {
  // The workbook's faces: the theme's, led by the one the workbook resolved
  // the font to when it saved it; then the name, when it is none of them.
  std::vector<std::string_view> faces;
  const auto face = [&faces](std::string_view family) {
    if (!family.empty() && std::find(faces.begin(), faces.end(), family) == faces.end()) faces.push_back(family);
  };
  if (theme != nullptr) {
    const std::string_view own[] = {theme->latin, theme->eastAsian, theme->japanese};
    if (std::find(std::begin(own), std::end(own), name) != std::end(own)) face(name);
    for (const std::string_view family : own) face(family);
  }
  face(name);
  std::vector<std::string_view> families = faces;
  const auto add = [&families](std::string_view family) {
    if (!family.empty() && std::find(families.begin(), families.end(), family) == families.end())
      families.push_back(family);
  };
  for (const std::string_view family : faces) add(substituteFamily(family));
  add(japaneseFallbackFamily());
  std::string list;
  for (const std::string_view family : families) {
    list += '"';
    list += cssStringText(family);
    list += "\",";
  }
  const std::string_view stand = faces.empty() ? std::string_view() : substituteFamily(faces.front());
  const bool serif = stand.find("Serif") != std::string_view::npos || stand.find("Mincho") != std::string_view::npos;
  list += serif ? "serif" : "sans-serif";
  return list;
}

const ThemeFont* themeFontOf(const CellFont& font, const Styles& styles) {
  if (!font.scheme || *font.scheme == FontScheme::None) return nullptr;
  const ThemeFont& theme = *font.scheme == FontScheme::Major ? styles.majorFont : styles.minorFont;
  if (theme.latin.empty() && theme.eastAsian.empty() && theme.japanese.empty()) return nullptr;
  return &theme;
}

std::string fontDeclarations(const CellFont& font, const Styles& styles) {
  std::string out;
  const ThemeFont* theme = themeFontOf(font, styles);
  const std::string_view name = font.name ? std::string_view(*font.name) : std::string_view();
  if (!name.empty() || theme != nullptr) out += "font-family:" + fontFamilyList(name, theme) + ";";
  if (font.size) {
    char size[32];
    std::snprintf(size, sizeof size, "font-size:%gpt;", *font.size);
    out += size;
  }
  if (font.bold) out += *font.bold ? "font-weight:bold;" : "font-weight:normal;";
  if (font.italic) out += *font.italic ? "font-style:italic;" : "font-style:normal;";
  if (font.underline || font.strikethrough) {
    const bool under = font.underline && *font.underline != xl::None;
    const bool strike = font.strikethrough && *font.strikethrough;
    out += under && strike ? "text-decoration:underline line-through;"
           : under         ? "text-decoration:underline;"
           : strike        ? "text-decoration:line-through;"
                           : "text-decoration:none;";
  }
  if (font.color) out += "color:" + cssColor(*font.color) + ";";
  return out;
}

std::string formatColorDeclaration(Workbook& book, std::uint32_t style, const CellValue& value) {
  const int color = book.numberFormat(style).colorOf(value);
  const std::vector<std::uint32_t>& palette = book.info().styles.palette;
  // [Color1] is the palette's entry 8, after the eight fixed colours.
  if (color == 0 || static_cast<std::size_t>(color) + 7 >= palette.size()) return {};
  return "color:" + cssColor(rgbToColorNumber(palette[static_cast<std::size_t>(color) + 7])) + ";";
}

std::string lookDeclarations(const ConditionalLook& look) {
  std::string out;
  if (look.fill) out += "background-color:" + cssColor(*look.fill) + ";";
  if (look.fontColor) out += "color:" + cssColor(*look.fontColor) + ";";
  if (look.bold) out += *look.bold ? "font-weight:bold;" : "font-weight:normal;";
  if (look.italic) out += *look.italic ? "font-style:italic;" : "font-style:normal;";
  return out;
}

bool takesGeneralPlace(const CellFormat& format) {
  return format.horizontal == HorizontalAlign::General || format.horizontal == HorizontalAlign::Fill;
}

namespace {

std::string_view horizontalCss(HorizontalAlign align) {
  switch (align) {
    case HorizontalAlign::General:
    case HorizontalAlign::Fill: return {};
    case HorizontalAlign::Left: return "text-align:left;";
    case HorizontalAlign::Right: return "text-align:right;";
    // Centred across the selection: the page joins the empty cells of the
    // selection to the cell, so centring in it centres across them.
    case HorizontalAlign::Center:
    case HorizontalAlign::CenterContinuous: return "text-align:center;";
    case HorizontalAlign::Justify: return "text-align:justify;";
    // 均等割り付け: every line spread over the cell, the last one too.
    case HorizontalAlign::Distributed: return "text-align:justify;text-align-last:justify;";
  }
  return {};
}

std::string_view verticalCss(VerticalAlign align) {
  switch (align) {
    case VerticalAlign::Bottom: return "vertical-align:bottom;";
    case VerticalAlign::Top: return "vertical-align:top;";
    case VerticalAlign::Center:
    case VerticalAlign::Justify:
    case VerticalAlign::Distributed: return "vertical-align:middle;";
  }
  return {};
}

void addBorder(std::string& out, std::string_view edge, BorderLine line, const StyleColor& color, const Styles& styles) {
  const std::string_view css = borderLineCss(line);
  if (css.empty()) return;
  out += "border-";
  out += edge;
  out += ':';
  out += css;
  out += ' ';
  out += cssColor(resolveColor(color, styles).value_or(0));
  out += ';';
}

// Sixteenths of a cell a fill pattern draws in its foreground colour, as the
// application draws its patterns; -1 for a name it does not draw.
int patternCoverage(std::string_view pattern) {
  struct Entry {
    std::string_view name;
    int sixteenths;
  };
  static constexpr Entry kPatterns[] = {
      {"solid", 16},         {"darkGray", 12},    {"darkGrid", 12},       {"darkTrellis", 12},  {"mediumGray", 8},
      {"darkHorizontal", 8}, {"darkVertical", 8}, {"darkDown", 8},        {"darkUp", 8},        {"lightGrid", 7},
      {"lightTrellis", 6},   {"lightGray", 4},    {"lightHorizontal", 4}, {"lightVertical", 4}, {"lightDown", 4},
      {"lightUp", 4},        {"gray125", 2},      {"gray0625", 1}};
  for (const Entry& entry : kPatterns)
    if (entry.name == pattern) return entry.sixteenths;
  return -1;
}

// The colour a fill shows from a reading distance: of a pattern, the colour
// that covers more of the cell, the mean of the two where each covers half.
std::optional<std::int32_t> shownFillColor(Workbook& book, std::uint32_t style) {
  // A solid fill's foreground, a pattern's background.
  const std::optional<std::int32_t> resolved = book.resolvedStyle(style).fillColor;
  const Styles& styles = book.info().styles;
  const std::uint32_t fillId = book.cellFormat(style).fillId;
  if (!resolved || fillId >= styles.fills.size()) return resolved;
  const FillStyle& fill = styles.fills[fillId];
  const int coverage = patternCoverage(fill.pattern);
  if (coverage < 8 || coverage == 16) return resolved;
  const std::int32_t drawn = resolveColor(fill.foreground, styles).value_or(0);
  if (coverage > 8) return drawn;
  std::int32_t mean = 0;
  for (int shift = 0; shift < 24; shift += 8)
    mean |= ((((drawn >> shift) & 0xFF) + ((*resolved >> shift) & 0xFF)) / 2) << shift;
  return mean;
}

}  // namespace

std::string rightEdgeDeclaration(Workbook& book, std::uint32_t style) {
  std::string out;
  if (book.styleHasBorder(style)) {
    const Styles& styles = book.info().styles;
    const BorderStyle& border = styles.borders[book.cellFormat(style).borderId];
    addBorder(out, "right", border.right, border.rightColor, styles);
  }
  return out.empty() ? "border-right:none;" : out;
}

std::string formatDeclarations(Workbook& book, std::uint32_t style) {
  const Styles& styles = book.info().styles;
  const CellFormat& format = book.cellFormat(style);
  const Workbook::ResolvedStyle& resolved = book.resolvedStyle(style);
  std::string out = fontDeclarations(resolved.font, styles);
  if (const std::optional<std::int32_t> fill = shownFillColor(book, style))
    out += "background-color:" + cssColor(*fill) + ";";
  if (book.styleHasBorder(style)) {
    const BorderStyle& border = styles.borders[format.borderId];
    addBorder(out, "top", border.top, border.topColor, styles);
    addBorder(out, "right", border.right, border.rightColor, styles);
    addBorder(out, "bottom", border.bottom, border.bottomColor, styles);
    addBorder(out, "left", border.left, border.leftColor, styles);
  }
  out += horizontalCss(format.horizontal);
  out += verticalCss(format.vertical);
  if (format.wrapText || format.horizontal == HorizontalAlign::Justify ||
      format.horizontal == HorizontalAlign::Distributed)
    out += "white-space:pre-wrap;";
  // Shrink to fit: the text stays in its cell rather than running over.
  if (format.shrinkToFit) out += "overflow:hidden;text-overflow:clip;";
  if (format.indent != 0) {
    const int step = book.defaultDigitWidth() + 2;
    const std::string pixels = std::to_string(format.indent * step) + "px;";
    if (format.horizontal == HorizontalAlign::Right)
      out += "padding-right:" + pixels;
    else
      out += "padding-left:" + pixels;
  }
  return out;
}

}  // namespace velmora
