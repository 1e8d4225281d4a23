#include "spreadsheet/xls/workbook.h"

#include <algorithm>

#include "spreadsheet/data/cell_address.h"
#include "spreadsheet/data/palette.h"
#include "spreadsheet/xls/byte_strings.h"
#include "spreadsheet/xls/records.h"

namespace velmora {
namespace {

using xls::Fields;
using xls::Record;
using xls::RecordCursor;
namespace record = xls::record;

constexpr std::string_view kPatterns[] = {
    "none",     "solid",     "mediumGray",   "darkGray",    "lightGray",       "darkHorizontal", "darkVertical",
    "darkDown", "darkUp",    "darkGrid",     "darkTrellis", "lightHorizontal", "lightVertical",  "lightDown",
    "lightUp",  "lightGrid", "lightTrellis", "gray125",     "gray0625"};

StyleColor indexedColor(std::uint32_t index) {
  StyleColor color;
  // 64 and 65 are the window text and background; higher numbers are automatic.
  if (index <= 65) {
    color.kind = StyleColor::Kind::Indexed;
    color.index = index;
  } else {
    color.kind = StyleColor::Kind::Auto;
  }
  return color;
}

BorderLine borderLine(std::uint32_t value) {
  return value <= static_cast<std::uint32_t>(BorderLine::SlantDashDot) ? static_cast<BorderLine>(value)
                                                                       : BorderLine::None;
}

FontStyle readFont(Fields in, xls::ByteStrings* bytes) {
  FontStyle font;
  const std::uint16_t height = in.u16();  // twips
  const std::uint16_t flags = in.u16();
  const std::uint16_t color = in.u16();
  const std::uint16_t weight = in.u16();
  in.skip(2);  // super- and subscript
  const std::uint8_t underline = in.u8();
  in.skip(3);  // family, character set, reserved
  font.name = bytes ? bytes->decode(xls::readByteString(in, 1)) : xls::readUnicodeString(in, 1);
  if (height > 0) font.size = height / 20.0;
  font.italic = (flags & 0x02) != 0;
  font.strike = (flags & 0x08) != 0;
  font.bold = weight >= 700;
  switch (underline) {
    case 0x01: font.underline = Underline::Single; break;
    case 0x02: font.underline = Underline::Double; break;
    case 0x21: font.underline = Underline::SingleAccounting; break;
    case 0x22: font.underline = Underline::DoubleAccounting; break;
    default: break;
  }
  font.color = color == 0x7FFF ? StyleColor{StyleColor::Kind::Auto} : indexedColor(color);
  return font;
}

struct CellFormatFields {
  std::uint16_t font = 0, numberFormat = 0;
  std::uint32_t horizontal = 0, vertical = 2;
  bool wrap = false;
  std::uint32_t left = 0, right = 0, top = 0, bottom = 0;  // line styles
  // Palette indexes of the lines' colours (64: automatic).
  std::uint32_t leftColor = 64, rightColor = 64, topColor = 64, bottomColor = 64;
  std::uint32_t pattern = 0, foreground = 64, background = 65;
  std::uint8_t indent = 0;
  bool shrink = false;
};

CellFormatFields readBiff8CellFormat(Fields in) {
  CellFormatFields f;
  f.font = in.u16();
  f.numberFormat = in.u16();
  in.skip(2);  // protection, style flag, parent
  const std::uint8_t align = in.u8();
  in.skip(1);  // rotation
  const std::uint8_t indent = in.u8();
  in.skip(1);  // attributes used
  const std::uint32_t border = in.u32();
  const std::uint32_t more = in.u32();
  const std::uint16_t fillColors = in.u16();
  f.indent = indent & 0x0F;
  f.shrink = (indent & 0x10) != 0;
  f.leftColor = (border >> 16) & 0x7F;
  f.rightColor = (border >> 23) & 0x7F;
  f.topColor = more & 0x7F;
  f.bottomColor = (more >> 7) & 0x7F;
  f.horizontal = align & 0x07;
  f.wrap = (align & 0x08) != 0;
  f.vertical = (align >> 4) & 0x07;
  f.left = border & 0x0F;
  f.right = (border >> 4) & 0x0F;
  f.top = (border >> 8) & 0x0F;
  f.bottom = (border >> 12) & 0x0F;
  f.pattern = (more >> 26) & 0x3F;
  f.foreground = fillColors & 0x7F;
  f.background = (fillColors >> 7) & 0x7F;
  return f;
}

// Excel 5.0/95 packs the fill and the bottom line into one field and the
// other lines into the next, with three bits per line style.
CellFormatFields readBiff5CellFormat(Fields in) {
  CellFormatFields f;
  f.font = in.u16();
  f.numberFormat = in.u16();
  in.skip(2);  // protection, style flag, parent
  const std::uint8_t align = in.u8();
  in.skip(1);  // orientation, attributes used
  const std::uint32_t fill = in.u32();
  const std::uint32_t lines = in.u32();
  f.horizontal = align & 0x07;
  f.wrap = (align & 0x08) != 0;
  f.vertical = (align >> 4) & 0x07;
  f.foreground = fill & 0x7F;
  f.background = (fill >> 7) & 0x7F;
  f.pattern = (fill >> 16) & 0x3F;
  f.bottom = (fill >> 22) & 0x07;
  f.top = lines & 0x07;
  f.left = (lines >> 3) & 0x07;
  f.right = (lines >> 6) & 0x07;
  return f;
}

void addCellFormat(const CellFormatFields& f, Styles& styles) {
  CellFormat format;
  format.numberFormatId = f.numberFormat;
  format.fontId = xlsFontIndex(f.font, styles);
  format.horizontal = static_cast<HorizontalAlign>(f.horizontal);
  static constexpr VerticalAlign kVertical[] = {VerticalAlign::Top, VerticalAlign::Center, VerticalAlign::Bottom,
                                                VerticalAlign::Justify, VerticalAlign::Distributed};
  format.vertical = f.vertical < std::size(kVertical) ? kVertical[f.vertical] : VerticalAlign::Bottom;
  format.wrapText = f.wrap;

  BorderStyle borders;
  borders.left = borderLine(f.left);
  borders.right = borderLine(f.right);
  borders.top = borderLine(f.top);
  borders.bottom = borderLine(f.bottom);
  borders.leftColor = indexedColor(f.leftColor);
  borders.rightColor = indexedColor(f.rightColor);
  borders.topColor = indexedColor(f.topColor);
  borders.bottomColor = indexedColor(f.bottomColor);
  format.indent = f.indent;
  format.shrinkToFit = f.shrink;

  FillStyle fill;
  if (f.pattern < std::size(kPatterns)) fill.pattern = kPatterns[f.pattern];
  fill.foreground = indexedColor(f.foreground);
  fill.background = indexedColor(f.background);

  // Each format keeps its own fill and borders.
  format.fillId = static_cast<std::uint32_t>(styles.fills.size());
  format.borderId = static_cast<std::uint32_t>(styles.borders.size());
  styles.fills.push_back(std::move(fill));
  styles.borders.push_back(borders);
  styles.cellFormats.push_back(format);
}

std::string quotedSheetName(std::string_view name) {
  std::string out = "'";
  for (const char c : name) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'!";
}

// The areas of a print area formula: references, unions and the wrappers
// around them. Anything else is not a print area this program can show.
std::optional<std::vector<CellRect>> printAreas(std::string_view formula, bool biff5) {
  Fields in(formula);
  // Excel 5.0/95 keeps relative flags in a row's high bits and a column in
  // one byte, and a longer sheet reference before the sheet numbers.
  const auto row = [&] { return (biff5 ? in.u16() & 0x3FFFu : in.u16()) + 1u; };
  const auto column5 = [&] { return biff5 ? in.u8() + 1u : 0u; };
  const std::size_t sheetReference = biff5 ? 14 : 2;
  std::vector<CellRect> areas;
  const auto column = [](std::uint16_t value) { return std::min<std::uint32_t>(value & 0x3FFF, kMaxColumns - 1) + 1; };
  while (in.remaining() > 0) {
    const std::uint8_t token = in.u8();
    const std::uint8_t base = token >= 0x20 ? (token & 0x1F) : token;
    CellRect rect;
    switch (base) {
      case 0x10:  // union
      case 0x15:  // parentheses
        continue;
      case 0x09:  // a reference expression's length
        in.skip(2);
        continue;
      case 0x06:  // an area expression: reserved bytes and length
        in.skip(6);
        continue;
      case 0x1B:  // area on a sheet
        in.skip(sheetReference);
        [[fallthrough]];
      case 0x05:
        rect.firstRow = row();
        rect.lastRow = row();
        if (biff5) {
          rect.firstColumn = column5();
          rect.lastColumn = column5();
        } else {
          rect.firstColumn = column(in.u16());
          rect.lastColumn = column(in.u16());
        }
        break;
      case 0x1A:  // cell on a sheet
        in.skip(sheetReference);
        [[fallthrough]];
      case 0x04:
        rect.firstRow = rect.lastRow = row();
        rect.firstColumn = rect.lastColumn = biff5 ? column5() : column(in.u16());
        break;
      default: return std::nullopt;
    }
    if (rect.firstRow > rect.lastRow) std::swap(rect.firstRow, rect.lastRow);
    if (rect.firstColumn > rect.lastColumn) std::swap(rect.firstColumn, rect.lastColumn);
    areas.push_back(rect);
  }
  if (areas.empty()) return std::nullopt;
  return areas;
}

struct SheetEntry {
  std::string name;
  std::size_t offset = 0;
  std::uint8_t state = 0;
  std::uint8_t type = 0;
};

struct NameEntry {
  std::uint16_t sheet = 0;  // 1-based position in the sheet records; 0 for the workbook
  std::string_view formula;
};

// Dialog sheets are worksheets whose sheet options say so.
bool isDialogSheet(std::string_view stream, std::size_t offset) {
  RecordCursor cursor(stream, offset);
  Record r;
  for (int i = 0; i < 64 && cursor.next(r); ++i) {
    if (r.type == record::WsBool) return !r.data.empty() && (static_cast<unsigned char>(r.data[0]) & 0x10) != 0;
    if (r.type == record::Eof || (i > 0 && r.type == record::Bof)) break;
  }
  return false;
}

// Reads the first record and sets the version it names.
void readGlobalsBeginning(RecordCursor& cursor, XlsGlobals& globals) {
  Record r;
  if (!cursor.next(r)) throw WorkbookReadError("the workbook stream is empty");
  if (r.type == 0x0009 || r.type == 0x0209 || r.type == 0x0409)
    throw WorkbookReadError("the workbook is in an Excel 4.0 or older format, which this program cannot read");
  if (r.type != record::Bof || r.data.size() < 4) xls::malformed("no beginning-of-file record");
  Fields bof(r.data);
  const std::uint16_t version = bof.u16();
  const std::uint16_t kind = bof.u16();
  if (version < xls::kBiff5)
    throw WorkbookReadError("the workbook is in an Excel 4.0 or older format, which this program cannot read");
  globals.biff5 = version < xls::kBiff8;
  if (kind != 0x0005) xls::malformed("the stream does not start with the workbook globals");
}

// Byte strings need the code page, which a writer may put after the first of them.
std::optional<std::uint16_t> findCodePage(RecordCursor look) {
  for (Record c; look.next(c) && c.type != record::Eof;)
    if (c.type == record::CodePage && c.data.size() >= 2) return Fields(c.data).u16();
  return std::nullopt;
}

void readPalette(Fields in, Styles& styles) {
  const std::uint16_t count = in.u16();
  // The workbook's own colours replace the palette from entry 8 on.
  for (std::size_t i = 0; i < count; ++i) {
    const auto rgb = in.bytes(4);
    if (8 + i >= styles.palette.size()) continue;
    styles.palette[8 + i] = static_cast<std::uint32_t>(static_cast<unsigned char>(rgb[0])) << 16 |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(rgb[1])) << 8 |
                            static_cast<unsigned char>(rgb[2]);
  }
}

SheetEntry readSheetEntry(Fields in, std::size_t streamSize, xls::ByteStrings* bytes) {
  SheetEntry sheet;
  sheet.offset = in.u32();
  sheet.state = in.u8() & 0x03;
  sheet.type = in.u8();
  sheet.name = bytes ? bytes->decode(xls::readByteString(in, 1)) : xls::readUnicodeString(in, 1);
  if (sheet.offset >= streamSize) xls::malformed("a sheet outside the stream");
  return sheet;
}

// Keeps the name if it is a sheet's print area.
void readNameEntry(Fields in, xls::ByteStrings* bytes, std::vector<NameEntry>& names) {
  const std::uint16_t flags = in.u16();
  in.skip(1);
  const std::uint8_t nameLength = in.u8();
  const std::uint16_t formulaLength = in.u16();
  in.skip(2);
  const std::uint16_t sheet = in.u16();
  in.skip(4);
  const std::string name = bytes ? std::string(in.bytes(nameLength)) : xls::readCharacters(in, nameLength);
  const std::string_view formula = in.bytes(formulaLength);
  // Built-in names are one character; 6 is the print area.
  if ((flags & 0x20) && name == "\x06") names.push_back({sheet, formula});
}

// What the globals' records list before the sheets are made.
struct GlobalRecords {
  std::vector<SheetEntry> sheets;
  std::vector<NameEntry> names;
};

GlobalRecords readGlobalRecords(RecordCursor& cursor, std::string_view stream, bool decrypted, xls::ByteStrings* bytes,
                                XlsGlobals& globals) {
  Styles& styles = globals.info.styles;
  GlobalRecords found;
  Record r;
  while (cursor.next(r)) {
    Fields in(r.data);
    switch (r.type) {
      case record::FilePass:
        if (!decrypted) throw WorkbookReadError("the workbook is encrypted, which this program cannot read");
        break;
      case record::Date1904: globals.info.date1904 = in.u16() == 1; break;
      case record::Font: styles.fonts.push_back(readFont(in, bytes)); break;
      case record::Format: {
        NumberFormatCode code;
        code.id = in.u16();
        code.code = bytes ? bytes->decode(xls::readTruncatedByteString(in, 1)) : xls::readTruncatedString(in, 2);
        styles.numberFormats.push_back(std::move(code));
        break;
      }
      case record::Xf: addCellFormat(bytes ? readBiff5CellFormat(in) : readBiff8CellFormat(in), styles); break;
      case record::Palette: readPalette(in, styles); break;
      case record::BoundSheet: found.sheets.push_back(readSheetEntry(in, stream.size(), bytes)); break;
      case record::Name: readNameEntry(in, bytes, found.names); break;
      case record::Sst: globals.sharedStringsOffset = r.offset; break;
      case record::MsoDrawingGroup:
        if (!globals.drawingGroupOffset) globals.drawingGroupOffset = r.offset;
        break;
      case record::Eof: return found;
      default: break;
    }
  }
  xls::malformed("the workbook globals have no end");
}

// Adds the sheets; returns, for each sheet record, its position among them.
std::vector<std::optional<std::size_t>> addSheets(std::vector<SheetEntry>& sheets, std::string_view stream,
                                                  XlsGlobals& globals) {
  std::vector<std::optional<std::size_t>> positions;
  for (SheetEntry& entry : sheets) {
    SheetInfo sheet;
    switch (entry.type) {
      case 0x00: sheet.kind = isDialogSheet(stream, entry.offset) ? SheetKind::Dialog : SheetKind::Worksheet; break;
      case 0x01: sheet.kind = SheetKind::Macro; break;
      case 0x02: sheet.kind = SheetKind::Chart; break;
      default: positions.emplace_back(); continue;  // program modules are not sheets
    }
    sheet.state = entry.state == 1   ? SheetState::Hidden
                  : entry.state == 2 ? SheetState::VeryHidden
                                     : SheetState::Visible;
    sheet.name = std::move(entry.name);
    sheet.part = std::to_string(entry.offset);
    positions.emplace_back(globals.info.sheets.size());
    globals.info.sheets.push_back(std::move(sheet));
    globals.sheetOffsets.push_back(entry.offset);
  }
  return positions;
}

void addPrintAreas(const std::vector<NameEntry>& names, const std::vector<std::optional<std::size_t>>& positions,
                   XlsGlobals& globals) {
  for (const NameEntry& name : names) {
    if (name.sheet == 0 || name.sheet > positions.size() || !positions[name.sheet - 1]) continue;
    const std::size_t index = *positions[name.sheet - 1];
    const auto areas = printAreas(name.formula, globals.biff5);
    if (!areas) continue;
    DefinedName defined;
    defined.name = "_xlnm.Print_Area";
    defined.sheetIndex = static_cast<std::uint32_t>(index);
    for (const CellRect& area : *areas) {
      if (!defined.formula.empty()) defined.formula += ',';
      defined.formula += quotedSheetName(globals.info.sheets[index].name) + absoluteAddress(area);
    }
    globals.info.names.push_back(std::move(defined));
  }
}

// Every index a format holds names an existing entry.
void completeStyles(Styles& styles) {
  if (styles.fonts.empty()) styles.fonts.emplace_back();
  if (styles.cellFormats.empty()) {
    styles.cellFormats.emplace_back();
    styles.fills.emplace_back();
    styles.borders.emplace_back();
  }
  for (CellFormat& format : styles.cellFormats)
    if (format.fontId >= styles.fonts.size()) format.fontId = 0;
}

}  // namespace

