#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include "spreadsheet/model/open_workbook.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_access.h"
#include "spreadsheet/model/worksheet.h"
#include "spreadsheet/xls/reader.h"
#include "spreadsheet/sheet_description.h"
#include "spreadsheet/xls_fixture.h"
#include "support/pixel_png.h"
#include "support/scratch_folder.h"
#include "support/xls_convert.h"

namespace velmora {
namespace {

using testing::biffEof;
using testing::biffLabelSst;
using testing::biffNumber;
using testing::biffRecord;
using testing::BiffSheet;
using testing::biffWorkbook;
using testing::Bytes;
using testing::describe;

TEST(XlsReader, ShowsWhatGnumericSavesAsTheXlsxShows) {
  testing::ScratchFolder folder;
  const std::string xlsx = folder.at("book.xlsx"), xls = folder.at("book.xls");
  lxw_workbook* book = workbook_new(xlsx.c_str());
  lxw_worksheet* data = workbook_add_worksheet(book, "データ");
  lxw_worksheet* other = workbook_add_worksheet(book, "Other");

  lxw_format* heading = workbook_add_format(book);
  format_set_bold(heading);
  format_set_font_name(heading, "Arial");
  format_set_font_size(heading, 14);
  format_set_font_color(heading, 0xFF0000);
  lxw_format* boxed = workbook_add_format(book);
  format_set_border(boxed, LXW_BORDER_THIN);
  format_set_bottom(boxed, LXW_BORDER_DOUBLE);
  format_set_bg_color(boxed, 0x00FF00);
  format_set_align(boxed, LXW_ALIGN_CENTER);
  format_set_align(boxed, LXW_ALIGN_VERTICAL_TOP);
  format_set_text_wrap(boxed);
  format_set_num_format(boxed, "0.000");
  lxw_format* marked = workbook_add_format(book);
  format_set_italic(marked);
  format_set_font_strikeout(marked);
  format_set_underline(marked, LXW_UNDERLINE_DOUBLE);
  format_set_bg_color(marked, 0x0000FF);
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "yyyy/mm/dd");
  lxw_format* link = workbook_add_format(book);
  format_set_font_color(link, 0x0000FF);
  format_set_underline(link, LXW_UNDERLINE_SINGLE);

  worksheet_write_string(data, 0, 0, "名前", heading);
  worksheet_write_string(data, 0, 1, "alpha", nullptr);
  // Long enough to run past one record of the string table.
  worksheet_write_string(data, 0, 2, (std::string(9000, 'x') + "終わり").c_str(), nullptr);
  const double numbers[] = {1, -2, 1.5, 0.01, 4e10, 123456789.125, -0.001, 1e-300};
  for (lxw_row_t r = 0; r < std::size(numbers); ++r)
    worksheet_write_number(data, r + 1, 0, numbers[r], r == 1 ? boxed : nullptr);
  worksheet_write_boolean(data, 1, 1, 1, nullptr);
  worksheet_write_boolean(data, 2, 1, 0, marked);
  worksheet_write_formula_num(data, 3, 1, "=A2+A3", nullptr, -1);
  worksheet_write_formula_str(data, 4, 1, "=B1&\"!\"", nullptr, "alpha!");
  lxw_datetime when = {2024, 5, 7, 9, 5, 3};
  worksheet_write_datetime(data, 6, 1, &when, date);
  worksheet_write_blank(data, 9, 3, boxed);
  worksheet_merge_range(data, 10, 0, 11, 2, "merged", nullptr);
  worksheet_write_url(data, 12, 0, "https://example.com/a?b=1", link);
  worksheet_write_url(data, 13, 0, "internal:Other!B2", link);
  worksheet_set_column(data, 0, 2, 20.5, nullptr);
  worksheet_set_column(data, 3, 3, 8.43, nullptr);
  lxw_row_col_options hidden = {1, 0, 0};
  worksheet_set_column_opt(data, 4, 4, 5, nullptr, &hidden);
  worksheet_print_area(data, 0, 0, 9, 3);

