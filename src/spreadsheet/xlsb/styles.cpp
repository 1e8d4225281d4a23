#include "spreadsheet/xlsb/styles.h"

#include "spreadsheet/xlsb/records.h"
#include "spreadsheet/xlsx/styles.h"

namespace velmora::xlsb {
namespace {

StyleColor readColor(Fields& in) {
  const std::uint8_t kind = in.u8();
  const std::uint8_t index = in.u8();
  const auto tint = static_cast<std::int16_t>(in.u16());
  const std::uint8_t red = in.u8();
  const std::uint8_t green = in.u8();
  const std::uint8_t blue = in.u8();
  in.skip(1);  // alpha
  StyleColor color;
  switch (kind >> 1) {
    case 0: color.kind = StyleColor::Kind::Auto; break;
    case 1:
      color.kind = StyleColor::Kind::Indexed;
      color.index = index;
      break;
    case 2:
      color.kind = StyleColor::Kind::Rgb;
      color.rgb = std::uint32_t{red} << 16 | std::uint32_t{green} << 8 | blue;
      break;
    case 3:
      color.kind = StyleColor::Kind::Theme;
      color.index = index;
      break;
    default: return color;  // not set
  }
  if (color.kind != StyleColor::Kind::Auto) color.tint = tint / 32767.0;
  return color;
}

FillStyle readFill(std::string_view data, const std::string& part) {
  static constexpr const char* kPatterns[] = {
      "none",     "solid",     "mediumGray",   "darkGray",    "lightGray",       "darkHorizontal", "darkVertical",
      "darkDown", "darkUp",    "darkGrid",     "darkTrellis", "lightHorizontal", "lightVertical",  "lightDown",
      "lightUp",  "lightGrid", "lightTrellis", "gray125",     "gray0625"};
  Fields in(data, part, "a fill");
  const std::uint32_t pattern = in.u32();
  FillStyle fill;
  fill.foreground = readColor(in);
  fill.background = readColor(in);
  if (pattern < std::size(kPatterns)) {
    fill.pattern = kPatterns[pattern];
  } else if (pattern == 0x28) {
    // Gradients show with their two colours, as in the other formats.
    fill.pattern = in.u32() == 1 ? "pathGradient" : "linearGradient";
  }
  return fill;
}

BorderStyle readBorder(std::string_view data, const std::string& part) {
  Fields in(data, part, "a border");
  in.skip(1);  // diagonal flags
  const auto line = [&in]() {
    const std::uint8_t style = in.u8();
    in.skip(1);
    readColor(in);
    return style <= static_cast<std::uint8_t>(BorderLine::SlantDashDot) ? static_cast<BorderLine>(style)
                                                                        : BorderLine::None;
  };
  BorderStyle border;
  border.top = line();
  border.bottom = line();
  border.left = line();
  border.right = line();
  return border;
}

CellFormat readCellFormat(std::string_view data, const std::string& part) {
  static constexpr VerticalAlign kVertical[] = {VerticalAlign::Top, VerticalAlign::Center, VerticalAlign::Bottom,
                                                VerticalAlign::Justify, VerticalAlign::Distributed};
  Fields in(data, part, "a cell format");
  in.skip(2);  // parent style
  CellFormat format;
  format.numberFormatId = in.u16();
  format.fontId = in.u16();
  format.fillId = in.u16();
  format.borderId = in.u16();
  in.skip(2);  // rotation, indent
  const std::uint16_t flags = in.u16();
  format.horizontal = static_cast<HorizontalAlign>(flags & 0x07);
  const unsigned vertical = (flags >> 3) & 0x07;
  format.vertical = vertical < std::size(kVertical) ? kVertical[vertical] : VerticalAlign::Bottom;
  format.wrapText = (flags & 0x40) != 0;
  return format;
}

}  // namespace

FontStyle readFont(std::string_view data, const std::string& part) {
  Fields in(data, part, "a font");
  FontStyle font;
  font.size = in.u16() / 20.0;
  const std::uint16_t flags = in.u16();
  font.italic = (flags & 0x02) != 0;
  font.strike = (flags & 0x08) != 0;
  font.bold = in.u16() >= 700;
  in.skip(2);  // super- and subscript
  switch (in.u8()) {
    case 0x01: font.underline = Underline::Single; break;
    case 0x02: font.underline = Underline::Double; break;
    case 0x21: font.underline = Underline::SingleAccounting; break;
    case 0x22: font.underline = Underline::DoubleAccounting; break;
    default: break;
  }
  in.skip(3);  // family, character set, unused
  font.color = readColor(in);
  switch (in.u8()) {
    case 0x01: font.scheme = FontScheme::Major; break;
    case 0x02: font.scheme = FontScheme::Minor; break;
    default: break;
  }
  font.name = in.wideString();
  return font;
}

Styles readStyles(XlsxPackage& package, const std::string& stylesPart, const std::string& themePart) {
  // The standard palette and the theme's colours, read from its XML.
  Styles styles = readXlsxStyles(package, "", themePart);
  if (stylesPart.empty()) return styles;
  RecordStream records(package, stylesPart);
  Record r;
  bool inCellFormats = false;
  std::size_t paletteIndex = 0;
  while (records.next(r)) {
    switch (r.type) {
      case record::kFont: styles.fonts.push_back(readFont(r.data, stylesPart)); break;
      case record::kFill: styles.fills.push_back(readFill(r.data, stylesPart)); break;
      case record::kBorder: styles.borders.push_back(readBorder(r.data, stylesPart)); break;
      case record::kBeginCellFormats: inCellFormats = true; break;
      case record::kEndCellFormats: inCellFormats = false; break;
      case record::kCellFormat:
        // Cell style formats are only the base of cell formats, which carry
        // every property themselves.
        if (inCellFormats) styles.cellFormats.push_back(readCellFormat(r.data, stylesPart));
        break;
      case record::kNumberFormat: {
        Fields in(r.data, stylesPart, "a number format");
        NumberFormatCode code;
        code.id = in.u16();
        code.code = in.wideString();
        styles.numberFormats.push_back(std::move(code));
        break;
      }
      case record::kBeginIndexedColors: paletteIndex = 0; break;
      case record::kIndexedColor: {
        Fields in(r.data, stylesPart, "a palette colour");
        const std::uint8_t red = in.u8();
        const std::uint8_t green = in.u8();
        const std::uint8_t blue = in.u8();
        if (paletteIndex < styles.palette.size())
          styles.palette[paletteIndex] = std::uint32_t{red} << 16 | std::uint32_t{green} << 8 | blue;
        ++paletteIndex;
        break;
      }
      default: break;
    }
  }
  return styles;
}

}  // namespace velmora::xlsb
