/*
 * Turns the XML of a workbook's styles part and theme part into one Styles value. readXlsxStyles
 * feeds each part to its own handler, which sees start and end tags in document order and keeps
 * its place in member state. List entries are appended when their opening tag arrives, and the
 * child elements that follow fill in the last entry. parseStyleColor and applyFontProperty hold
 * the colour and font rules. Font, fill and border ids are stored as read; makeStyleIndicesSafe
 * bounds them in a separate call, which has to come after reading and before they serve as
 * indices.
 */
#include "spreadsheet/xlsx/styles.h"

#include <algorithm>
#include <charconv>

#include "spreadsheet/data/palette.h"
#include "spreadsheet/xlsx/xml_stream.h"

namespace velmora {
namespace {

// The whole text must be a number: "12" passes, while "12px", " 12" and an empty text fail.
// from_chars leaves out untouched when no number starts the text or the value overflows T, so a
// caller that ignores the result keeps its default for a missing attribute.
template <typename T>
bool parseNumber(const char* value, T& out) {
  if (value == nullptr) return false;
  const std::string_view text(value);
  const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Takes bare hex digits with no 0x prefix: "FF8000" gives 0xFF8000. Any length whose value fits 32
// bits is accepted, so callers check the length or mask the result themselves.
bool parseHex(std::string_view text, std::uint32_t& out) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), out, 16);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// A name's position in the table is cast straight to the enum, so the table and the BorderLine
// enumerators must keep the same order: "dashed" is entry 3 and becomes the enumerator with value
// 3. Missing and unknown names give None.
BorderLine borderLine(const char* value) {
  static constexpr std::string_view kNames[] = {
      "none",         "thin",    "medium",        "dashed",     "dotted",           "thick",       "double", "hair",
      "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot"};
  if (value == nullptr) return BorderLine::None;
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (kNames[i] == value) return static_cast<BorderLine>(i);
  return BorderLine::None;
}

// Works by table position as borderLine does, so a new name has to go in at the place of its
// HorizontalAlign enumerator. An unknown name counts as general.
HorizontalAlign horizontalAlign(const char* value) {
  static constexpr std::string_view kNames[] = {"general", "left",    "center",           "right",
                                                "fill",    "justify", "centerContinuous", "distributed"};
  if (value == nullptr) return HorizontalAlign::General;
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (kNames[i] == value) return static_cast<HorizontalAlign>(i);
  return HorizontalAlign::General;
}

// The same position lookup, with bottom as the fallback: an alignment element without a vertical
// attribute sets Bottom, not Top.
VerticalAlign verticalAlign(const char* value) {
  static constexpr std::string_view kNames[] = {"bottom", "top", "center", "justify", "distributed"};
  if (value == nullptr) return VerticalAlign::Bottom;
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (kNames[i] == value) return static_cast<VerticalAlign>(i);
  return VerticalAlign::Bottom;
}

class StylesHandler : public XmlHandler {
 public:
  explicit StylesHandler(Styles& styles) : styles_(styles) {}

  // The tag that opens a section goes to enterSection only; from the next tag on, the section's
  // own method gets the elements. The same name can therefore mean different things by section: a
  // font under fonts adds to the font list, one under dxfs only switches the part of a
  // differential format being read.
  void startElement(std::string_view name, const char** attributes) override {
    switch (section_) {
      case Section::None: enterSection(name); break;
      case Section::NumberFormats: numberFormatElement(name, attributes); break;
      case Section::Fonts:
        if (name == "font")
          styles_.fonts.emplace_back();
        else if (!styles_.fonts.empty())
          applyFontProperty(name, attributes, styles_.fonts.back());
        break;
      case Section::Fills: fillElement(name, attributes); break;
      case Section::DifferentialFormats: differentialElement(name, attributes); break;
      case Section::Borders: borderElement(name, attributes); break;
      case Section::CellFormats: cellFormatElement(name, attributes); break;
      case Section::Palette: paletteElement(name, attributes); break;
      case Section::Skipped: break;
    }
  }

  void endElement(std::string_view name) override {
    // A section lasts until the end tag with the name that opened it, so closing inner elements
    // such as font or xf does not leave it.
    if (section_ != Section::None && name == sectionName_) {
      // Set at the closing tag, so a palette counts as custom only once its whole list has been
      // read.
      if (section_ == Section::Palette) customPalette_ = true;
      section_ = Section::None;
    }
    if (name == "gradientFill") inGradient_ = false;
  }