  const std::string png = testing::onePixelPng();
  worksheet_write_number(other, 1, 1, 7, nullptr);
  worksheet_set_column(other, 0, 2, 12, nullptr);
  worksheet_insert_image_buffer(other, 3, 1, reinterpret_cast<const unsigned char*>(png.data()), png.size());
  worksheet_hide(other);
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
  testing::saveAsXls(xlsx, xls);

  Application application;
  auto fromXlsx = application.openWorkbook(xlsx);
  auto fromXls = application.openWorkbook(xls);
  const auto sheets = fromXls->worksheets();
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(fromXls->info().sheets[1].state, SheetState::Hidden);
  for (Worksheet* sheet : sheets) {
    const auto shown = describe(*sheet), expected = describe(fromXlsx->sheet(sheet->name()));
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], expected[i]);
  }
  EXPECT_EQ(sheets[0]->printArea(), "$A$1:$D$10");
  EXPECT_EQ(sheets[1]->shapesCount(), 1u);
  // The picture of the hidden sheet, placed from the cells' sizes as the .xlsx anchor places it.
  const auto pictures = [](Worksheet& sheet) {
    std::vector<std::string> out;
    for (const SheetPicture& p : sheet.data().pictures)
      out.push_back(std::to_string(p.row) + ',' + std::to_string(p.column) + ' ' + std::to_string(p.offsetX) + ',' +
                    std::to_string(p.offsetY) + ' ' + std::to_string(p.width) + 'x' + std::to_string(p.height) + ' ' +
                    p.extension + ' ' + *p.bytes);
    return out;
  };
  EXPECT_EQ(pictures(*sheets[1]), pictures(fromXlsx->sheet("Other")));
  EXPECT_EQ(pictures(*sheets[1]).size(), 1u);
  EXPECT_EQ(sheets[0]->range("C1").text().size(), 9000 + std::string("終わり").size());
}

// ---- Records as other writers store them ------------------------------------

class XlsRecords : public ::testing::Test {
 protected:
  // Writes the stream in a compound file and opens it.
  std::unique_ptr<WorkbookReader> open(const std::string& stream) {
    const std::string path = folder_.file("book.xls", testing::compoundFile({{"Workbook", stream}}));
    return openWorkbookFile(path);
  }
  std::unique_ptr<Workbook> book(const std::string& stream) {
    const std::string path = folder_.file("book.xls", testing::compoundFile({{"Workbook", stream}}));
    return application_.openWorkbook(path);
  }
  testing::ScratchFolder folder_;
  Application application_;
};

std::string font(const std::string& name, unsigned twips, unsigned flags = 0, unsigned color = 0x7FFF,
                 unsigned weight = 400, unsigned underline = 0) {
  return biffRecord(
      0x0031, Bytes().u16(twips).u16(flags).u16(color).u16(weight).u16(0).u8(underline).u8(0).u8(0).u8(0).string8(name));
}

// A cell format: font, number format, alignment byte, borders, fill pattern and colours.
std::string xf(unsigned fontIndex, unsigned format = 0, unsigned align = 0x20, std::uint32_t borders = 0,
               unsigned pattern = 0, unsigned fore = 64, unsigned back = 65) {
  return biffRecord(0x00E0, Bytes()
                                .u16(fontIndex)
                                .u16(format)
                                .u16(0x0001)
                                .u8(align)
                                .u8(0)
                                .u8(0)
                                .u8(0)
                                .u32(borders)
                                .u32(pattern << 26)
                                .u16(fore | back << 7));
}

// Five fonts (the fifth is number 5 in records) and 16 formats, the 16th the default cell format.
std::string baseStyles() {
  std::string out;
  for (int i = 0; i < 4; ++i) out += font("Arial", 200);
  out += font("Century", 280, 0x0002 | 0x0008, 10, 700, 0x02);
  for (int i = 0; i < 16; ++i) out += xf(0);
  return out;
}

