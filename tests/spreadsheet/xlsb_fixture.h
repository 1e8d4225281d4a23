#pragma once
// Binary workbook fixtures written by the tests: records built field by
// field, the parts zipped with the package's XML relationship parts.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "spreadsheet/xlsx_fixture.h"

namespace velmora::testing::xlsb {

inline std::string u8(unsigned value) { return std::string(1, static_cast<char>(value & 0xFF)); }
inline std::string u16(unsigned value) { return u8(value) + u8(value >> 8); }
inline std::string u32(std::uint32_t value) { return u16(value & 0xFFFF) + u16(value >> 16); }
inline std::string f64(double value) {
  std::string out(8, '\0');
  std::memcpy(out.data(), &value, 8);
  return out;
}
// A string as UTF-16 code units with their count before them (ASCII and
// BMP characters given as code units).
inline std::string wide(const std::u16string& text) {
  std::string out = u32(static_cast<std::uint32_t>(text.size()));
  for (const char16_t unit : text) out += u16(unit);
  return out;
}
inline std::string wide(const std::string& ascii) { return wide(std::u16string(ascii.begin(), ascii.end())); }

// One record: its type and size in 7-bit groups, then the bytes.
inline std::string record(std::uint32_t type, const std::string& data) {
  std::string out;
  out += static_cast<char>((type & 0x7F) | (type > 0x7F ? 0x80 : 0));
  if (type > 0x7F) out += static_cast<char>(type >> 7);
  std::uint32_t size = static_cast<std::uint32_t>(data.size());
  do {
    out += static_cast<char>((size & 0x7F) | (size > 0x7F ? 0x80 : 0));
    size >>= 7;
  } while (size != 0);
  return out + data;
}

// Record bodies used by many tests (rows and columns 0-based, as stored).
inline std::string row(std::uint32_t number, std::uint8_t flags = 0, std::uint32_t style = 0) {
  return record(0, u32(number) + u32(style) + u16(300) + u8(0) + u8(flags) + u8(0) + u32(0));
}
inline std::string cellHead(std::uint32_t column, std::uint32_t style = 0) { return u32(column) + u32(style); }
inline std::string number(std::uint32_t column, double value, std::uint32_t style = 0) {
  return record(5, cellHead(column, style) + f64(value));
}
inline std::string sharedString(std::uint32_t column, std::uint32_t index, std::uint32_t style = 0) {
  return record(7, cellHead(column, style) + u32(index));
}
inline std::string rect(std::uint32_t firstRow, std::uint32_t lastRow, std::uint32_t firstColumn,
                        std::uint32_t lastColumn) {
  return u32(firstRow) + u32(lastRow) + u32(firstColumn) + u32(lastColumn);
}
// A colour as its 8 bytes: kind 2 is RGB, 3 a theme colour, 1 indexed, 0 automatic.
inline std::string color(unsigned kind, unsigned index = 0, std::uint32_t rgb = 0) {
  return u8(kind << 1 | 1) + u8(index) + u16(0) + u8(rgb >> 16) + u8(rgb >> 8) + u8(rgb) + u8(0xFF);
}
inline std::string font(const std::u16string& name, unsigned twips, unsigned flags = 0, unsigned weight = 400,
                        unsigned underline = 0, const std::string& fontColor = color(0), unsigned scheme = 0) {
  return record(43, u16(twips) + u16(flags) + u16(weight) + u16(0) + u8(underline) + u8(2) + u8(0) + u8(0) + fontColor +
                        u8(scheme) + wide(name));
}
inline std::string cellFormat(unsigned numberFormat, unsigned fontId, unsigned fill, unsigned border, unsigned alignment) {
  return record(
      47, u16(0) + u16(numberFormat) + u16(fontId) + u16(fill) + u16(border) + u8(0) + u8(0) + u16(alignment) + u16(0));
}

struct SheetPart {
  SheetPart(std::string sheetName, std::string sheetRecords, std::uint32_t sheetState = 0, std::string sheetRels = "")
      : name(std::move(sheetName)), records(std::move(sheetRecords)), state(sheetState), rels(std::move(sheetRels)) {}
  std::string name;
  std::string records;      // the whole part
  std::uint32_t state = 0;  // 0 visible, 1 hidden, 2 very hidden
  std::string rels;         // relationship items of the sheet part
};

// A sheet part around its cell records and what follows them.
inline std::string sheet(const std::string& cells, const std::string& after = "", const std::string& before = "") {
  return record(129, "") + before + record(145, "") + cells + record(146, "") + after + record(130, "");
}

// The package of a binary workbook; `workbookRecords` go after the sheet
// list, other parts (styles, shared strings) are added by the caller.
inline Parts workbook(const std::vector<SheetPart>& sheets, const std::string& workbookRecords = "",
                      const std::string& beforeSheets = "") {
  Parts parts;
  parts["[Content_Types].xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-excel.sheet.binary.macroEnabled.main\"/>"
      "</Types>";
  parts["_rels/.rels"] = relationships(relationship("rId1", "officeDocument", "xl/workbook.bin"));
  std::string list;
  std::string rels;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    list += record(
        156, u32(sheets[i].state) + u32(static_cast<std::uint32_t>(i + 1)) + wide("rId" + n) + wide(sheets[i].name));
    rels += relationship("rId" + n, "worksheet", "worksheets/sheet" + n + ".bin");
    parts["xl/worksheets/sheet" + n + ".bin"] = sheets[i].records;
    if (!sheets[i].rels.empty()) parts["xl/worksheets/_rels/sheet" + n + ".bin.rels"] = relationships(sheets[i].rels);
  }
  parts["xl/workbook.bin"] = record(131, "") + beforeSheets + record(143, "") + list + record(144, "") +
                             workbookRecords + record(132, "");
  parts["xl/_rels/workbook.bin.rels"] = relationships(rels);
  return parts;
}

inline void addPart(Parts& parts, const std::string& id, const std::string& type, const std::string& name,
                    const std::string& bytes) {
  std::string& rels = parts["xl/_rels/workbook.bin.rels"];
  rels.insert(rels.rfind("</Relationships>"), relationship(id, type, name.substr(3)));
  parts[name] = bytes;
}

// A shared string table of plain strings.
inline std::string sharedStrings(const std::vector<std::string>& texts) {
  std::string out = record(159, u32(static_cast<std::uint32_t>(texts.size())) + u32(0));
  for (const std::string& text : texts) out += record(19, u8(0) + wide(text));
  return out + record(160, "");
}

}  // namespace velmora::testing::xlsb