  bool customPalette() const { return customPalette_; }
  const std::vector<std::uint32_t>& palette() const { return palette_; }

 private:
  // None means outside any known list, where wrapper elements pass without effect. Skipped
  // swallows everything inside a list that is not wanted, so a list nested there cannot open a
  // section of its own.
  enum class Section { None, NumberFormats, Fonts, Fills, Borders, CellFormats, Palette, DifferentialFormats, Skipped };

  // A list element at the top level starts the section it holds.
  void enterSection(std::string_view name) {
    if (name == "numFmts")
      section_ = Section::NumberFormats;
    else if (name == "fonts")
      section_ = Section::Fonts;
    else if (name == "fills")
      section_ = Section::Fills;
    else if (name == "borders")
      section_ = Section::Borders;
    else if (name == "cellXfs")
      section_ = Section::CellFormats;
    else if (name == "indexedColors") {
      section_ = Section::Palette;
      // A second indexedColors list replaces the first instead of being appended, which would
      // shift every later index.
      palette_.clear();
    } else if (name == "dxfs") {
      section_ = Section::DifferentialFormats;
    } else if (name == "cellStyleXfs" || name == "tableStyles" || name == "extLst")
      section_ = Section::Skipped;
    // Kept as an owned copy because endElement compares it during a much later callback.
    if (section_ != Section::None) sectionName_ = name;
  }

  void numberFormatElement(std::string_view name, const char** attributes) {
    if (name != "numFmt") return;
    NumberFormatCode code;
    // Without a readable id no cell format could refer to the code, so the entry is dropped.
    // Entries are found by id, not by position, so leaving one out shifts nothing.
    if (!parseNumber(findAttribute(attributes, "numFmtId"), code.id)) return;
    if (const char* value = findAttribute(attributes, "formatCode")) code.code = value;
    styles_.numberFormats.push_back(std::move(code));
  }

  void borderElement(std::string_view name, const char** attributes) {
    if (name == "border") {
      styles_.borders.emplace_back();
      // edgeColor_ points into an element of styles_.borders, and emplace_back may move those
      // elements. Clearing it here keeps a colour from being written through a stale pointer.
      edgeColor_ = nullptr;
      return;
    }
    if (styles_.borders.empty()) return;
    BorderStyle& border = styles_.borders.back();
    if (name == "color") {
      // The colour of the edge element it stands in.
      if (edgeColor_ != nullptr) *edgeColor_ = parseStyleColor(attributes);
      return;
    }
    const BorderLine line = borderLine(findAttribute(attributes, "style"));
    // Cleared before the edge is identified, so that the colour of an element not handled below,
    // such as diagonal, is dropped and does not overwrite the colour of the edge before it.
    edgeColor_ = nullptr;
    if (name == "left" || name == "start") {
      border.left = line;
      edgeColor_ = &border.leftColor;
    } else if (name == "right" || name == "end") {
      border.right = line;
      edgeColor_ = &border.rightColor;
    } else if (name == "top") {
      border.top = line;
      edgeColor_ = &border.topColor;
    } else if (name == "bottom") {
      border.bottom = line;
      edgeColor_ = &border.bottomColor;
    }
  }

  void cellFormatElement(std::string_view name, const char** attributes) {
    if (name == "xf") {
      CellFormat format;
      // The results are ignored on purpose: an absent attribute leaves the default of CellFormat.
      // One entry is pushed for each xf whatever its attributes hold, because cells refer to
      // formats by position.
      parseNumber(findAttribute(attributes, "numFmtId"), format.numberFormatId);
      parseNumber(findAttribute(attributes, "fontId"), format.fontId);
      parseNumber(findAttribute(attributes, "fillId"), format.fillId);
      parseNumber(findAttribute(attributes, "borderId"), format.borderId);
      styles_.cellFormats.push_back(format);
    } else if (name == "alignment" && !styles_.cellFormats.empty()) {
      // In cellXfs applyAlignment only says whether a change of the cell
      // style would carry over; the xf's own alignment always shows.
      CellFormat& format = styles_.cellFormats.back();
      format.horizontal = horizontalAlign(findAttribute(attributes, "horizontal"));
      format.vertical = verticalAlign(findAttribute(attributes, "vertical"));
      format.wrapText = xmlBoolean(findAttribute(attributes, "wrapText"), false);
      format.shrinkToFit = xmlBoolean(findAttribute(attributes, "shrinkToFit"), false);
      std::uint32_t indent = 0;
      // Limited before the cast, as a larger number would wrap in eight bits: 300 is stored as
      // 250, where a bare cast would give 44.
      if (parseNumber(findAttribute(attributes, "indent"), indent))
        format.indent = static_cast<std::uint8_t>(std::min(indent, 250u));
    }
  }