TEST_F(XlsRecords, StringsRunOnIntoContinueRecords) {
  // The second string starts in single bytes and goes on in two-byte
  // characters in the CONTINUE record, which starts with its option byte;
  // its rich runs and phonetic data follow there too.
  const std::string plain = Bytes().string16("plain");
  const std::string rich = Bytes().u16(6).u8(0x0C).u16(2).u32(3).latin("abc");
  const std::string rest = Bytes().u8(0x01).utf16(u"日本語").u16(0).u16(0).u16(3).u16(5).raw("ph!");
  // A header that ends its record: the characters start the next one, after its option byte.
  const std::string wideHeader = Bytes().u16(2).u8(0x00), wide = Bytes().u8(0x01).utf16(u"\U0001F600");
  std::string table = biffRecord(0x00FC, Bytes().u32(3).u32(3).raw(plain).raw(rich)) +
                      biffRecord(0x003C, rest + wideHeader) + biffRecord(0x003C, wide);
  const std::string cells = biffLabelSst(0, 0, 0) + biffLabelSst(0, 1, 1) + biffLabelSst(0, 2, 2) +
                            biffRecord(0x0204, Bytes().u16(1).u16(0).u16(15).u16(3).u8(1).utf16(u"ラベル"));
  auto reader = open(biffWorkbook(baseStyles() + table, {{"S", cells}}));
  const SharedStrings& strings = reader->sharedStrings();
  ASSERT_EQ(strings.size(), 3u);
  EXPECT_EQ(strings.at(0), "plain");
  EXPECT_EQ(strings.at(1), "abc日本語");
  EXPECT_EQ(strings.at(2), "\U0001F600");
  const auto* runs = strings.runs(1);
  ASSERT_NE(runs, nullptr);
  ASSERT_EQ(runs->size(), 2u);
  EXPECT_EQ((*runs)[0].start, 0u);
  EXPECT_EQ((*runs)[0].font->name, "Arial");
  EXPECT_EQ((*runs)[1].start, 3u);              // the first kanji, after "abc"
  EXPECT_EQ((*runs)[1].font->name, "Century");  // font number 5 is the fifth font
  auto sheet = reader->readSheet(0);
  ASSERT_EQ(sheet->rows.size(), 2u);
  EXPECT_EQ(sheet->localText.at(sheet->cells.at(3).text), "ラベル");

  // The table's count is a claim; a string cut off by the record's end is malformed.
  EXPECT_THROW(open(biffWorkbook(baseStyles() + biffRecord(0x00FC, Bytes().u32(1).u32(1).u16(9).u8(0).latin("ab")),
                                 {{"S", biffLabelSst(0, 0, 0)}}))
                   ->sharedStrings(),
               WorkbookReadError);
}