std::uint32_t xlsFontIndex(std::uint16_t font, const Styles& styles) {
  const std::uint32_t index = font < 4 ? font : (font == 4 ? 0u : font - 1u);
  return index < styles.fonts.size() ? index : 0;
}

StyleColor xlsPaletteColor(std::uint32_t index) { return indexedColor(index); }

XlsGlobals readXlsGlobals(std::string_view stream, bool decrypted) {
  XlsGlobals globals;
  RecordCursor cursor(stream, 0);
  readGlobalsBeginning(cursor, globals);
  globals.info.styles.palette = globals.biff5 ? excel95Palette() : standardPalette();
  std::optional<xls::ByteStrings> byteStrings;
  if (globals.biff5) {
    if (const auto codePage = findCodePage(cursor)) globals.codePage = *codePage;
    byteStrings.emplace(globals.codePage);
  }
  GlobalRecords found = readGlobalRecords(cursor, stream, decrypted, byteStrings ? &*byteStrings : nullptr, globals);
  const auto positions = addSheets(found.sheets, stream, globals);
  addPrintAreas(found.names, positions, globals);
  completeStyles(globals.info.styles);
  return globals;
}

SharedStrings readXlsSharedStrings(std::string_view stream, std::size_t offset, const Styles& styles) {
  RecordCursor cursor(stream, offset);
  Record r;
  if (!cursor.next(r) || r.type != record::Sst) xls::malformed("the shared string table");
  std::vector<std::string_view> pieces{r.data};
  cursor.appendContinues(pieces);
  xls::ContinuedFields in(std::move(pieces));
  in.u32();  // references to the table
  const std::uint32_t count = in.u32();
  SharedStrings strings;
  std::vector<xls::FontRun> fileRuns;
  // The count is a claim: strings are read while the records hold them.
  for (std::uint32_t i = 0; i < count && !in.atEnd(); ++i) {
    std::string text = xls::readUnicodeString(in, 2, &fileRuns);
    std::vector<TextRun> runs;
    if (!fileRuns.empty()) {
      // Text before the first run takes the cell's font.
      if (fileRuns.front().start != 0) runs.push_back(TextRun{0, std::nullopt});
      for (const xls::FontRun& run : fileRuns)
        runs.push_back(TextRun{run.start, styles.fonts[xlsFontIndex(run.font, styles)]});
    }
    strings.add(text, std::move(runs));
  }
  return strings;
}

std::string readXlsDrawingGroup(std::string_view stream, std::size_t offset) {
  RecordCursor cursor(stream, offset);
  Record r;
  std::string data;
  // Writers split a large group into CONTINUE records, or into drawing group records of their own.
  while (cursor.next(r) && (r.type == record::MsoDrawingGroup || r.type == record::Continue)) data.append(r.data);
  return data;
}

}  // namespace velmora