  void paletteElement(std::string_view name, const char** attributes) {
    if (name != "rgbColor") return;
    std::uint32_t rgb = 0;
    const char* value = findAttribute(attributes, "rgb");
    std::string_view text = value != nullptr ? value : "";
    // Eight digits carry a leading alpha byte: "FF00FF00" becomes "00FF00".
    if (text.size() == 8) text.remove_prefix(2);
    // An unreadable colour is stored as black and not skipped, since an entry's position is its
    // colour index.
    if (!parseHex(text, rgb)) rgb = 0;
    palette_.push_back(rgb & 0xFFFFFF);
  }

  // A dxf: the font's colour, bold and italic, and the fill (its
  // background colour, as conditional formats store a solid fill).
  void differentialElement(std::string_view name, const char** attributes) {
    auto& formats = styles_.differentialFormats;
    if (name == "dxf") {
      formats.emplace_back();
      // A new dxf starts outside any part, so nothing carries over from the last part of the
      // previous one.
      dxfPart_ = DxfPart::None;
      return;
    }
    if (formats.empty()) return;
    DifferentialFormat& format = formats.back();
    if (name == "font") {
      dxfPart_ = DxfPart::Font;
    } else if (name == "fill") {
      dxfPart_ = DxfPart::Fill;
    } else if (name == "border" || name == "numFmt" || name == "alignment") {
      // Leaving the font or fill matters because a border holds color elements too; after a font
      // they would otherwise be taken as the font's colour.
      dxfPart_ = DxfPart::None;
    } else if (dxfPart_ == DxfPart::Font && (name == "b" || name == "i")) {
      (name == "b" ? format.bold : format.italic) = xmlBoolean(findAttribute(attributes, "val"), true);
    } else if (dxfPart_ == DxfPart::Font && name == "color") {
      format.fontColor = parseStyleColor(attributes);
    } else if (dxfPart_ == DxfPart::Fill && name == "bgColor") {
      // bgColor wins in either order: it overwrites a colour taken from fgColor, and the test
      // below lets fgColor in only while no fill is set. With fgColor red followed by bgColor
      // yellow, the result is yellow.
      format.fill = parseStyleColor(attributes);
    } else if (dxfPart_ == DxfPart::Fill && name == "fgColor" && !format.fill) {
      format.fill = parseStyleColor(attributes);
    }
  }
  enum class DxfPart { None, Font, Fill };
  DxfPart dxfPart_ = DxfPart::None;

  void fillElement(std::string_view name, const char** attributes) {
    if (name == "fill") {
      styles_.fills.emplace_back();
      return;
    }
    if (styles_.fills.empty()) return;
    FillStyle& fill = styles_.fills.back();
    if (name == "patternFill") {
      const char* pattern = findAttribute(attributes, "patternType");
      fill.pattern = pattern != nullptr ? pattern : "";
    } else if (name == "fgColor") {
      fill.foreground = parseStyleColor(attributes);
    } else if (name == "bgColor") {
      fill.background = parseStyleColor(attributes);
    } else if (name == "gradientFill") {
      // Gradients have no pattern name of their own; their first and last
      // stops stand for the two colours.
      const char* type = findAttribute(attributes, "type");
      fill.pattern = type != nullptr && std::string_view(type) == "path" ? "pathGradient" : "linearGradient";
      inGradient_ = true;
      firstStop_ = true;
    } else if (name == "color" && inGradient_) {
      const StyleColor color = parseStyleColor(attributes);
      // The foreground is taken from the first stop alone, while every stop overwrites the
      // background, so the last one remains. Stops A, B, C give A and C; a single stop gives both
      // colours.
      if (firstStop_) fill.foreground = color;
      fill.background = color;
      firstStop_ = false;
    }
  }