TEST_F(XlsRecords, CellValuesOfEveryRecordKind) {
  const auto rk = [](std::uint32_t value) { return Bytes().u16(15).u32(value).str(); };
  const std::string mulRk = biffRecord(0x00BD, Bytes()
                                                   .u16(0)
                                                   .u16(0)
                                                   .raw(rk((7u << 2) | 2))
                                                   .raw(rk((static_cast<std::uint32_t>(-3) << 2) | 2))
                                                   .raw(rk((1234u << 2) | 3))  // an integer in hundredths
                                                   .raw(rk(0x3FF80000u))
                                                   .raw(rk(0x3FF80001u))
                                                   .u16(4));
  const auto formula = [](unsigned row, unsigned column, const std::string& value) {
    return biffRecord(0x0006, Bytes().u16(row).u16(column).u16(15).raw(value).u16(0).u32(0).u16(0));
  };
  const auto special = [](unsigned kind, unsigned value) {
    return Bytes().u8(kind).u8(0).u8(value).u8(0).u16(0).u16(0xFFFF).str();
  };
  const std::string records =
      mulRk + biffNumber(1, 0, 2.5) + biffRecord(0x0205, Bytes().u16(1).u16(1).u16(15).u8(1).u8(0)) +  // TRUE
      biffRecord(0x0205, Bytes().u16(1).u16(2).u16(15).u8(0x07).u8(1)) +                               // #DIV/0!
      formula(2, 0, Bytes().f64(42)) + formula(2, 1, special(0, 0)) +
      biffRecord(0x0207, Bytes().u16(5).u8(0).latin("cache")) + formula(2, 2, special(1, 1)) +
      formula(2, 3, special(2, 0x2A)) + formula(2, 4, special(3, 0)) +
      biffRecord(0x00BE, Bytes().u16(3).u16(1).u16(16).u16(17).u16(2)) +
      biffRecord(0x0201, Bytes().u16(4).u16(0).u16(999));  // a format past the table falls back to 0
  auto reader = open(biffWorkbook(baseStyles() + xf(0) + xf(0), {{"S", records}}));
  auto sheet = reader->readSheet(0);
  std::vector<std::string> seen;
  for (const RowRecord& row : sheet->rows) {
    for (std::uint32_t i = 0; i < row.cellCount; ++i) {
      const CellRecord& cell = sheet->cells[row.firstCell + i];
      std::ostringstream text;
      text << row.row << ':' << cell.column << ' ';
      switch (cell.type) {
        case CellType::Blank: text << "blank " << cell.style; break;
        case CellType::Number: text << cell.number; break;
        case CellType::Text: text << '"' << sheet->localText.at(cell.text) << '"'; break;
        case CellType::Boolean: text << (cell.boolean ? "TRUE" : "FALSE"); break;
        case CellType::Error: text << "error " << static_cast<int>(cell.error); break;
      }
      if (cell.flags & CellRecord::kFormula) text << " =";
      seen.push_back(text.str());
    }
  }
  const std::vector<std::string> expected = {"1:1 7",      "1:2 -3",          "1:3 12.34",    "1:4 1.5",
                                             "1:5 0.015",  "2:1 2.5",         "2:2 TRUE",     "2:3 error 2007",
                                             "3:1 42 =",   "3:2 \"cache\" =", "3:3 TRUE =",   "3:4 error 2042 =",
                                             "3:5 \"\" =", "4:2 blank 16",    "4:3 blank 17", "5:1 blank 0"};
  EXPECT_EQ(seen, expected);
}

TEST_F(XlsRecords, SheetLayoutOutOfOrderCellsAndEmbeddedCharts) {
  const std::string chart = testing::biffBof(0x20) + biffNumber(0, 0, 99) + biffEof();  // not the sheet's cells
  const std::string records =
      biffRecord(0x0055, Bytes().u16(10)) + biffRecord(0x0099, Bytes().u16(3000)) +
      biffRecord(0x0200, Bytes().u32(0).u32(1).u16(0).u16(1).u16(0)) +  // claims A1 only
      biffRecord(0x007D, Bytes().u16(1).u16(2).u16(20 * 256).u16(15).u16(0).u16(0)) +
      biffRecord(0x007D, Bytes().u16(3).u16(3).u16(2340).u16(15).u16(1).u16(0)) +
      biffRecord(0x0208, Bytes().u16(6).u16(0).u16(0).u16(300).u32(0).u16(0x0100 | 0x20 | 0x80).u16(16)) +
      // Row 9 has a height of its own (30 points), row 10 follows the sheet's default (18 points).
      biffRecord(0x0225, Bytes().u16(0).u16(360)) +
      biffRecord(0x0208, Bytes().u16(8).u16(0).u16(0).u16(600).u32(0).u16(0x0100 | 0x40).u16(0)) +
      biffRecord(0x0208, Bytes().u16(9).u16(0).u16(0).u16(400).u32(0).u16(0x0100).u16(0)) + biffNumber(2, 3, 1) +
      biffNumber(0, 5, 2) + biffNumber(2, 1, 3) + biffNumber(2, 3, 4) + chart +
      biffRecord(0x00E5, Bytes().u16(2).u16(4).u16(5).u16(0).u16(1).u16(9).u16(7).u16(3).u16(2)) +
      biffRecord(0x01B8, Bytes()
                             .u16(0)
                             .u16(0)
                             .u16(5)
                             .u16(5)
                             .raw(std::string(16, '\x01'))
                             .u32(2)
                             .u32(0x01 | 0x02 | 0x10 | 0x08)
                             .linkString(u"shown")
                             .raw(std::string("\xE0\xC9\xEA\x79\xF9\xBA\xCE\x11\x8C\x82\x00\xAA\x00\x4B\xA9\x0B", 16))
                             .u32(2 * 21)
                             .utf16(u"https://example.com/")
                             .u16(0)
                             .linkString(u"top")) +
      biffRecord(
          0x01B8,
          Bytes().u16(1).u16(1).u16(0).u16(0).raw(std::string(16, '\x01')).u32(2).u32(0x08).linkString(u"'Sheet 2'!A1")) +
      biffRecord(0x01B8, Bytes()
                             .u16(3)
                             .u16(3)
                             .u16(0)
                             .u16(0)
                             .raw(std::string(16, '\x01'))
                             .u32(2)
                             .u32(0x01)
                             .raw(std::string("\x03\x03\0\0\0\0\0\0\xC0\0\0\0\0\0\0\x46", 16))
                             .u16(1)
                             .u32(7)
                             .raw(std::string("up.xls\0", 7))
                             .u16(0xFFFF)
                             .u16(0xDEAD)
                             .raw(std::string(20, '\0'))
                             .u32(0));
  auto reader = open(biffWorkbook(baseStyles() + xf(0), {{"S", records}}));
  auto sheet = reader->readSheet(0);

  ASSERT_EQ(sheet->rows.size(), 3u);
  EXPECT_EQ(sheet->rows[0].row, 1u);
  EXPECT_EQ(sheet->cells[sheet->rows[0].firstCell].column, 6u);
  EXPECT_EQ(sheet->rows[1].row, 3u);
  ASSERT_EQ(sheet->rows[1].cellCount, 2u);
  EXPECT_EQ(sheet->cells[sheet->rows[1].firstCell].number, 3);
  EXPECT_EQ(sheet->cells[sheet->rows[1].firstCell + 1].number, 4);  // the later D3 wins
  EXPECT_EQ(sheet->rows[2].row, 7u);
  EXPECT_TRUE(sheet->rows[2].hidden);
  EXPECT_TRUE(sheet->rows[2].hasStyle);
  EXPECT_EQ(sheet->rows[2].style, 16u);
  EXPECT_EQ(sheet->rows[2].cellCount, 0u);

  EXPECT_EQ(sheet->rowHeights, (std::vector<std::pair<std::uint32_t, double>>{{9, 30.0}}));
  EXPECT_DOUBLE_EQ(sheet->defaultRowHeight, 18);
  EXPECT_EQ(sheet->baseColumnWidth, 10u);
  EXPECT_DOUBLE_EQ(sheet->defaultColumnWidth, 3000 / 256.0);
  ASSERT_EQ(sheet->columns.size(), 2u);
  EXPECT_EQ(sheet->columns[0].first, 2u);
  EXPECT_EQ(sheet->columns[0].last, 3u);
  EXPECT_DOUBLE_EQ(sheet->columns[0].width, 20);
  EXPECT_TRUE(sheet->columns[1].hidden);
  EXPECT_EQ(sheet->merges, (std::vector<CellRect>{{5, 1, 6, 2}, {8, 3, 10, 4}}));

  ASSERT_EQ(sheet->hyperlinks.size(), 3u);
  EXPECT_EQ(sheet->hyperlinks[0].ref, (CellRect{1, 6, 1, 6}));
  EXPECT_EQ(sheet->hyperlinks[0].display, "shown");
  EXPECT_EQ(sheet->hyperlinks[0].address, "https://example.com/");
  EXPECT_EQ(sheet->hyperlinks[0].subAddress, "top");
  EXPECT_EQ(sheet->hyperlinks[1].address, "");
  EXPECT_EQ(sheet->hyperlinks[1].subAddress, "'Sheet 2'!A1");
  EXPECT_EQ(sheet->hyperlinks[2].address, "../up.xls");
}