  Styles& styles_;
  Section section_ = Section::None;
  std::string sectionName_;
  // Collected apart from styles_, because readXlsxStyles lays these entries over the standard
  // palette after parsing.
  std::vector<std::uint32_t> palette_;
  bool customPalette_ = false;
  bool inGradient_ = false;
  bool firstStop_ = false;
  StyleColor* edgeColor_ = nullptr;  // the border edge being read
};

// Theme colours in the order the scheme lists them, mapped to the order
// styles index them; and the typefaces of the theme's two fonts.
class ThemeHandler : public XmlHandler {
 public:
  explicit ThemeHandler(Styles& styles) : styles_(styles) {}
  // Needs styles_.themeColors to hold twelve entries already, as colours are written by slot
  // without a size check. A slot element such as a:accent1 only selects current_; the colour comes
  // from the element nested in it.
  void startElement(std::string_view name, const char** attributes) override {
    if (name == "a:clrScheme") {
      // Only the theme's own scheme; extra schemes follow it.
      inScheme_ = !seenScheme_;
      seenScheme_ = true;
      return;
    }
    if (name == "a:fontScheme") {
      inFonts_ = !seenFonts_;
      seenFonts_ = true;
      return;
    }
    if (inFonts_) return fontElement(name, attributes);
    if (!inScheme_) return;
    const int slot = slotOf(name);
    if (slot >= 0) {
      current_ = slot;
      return;
    }
    if (current_ < 0) return;
    const char* value = nullptr;
    if (name == "a:srgbClr")
      value = findAttribute(attributes, "val");
    else if (name == "a:sysClr")
      value = findAttribute(attributes, "lastClr");
    std::uint32_t rgb = 0;
    // A value that does not parse leaves the slot as it was, which is 0 after the setup in
    // readXlsxStyles.
    if (value != nullptr && parseHex(value, rgb))
      styles_.themeColors[static_cast<std::size_t>(current_)] = rgb & 0xFFFFFF;
  }
  void endElement(std::string_view name) override {
    if (name == "a:clrScheme")
      inScheme_ = false;
    else if (name == "a:fontScheme")
      inFonts_ = false;
    else if (name == "a:majorFont" || name == "a:minorFont")
      font_ = nullptr;
    else if (slotOf(name) >= 0)
      current_ = -1;
  }

 private:
  void fontElement(std::string_view name, const char** attributes) {
    if (name == "a:majorFont") font_ = &styles_.majorFont;
    if (name == "a:minorFont") font_ = &styles_.minorFont;
    const char* typeface = findAttribute(attributes, "typeface");
    // The majorFont and minorFont tags themselves normally end here, having no typeface; their
    // children then write through font_.
    if (font_ == nullptr || typeface == nullptr) return;
    if (name == "a:latin") {
      font_->latin = typeface;
    } else if (name == "a:ea") {
      font_->eastAsian = typeface;
    } else if (name == "a:font") {
      const char* script = findAttribute(attributes, "script");
      if (script != nullptr && std::string_view(script) == "Jpan") font_->japanese = typeface;
    }
  }
  // Returns the index by which styles refer to a theme colour, or -1 for other elements. Light
  // comes before dark here, though the scheme lists dark first: a:lt1 is 0, a:dk1 is 1, and
  // a:accent1 is 4.
  static int slotOf(std::string_view name) {
    static constexpr std::string_view kNames[] = {"a:lt1",     "a:dk1",     "a:lt2",     "a:dk2",
                                                  "a:accent1", "a:accent2", "a:accent3", "a:accent4",
                                                  "a:accent5", "a:accent6", "a:hlink",   "a:folHlink"};
    for (std::size_t i = 0; i < std::size(kNames); ++i)
      if (kNames[i] == name) return static_cast<int>(i);
    return -1;
  }
  Styles& styles_;
  bool inScheme_ = false;
  bool seenScheme_ = false;
  bool inFonts_ = false;
  bool seenFonts_ = false;
  ThemeFont* font_ = nullptr;  // the theme font being read
  int current_ = -1;
};

}  // namespace