// Records other readers open: a FORMAT string one byte short keeps what it
// holds, and formulas of the older record type keep their cached values.
TEST_F(XlsRecords, ShortFormatStringsAndOlderFormulaRecords) {
  std::string shortFormat = Bytes().u16(164).string16("0.00_");
  shortFormat.pop_back();  // the last character's byte is missing
  const std::string globals = baseStyles() + biffRecord(0x041E, shortFormat) + xf(0, 164);
  const auto formula = [](unsigned type, unsigned row, double value) {
    // The older type has no reserved field after the options.
    const std::string tail = type == 0x0006 ? Bytes().u16(0).u32(0).u16(0).str() : Bytes().u16(0).u16(0).str();
    return biffRecord(type, Bytes().u16(row).u16(0).u16(16).f64(value).raw(tail));
  };
  auto workbook = book(biffWorkbook(globals, {{"S", formula(0x0006, 0, 1.25) + formula(0x0406, 1, 2.5)}}));
  Worksheet& sheet = workbook->sheet("S");
  EXPECT_EQ(sheet.range("A1").text(), "1.25");
  EXPECT_EQ(sheet.range("A2").value(), CellValue::ofNumber(2.5));
  EXPECT_EQ(sheet.range("A2").text(), "2.50");
}

TEST_F(XlsRecords, StylesFontsFormatsAndPalette) {
  const std::uint32_t borders = 1 | 6 << 4 | 2 << 8 | 13 << 12 | 10u << 16 | 12u << 23;  // line styles, then colours
  const std::string globals =
      biffRecord(0x0022, Bytes().u16(1)) + baseStyles() + biffRecord(0x041E, Bytes().u16(164).string16("0.000\"kg\"")) +
      xf(5, 164, 0x02 | 0x08 | 0x10, borders, 1, 10, 65) +  // centred, wrapped, vertically centred
      xf(3, 14, 0x06 | 0x40, 0, 17, 12, 8) +
      biffRecord(0x0092, Bytes().u16(3).u32(0x00000000).u32(0x00000000).u32(0x00563412));
  auto workbook = book(biffWorkbook(globals, {{"S", biffNumber(0, 0, 1.5, 16) + biffNumber(0, 1, 45000, 17)}}));
  EXPECT_TRUE(workbook->info().date1904);
  Worksheet& sheet = workbook->sheet("S");
  const Range a1 = sheet.range("A1"), b1 = sheet.range("B1");
  EXPECT_EQ(a1.text(), "1.500kg");
  const CellFont font = a1.font();
  EXPECT_EQ(font.name, "Century");
  EXPECT_EQ(font.size, 14);
  EXPECT_EQ(font.bold, true);
  EXPECT_EQ(font.italic, true);
  EXPECT_EQ(font.strikethrough, true);
  EXPECT_EQ(font.underline, -4119);  // double
  EXPECT_EQ(font.color, 0x563412);   // palette entry 10, replaced by the workbook
  EXPECT_EQ(a1.interiorColor(), 0x563412);
  EXPECT_EQ(a1.horizontalAlignment(), -4108);
  EXPECT_EQ(a1.verticalAlignment(), -4108);
  EXPECT_TRUE(workbook->cellFormat(16).wrapText);
  const BorderStyle& lines = workbook->info().styles.borders.at(workbook->cellFormat(16).borderId);
  EXPECT_EQ(lines.left, BorderLine::Thin);
  EXPECT_EQ(lines.right, BorderLine::Double);
  EXPECT_EQ(lines.top, BorderLine::Medium);
  EXPECT_EQ(lines.bottom, BorderLine::SlantDashDot);
  EXPECT_EQ(lines.leftColor, (StyleColor{StyleColor::Kind::Indexed, 0, 10}));
  EXPECT_EQ(lines.rightColor, (StyleColor{StyleColor::Kind::Indexed, 0, 12}));
  EXPECT_EQ(lines.topColor.index, 0u);
  EXPECT_EQ(b1.text(), "2027/3/16");         // 1904 date system
  EXPECT_EQ(b1.horizontalAlignment(), 7);    // centred across the selection
  EXPECT_EQ(b1.verticalAlignment(), -4117);  // distributed
  EXPECT_EQ(b1.interiorColor(), 0x000000);   // a pattern shows its background: palette entry 8
  EXPECT_EQ(b1.font().name, "Arial");
}

TEST_F(XlsRecords, SheetListNamesAndListing) {
  // A1 holding only an empty text, a drawing with one shape after the
  // group's own entry, and a chart sheet.
  const auto officeArt = [](unsigned type, const std::string& body, bool container) {
    return Bytes().u16(container ? 0x000F : 0).u16(type).u32(static_cast<std::uint32_t>(body.size())).raw(body).str();
  };
  const std::string patriarch = officeArt(0xF004, officeArt(0xF00A, Bytes().u32(1024).u32(0x05), false), true);
  const std::string picture = officeArt(0xF004, officeArt(0xF00A, Bytes().u32(1025).u32(0xA00), false), true);
  const std::string drawing = officeArt(0xF002, officeArt(0xF003, patriarch + picture, true), true);
  const std::string drawn = biffRecord(0x0204, Bytes().u16(0).u16(0).u16(15).string16("")) +
                            biffRecord(0x00EC, drawing.substr(0, 40)) + biffRecord(0x003C, drawing.substr(40)) +
                            biffRecord(0x005D, Bytes().u32(0));
  const std::string areas = Bytes()
                                .u8(0x29)
                                .u16(23)
                                .u8(0x3B)
                                .u16(0)
                                .u16(0)
                                .u16(9)
                                .u16(0)
                                .u16(3)
                                .u8(0x3B)
                                .u16(0)
                                .u16(19)
                                .u16(19)
                                .u16(0xC005)
                                .u16(0xC005)
                                .u8(0x10);
  const std::string printArea = biffRecord(
      0x0018,
      Bytes().u16(0x20).u8(0).u8(1).u16(static_cast<unsigned>(areas.size())).u16(0).u16(2).u32(0).u8(0).u8(0x06).raw(areas));
  const std::vector<BiffSheet> sheets = {
      {"Empty", biffRecord(0x0204, Bytes().u16(0).u16(0).u16(15).string16(""))},
      {"Drawn 'x'", drawn, 0, 1},
      {"Chart", biffNumber(0, 0, 1), 2, 2, 0x20},
      {"Macro", biffNumber(0, 0, 1), 1},
      {"Dialog", biffRecord(0x0081, Bytes().u16(0x0010))},
      {"Module", "", 6},
  };
  auto workbook = book(biffWorkbook(baseStyles(), sheets, printArea));
  const auto& info = workbook->info();
  ASSERT_EQ(info.sheets.size(), 5u);  // the program module is no sheet
  const std::vector<std::pair<SheetKind, SheetState>> kinds = {{SheetKind::Worksheet, SheetState::Visible},
                                                               {SheetKind::Worksheet, SheetState::Hidden},
                                                               {SheetKind::Chart, SheetState::VeryHidden},
                                                               {SheetKind::Macro, SheetState::Visible},
                                                               {SheetKind::Dialog, SheetState::Visible}};
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(info.sheets[i].kind, kinds[i].first) << i;
    EXPECT_EQ(info.sheets[i].state, kinds[i].second) << i;
  }
  Worksheet& drawnSheet = workbook->sheet("Drawn 'x'");
  EXPECT_EQ(drawnSheet.printArea(), "$A$1:$D$10,$F$20");
  ASSERT_EQ(info.names.size(), 1u);
  EXPECT_EQ(info.names[0].formula, "'Drawn ''x'''!$A$1:$D$10,'Drawn ''x'''!$F$20");

  std::vector<std::string> names;
  std::uint32_t count = 0;
  ASSERT_TRUE(Fnc_GetSheetNames(nullptr, workbook.get(), "", names, count));
  EXPECT_EQ(names, (std::vector<std::string>{"[S]Drawn 'x'", "[C]Chart"}));
  EXPECT_EQ(drawnSheet.shapesCount(), 1u);
}