// The first attribute present decides, in the order auto, rgb, theme, indexed. There is no second
// try: if rgb is present but malformed, the kind stays unset even when a theme attribute follows.
StyleColor parseStyleColor(const char** attributes) {
  StyleColor color;
  if (xmlBoolean(findAttribute(attributes, "auto"), false)) {
    color.kind = StyleColor::Kind::Auto;
  } else if (const char* rgb = findAttribute(attributes, "rgb")) {
    std::string_view text(rgb);
    if (text.size() == 8) text.remove_prefix(2);  // the alpha byte
    if (text.size() == 6 && parseHex(text, color.rgb)) color.kind = StyleColor::Kind::Rgb;
  } else if (const char* theme = findAttribute(attributes, "theme")) {
    if (parseNumber(theme, color.index)) color.kind = StyleColor::Kind::Theme;
  } else if (const char* indexed = findAttribute(attributes, "indexed")) {
    if (parseNumber(indexed, color.index)) color.kind = StyleColor::Kind::Indexed;
  }
  if (color.kind != StyleColor::Kind::None && color.kind != StyleColor::Kind::Auto) {
    double tint = 0;
    // A tint outside -1 to 1 is ignored, not clamped. The two comparisons also reject a NaN, which
    // from_chars can produce from text.
    if (parseNumber(findAttribute(attributes, "tint"), tint) && tint >= -1 && tint <= 1) color.tint = tint;
  }
  return color;
}

// Returns whether the element name is a font property, not whether its value was usable: a size of
// "abc" returns true and leaves font.size alone. Both spellings of the name element are accepted,
// name from font lists and rFont from rich text runs.
bool applyFontProperty(std::string_view name, const char** attributes, FontStyle& font) {
  const char* value = findAttribute(attributes, "val");
  if (name == "name" || name == "rFont") {
    if (value != nullptr) font.name = value;
  } else if (name == "sz") {
    double size = 0;
    if (parseNumber(value, size) && size > 0) font.size = size;
  } else if (name == "b") {
    // The bare element means on, so a missing val counts as true, while val="0" switches bold off.
    // The same holds for italic and strike.
    font.bold = xmlBoolean(value, true);
  } else if (name == "i") {
    font.italic = xmlBoolean(value, true);
  } else if (name == "strike") {
    font.strike = xmlBoolean(value, true);
  } else if (name == "u") {
    // An underline without val is a single one, but an unknown kind gives None.
    const std::string_view kind = value != nullptr ? value : "single";
    if (kind == "single")
      font.underline = Underline::Single;
    else if (kind == "double")
      font.underline = Underline::Double;
    else if (kind == "singleAccounting")
      font.underline = Underline::SingleAccounting;
    else if (kind == "doubleAccounting")
      font.underline = Underline::DoubleAccounting;
    else
      font.underline = Underline::None;
  } else if (name == "color") {
    font.color = parseStyleColor(attributes);
  } else if (name == "scheme") {
    const std::string_view kind = value != nullptr ? value : "";
    font.scheme = kind == "major" ? FontScheme::Major : kind == "minor" ? FontScheme::Minor : FontScheme::None;
  } else {
    return false;
  }
  return true;
}

void makeStyleIndicesSafe(Styles& styles) {
  // The lists must be non-empty before the loop, since it sends bad indices to entry 0. With five
  // fonts, a fontId of 7 becomes 0 and 4 is kept. numberFormatId is not checked, because it is an
  // id and not a position.
  if (styles.fonts.empty()) styles.fonts.emplace_back();
  if (styles.fills.empty()) styles.fills.emplace_back();
  if (styles.borders.empty()) styles.borders.emplace_back();
  if (styles.cellFormats.empty()) styles.cellFormats.emplace_back();
  for (CellFormat& format : styles.cellFormats) {
    if (format.fontId >= styles.fonts.size()) format.fontId = 0;
    if (format.fillId >= styles.fills.size()) format.fillId = 0;
    if (format.borderId >= styles.borders.size()) format.borderId = 0;
  }
}

Styles readXlsxStyles(XlsxPackage& package, const std::string& stylesPart, const std::string& themePart) {
  Styles styles;
  StylesHandler handler(styles);
  if (!stylesPart.empty()) XmlStream::parse(package, stylesPart, handler);
  styles.palette = standardPalette();
  if (handler.customPalette()) {
    const auto& custom = handler.palette();
    // Custom entries replace the standard ones from the start. A short list of 8 changes indices 0
    // to 7 and leaves the rest standard; entries beyond the palette's size are dropped.
    for (std::size_t i = 0; i < custom.size() && i < styles.palette.size(); ++i) styles.palette[i] = custom[i];
  }
  if (!themePart.empty()) {
    // One entry for each name in ThemeHandler::slotOf; this has to happen before the parse, which
    // writes into them by index. Slots the theme does not fill stay 0.
    styles.themeColors.assign(12, 0);
    ThemeHandler theme(styles);
    XmlStream::parse(package, themePart, theme);
  }
  return styles;
}

}  // namespace velmora