TEST_F(XlsRecords, StreamNameInAnyCaseTheRecordsDecideTheVersion) {
  // Writers name a BIFF8 stream "Book" or in capitals; it reads as any other.
  const std::string stream = biffWorkbook(baseStyles(), {{"S", biffNumber(0, 0, 42)}});
  for (const char* name : {"Book", "BOOK", "WORKBOOK", "workbook"}) {
    SCOPED_TRACE(name);
    const std::string path = folder_.file("named.xls", testing::compoundFile({{"Other", ""}, {name, stream}}));
    auto workbook = application_.openWorkbook(path);
    EXPECT_EQ(workbook->sheet("S").range("A1").value(), CellValue::ofNumber(42));
  }
}

// ---- Files it cannot read -------------------------------------------------------

TEST(XlsRefused, ReportsWhyAndCrashesOnNothing) {
  const std::string good = biffWorkbook(baseStyles(), {{"S", biffNumber(0, 0, 1)}});
  const std::string file = testing::compoundFile({{"Workbook", good + std::string(4096, '\0')}});
  const auto patched = [](std::string bytes, std::size_t at, const std::string& with) {
    bytes.replace(at, with.size(), with);
    return bytes;
  };
  const std::string encrypted = biffWorkbook(biffRecord(0x002F, Bytes().u16(1).u16(1)) + baseStyles(), {{"S", ""}});
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
    bool whenSheetIsRead = false;
  };
  const Case cases[] = {
      {"encryption header cut short", testing::compoundFile({{"Workbook", encrypted}}), "malformed"},
      {"BOF of an older version", testing::compoundFile({{"Workbook", testing::biffBof(0x0005, 0x0400) + biffEof()}}),
       "Excel 4.0"},
      {"BIFF4 file", testing::biffBof(0x0005, 0x0400).replace(0, 2, "\x09\x04") + biffEof(), "Excel 4.0"},
      {"no workbook stream", testing::compoundFile({{"Other", good}}), "no workbook"},
      {"record cut off", testing::compoundFile({{"Workbook", good.substr(0, good.size() - 2)}}), "malformed", true},
      {"string index past the table",
       testing::compoundFile({{"Workbook", biffWorkbook(baseStyles(), {{"S", biffLabelSst(0, 0, 0)}})}}),
       "shared string", true},
      {"truncated header", file.substr(0, 300), "damaged"},
      {"sector size", patched(file, 0x1E, Bytes().u16(16)), "damaged"},
      {"directory chain loops", patched(file, 512 + 4 * 1, Bytes().u32(1)), "damaged"},
      {"stream larger than the file", patched(file, 512 * 2 + 128 + 0x78, Bytes().u32(0x7FFFFFF0)), "damaged"},
      {"allocation table beyond the file", patched(file, 0x2C, Bytes().u32(5000)), "damaged"},
      {"stream chain leaves the file", patched(file, 512 + 4 * 2, Bytes().u32(0x00FFFFFF)), "damaged"},
  };
  testing::ScratchFolder folder;
  Application application;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file("refused.xls", c.bytes);
    std::unique_ptr<Workbook> workbook;
    EXPECT_EQ(Fnc_OpenWorkBook(application, path, workbook).ok(), c.whenSheetIsRead);
    try {
      auto reader = openWorkbookFile(path);
      for (std::size_t i = 0; i < reader->info().sheets.size(); ++i) reader->readSheet(i);
      ADD_FAILURE() << "read";
    } catch (const WorkbookReadError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  // The unpatched file reads, so each case above fails for its own fault.
  EXPECT_NO_THROW(openWorkbookFile(folder.file("good.xls", file))->readSheet(0));
}

}  // namespace
}  // namespace velmora
