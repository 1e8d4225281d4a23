#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>

#include "spreadsheet/csv/reader.h"
#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/model/open_workbook.h"
#include "spreadsheet/ods/reader.h"
#include "spreadsheet/xls/reader.h"
#include "spreadsheet/xlsx/package.h"
#include "spreadsheet/xlsx/reader.h"
#include "spreadsheet/xlsx/shared_strings.h"
#include "spreadsheet/xlsx/sheet.h"
#include "spreadsheet/xlsx/xml_stream.h"
#include "spreadsheet/xlsx_fixture.h"
#include "support/pixel_png.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

using testing::Parts;
using testing::ScratchFolder;

class XlsxReaderTest : public ::testing::Test {
 protected:
  std::unique_ptr<WorkbookReader> open(const Parts& parts, const std::string& name = "book.xlsx") {
    const std::string path = scratch_.at(name);
    testing::writeZip(path, parts);
    return openWorkbookFile(path);
  }
  std::unique_ptr<SheetData> sheetOf(const std::string& rows, const std::string& after = "") {
    reader_ = open(testing::oneSheet(rows, after));
    return reader_->readSheet(0);
  }
  ScratchFolder scratch_;
  std::unique_ptr<WorkbookReader> reader_;
};

const CellRecord* cellAt(const SheetData& sheet, std::uint32_t row, std::uint32_t column) {
  for (const RowRecord& r : sheet.rows)
    if (r.row == row)
      for (std::uint32_t i = 0; i < r.cellCount; ++i)
        if (sheet.cells[r.firstCell + i].column == column) return &sheet.cells[r.firstCell + i];
  return nullptr;
}

std::string textOf(WorkbookReader& reader, const SheetData& sheet, const CellRecord& cell) {
  if (cell.type != CellType::Text) return "<not text>";
  if (cell.flags & CellRecord::kLocalText) return sheet.localText.at(cell.text);
  return std::string(reader.sharedStrings().at(cell.text));
}

// ---- A workbook as libxlsxwriter writes it --------------------------------

TEST_F(XlsxReaderTest, ReadsWhatLibxlsxwriterWrites) {
  const std::string path = scratch_.at("written.xlsx");
  lxw_workbook* book = workbook_new(path.c_str());
  lxw_worksheet* first = workbook_add_worksheet(book, "Data");
  lxw_worksheet* second = workbook_add_worksheet(book, "Shapes");
  lxw_chartsheet* chartSheet = workbook_add_chartsheet(book, "Chart");
  lxw_chart* chart = workbook_add_chart(book, LXW_CHART_COLUMN);
  chart_add_series(chart, nullptr, "=Data!$B$1:$B$3");
  chartsheet_set_chart(chartSheet, chart);

  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  format_set_font_name(bold, "Arial");
  format_set_font_size(bold, 14);
  format_set_font_color(bold, 0xFF0000);
  lxw_format* boxed = workbook_add_format(book);
  format_set_border(boxed, LXW_BORDER_THIN);
  format_set_bottom(boxed, LXW_BORDER_DOUBLE);
  format_set_bg_color(boxed, 0x00FF00);
  format_set_align(boxed, LXW_ALIGN_CENTER);
  format_set_align(boxed, LXW_ALIGN_VERTICAL_TOP);
  format_set_text_wrap(boxed);
  format_set_num_format(boxed, "0.000");

  worksheet_write_string(first, 0, 0, "alpha", bold);
  worksheet_write_number(first, 0, 1, 1.5, nullptr);
  worksheet_write_number(first, 1, 1, -2, boxed);
  worksheet_write_number(first, 2, 1, 4e10, nullptr);
  worksheet_write_formula_num(first, 3, 1, "=SUM(B1:B3)", nullptr, 3.25);
  worksheet_write_formula_str(first, 4, 1, "=A1", nullptr, "alpha");
  worksheet_write_boolean(first, 5, 1, 1, nullptr);
  worksheet_write_blank(first, 6, 3, boxed);
  worksheet_merge_range(first, 8, 0, 9, 2, "merged", nullptr);
  worksheet_write_url(first, 10, 0, "https://example.com/a?b=1", nullptr);
  worksheet_write_url(first, 11, 0, "internal:Shapes!B2", nullptr);
  worksheet_set_column(first, 2, 4, 20.5, nullptr);
  lxw_row_col_options hidden = {1, 0, 0};
  worksheet_set_column_opt(first, 6, 6, 5, nullptr, &hidden);
  worksheet_set_row_opt(first, 12, 15, nullptr, &hidden);
  worksheet_print_area(first, 0, 0, 9, 3);

  const std::string png = testing::onePixelPng();
  worksheet_insert_image_buffer(second, 1, 1, reinterpret_cast<const unsigned char*>(png.data()), png.size());
  worksheet_write_comment(second, 3, 3, "note");
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
  testing::keepAsSeed(path);

  auto reader = openWorkbookFile(path);
  const WorkbookInfo& info = reader->info();
  ASSERT_EQ(info.sheets.size(), 3u);
  EXPECT_EQ(info.sheets[0].name, "Data");
  EXPECT_EQ(info.sheets[1].kind, SheetKind::Worksheet);
  EXPECT_EQ(info.sheets[2].kind, SheetKind::Chart);
  EXPECT_FALSE(info.date1904);
  ASSERT_EQ(info.names.size(), 1u);
  EXPECT_EQ(info.names[0].name, "_xlnm.Print_Area");
  EXPECT_EQ(info.names[0].sheetIndex, std::optional<std::uint32_t>(0));
  EXPECT_EQ(info.names[0].formula, "Data!$A$1:$D$10");

  auto data = reader->readSheet(0);
  const CellRecord* a1 = cellAt(*data, 1, 1);
  ASSERT_NE(a1, nullptr);
  EXPECT_EQ(textOf(*reader, *data, *a1), "alpha");
  const Styles& styles = info.styles;
  const FontStyle& font = styles.fonts.at(styles.cellFormats.at(a1->style).fontId);
  EXPECT_EQ(font.name, "Arial");
  EXPECT_EQ(font.size, 14);
  EXPECT_TRUE(font.bold);
  EXPECT_EQ(font.color.kind, StyleColor::Kind::Rgb);
  EXPECT_EQ(font.color.rgb, 0xFF0000u);

  const CellRecord* b2 = cellAt(*data, 2, 2);
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(b2->number, -2);
  const CellFormat& boxedFormat = styles.cellFormats.at(b2->style);
  EXPECT_EQ(boxedFormat.horizontal, HorizontalAlign::Center);
  EXPECT_EQ(boxedFormat.vertical, VerticalAlign::Top);
  EXPECT_TRUE(boxedFormat.wrapText);
  EXPECT_GE(boxedFormat.numberFormatId, 164u);
  bool codeFound = false;
  for (const auto& code : styles.numberFormats)
    codeFound |= code.id == boxedFormat.numberFormatId && code.code == "0.000";
  EXPECT_TRUE(codeFound);
  const BorderStyle& border = styles.borders.at(boxedFormat.borderId);
  EXPECT_EQ(border.left, BorderLine::Thin);
  EXPECT_EQ(border.bottom, BorderLine::Double);
  const FillStyle& fill = styles.fills.at(boxedFormat.fillId);
  EXPECT_EQ(fill.pattern, "solid");
  EXPECT_EQ(fill.foreground.rgb, 0x00FF00u);
  EXPECT_EQ(styles.palette.size(), 64u);
  EXPECT_EQ(styles.palette[18], 0x000080u);
  EXPECT_EQ(styles.themeColors.size(), 12u);

  EXPECT_EQ(cellAt(*data, 3, 2)->number, 4e10);
  const CellRecord* sum = cellAt(*data, 4, 2);
  EXPECT_EQ(sum->number, 3.25);
  EXPECT_TRUE(sum->flags & CellRecord::kFormula);
  EXPECT_EQ(textOf(*reader, *data, *cellAt(*data, 5, 2)), "alpha");
  EXPECT_EQ(cellAt(*data, 6, 2)->type, CellType::Boolean);
  EXPECT_EQ(cellAt(*data, 7, 4)->type, CellType::Blank);

  ASSERT_EQ(data->merges.size(), 1u);
  EXPECT_EQ(data->merges[0], (CellRect{9, 1, 10, 3}));
  ASSERT_EQ(data->hyperlinks.size(), 2u);
  EXPECT_EQ(data->hyperlinks[0].ref, (CellRect{11, 1, 11, 1}));
  EXPECT_EQ(data->hyperlinks[0].address, "https://example.com/a?b=1");
  EXPECT_EQ(data->hyperlinks[1].address, "");
  EXPECT_EQ(data->hyperlinks[1].subAddress, "Shapes!B2");

  ASSERT_EQ(data->columns.size(), 2u);
  EXPECT_EQ(data->columns[0].first, 3u);
  EXPECT_EQ(data->columns[0].last, 5u);
  EXPECT_TRUE(data->columns[0].hasWidth);
  EXPECT_NEAR(data->columns[0].width, 21.285, 0.001);  // libxlsxwriter stores the padded width
  EXPECT_TRUE(data->columns[1].hidden);
  bool hiddenRow = false;
  for (const RowRecord& row : data->rows) hiddenRow |= row.row == 13 && row.hidden;
  EXPECT_TRUE(hiddenRow);
  EXPECT_EQ(data->shapeCount, 0u);

  EXPECT_EQ(reader->readSheet(1)->shapeCount, 2u);  // the picture and the comment
  EXPECT_EQ(reader->readSheet(2)->shapeCount, 1u);
  EXPECT_FALSE(reader->probeSheet(1).empty);
  EXPECT_FALSE(reader->probeSheet(2).empty);
}

// ---- Workbook-level parts -------------------------------------------------

TEST_F(XlsxReaderTest, SheetListKindsStatesNamesAndDateSystem) {
  Parts parts;
  parts["_rels/.rels"] = testing::relationships(testing::relationship("rId1", "officeDocument", "/xl/workbook.xml"));
  parts["xl/workbook.xml"] = std::string("<workbook xmlns=\"") + testing::kMainNs + "\" xmlns:r=\"" + testing::kRelNs +
                             "\"><workbookPr date1904=\"1\"/><sheets>"
                             "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/>"
                             "<sheet name=\"Two\" sheetId=\"2\" state=\"hidden\" r:id=\"rId2\"/>"
                             "<sheet name=\"Macro\" sheetId=\"3\" state=\"veryHidden\" r:id=\"rId3\"/>"
                             "<sheet name=\"Dialog\" sheetId=\"4\" r:id=\"rId4\"/>"
                             "</sheets><definedNames>"
                             "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">Two!$A$1:$B$2</definedName>"
                             "<definedName name=\"Total\">One!$C$3</definedName>"
                             "<definedName name=\"Orphan\" localSheetId=\"9\">One!$A$1</definedName>"
                             "</definedNames></workbook>";
  parts["xl/_rels/workbook.xml.rels"] = testing::relationships(
      testing::relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
      testing::relationship("rId2", "chartsheet", "/xl/chartsheets/sheet1.xml") +
      testing::relationship("rId3", "http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet",
                            "macrosheets/sheet1.xml") +
      testing::relationship("rId4", "dialogsheet", "./dialogsheets/../dialogsheets/sheet1.xml"));
  // Zip tools do not always keep the case of part names.
  parts["XL/Worksheets/Sheet1.xml"] = testing::worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
  parts["xl/chartsheets/sheet1.xml"] = "<chartsheet/>";
  parts["xl/macrosheets/sheet1.xml"] = testing::worksheet("<row r=\"2\"><c r=\"B2\"><v>7</v></c></row>");
  parts["xl/dialogsheets/sheet1.xml"] = "<dialogsheet/>";
  auto reader = open(parts, "book.xlsm");
  const WorkbookInfo& info = reader->info();
  ASSERT_EQ(info.sheets.size(), 4u);
  const SheetKind kinds[] = {SheetKind::Worksheet, SheetKind::Chart, SheetKind::Macro, SheetKind::Dialog};
  const SheetState states[] = {SheetState::Visible, SheetState::Hidden, SheetState::VeryHidden, SheetState::Visible};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(info.sheets[i].kind, kinds[i]) << i;
    EXPECT_EQ(info.sheets[i].state, states[i]) << i;
  }
  EXPECT_TRUE(info.date1904);
  ASSERT_EQ(info.names.size(), 2u);  // the name local to a missing sheet refers to nothing
  EXPECT_EQ(info.names[0].sheetIndex, std::optional<std::uint32_t>(1));
  EXPECT_EQ(info.names[0].formula, "Two!$A$1:$B$2");
  EXPECT_FALSE(info.names[1].sheetIndex.has_value());
  EXPECT_EQ(reader->readSheet(0)->cells.at(0).number, 1);
  EXPECT_EQ(reader->readSheet(2)->cells.at(0).number, 7);
  EXPECT_TRUE(reader->readSheet(3)->cells.empty());
  // Without a styles part every table still has the entry style 0 names.
  EXPECT_EQ(info.styles.cellFormats.size(), 1u);
  EXPECT_EQ(info.styles.fonts.size(), 1u);
  EXPECT_TRUE(info.styles.themeColors.empty());
}

TEST_F(XlsxReaderTest, StylesThemeAndCustomPalette) {
  Parts parts = testing::oneSheet("<row r=\"1\"><c r=\"A1\" s=\"1\"/><c r=\"B1\" s=\"99\"/></row>");
  testing::addWorkbookPart(
      parts, "rIdS", "styles", "xl/styles.xml",
      std::string("<styleSheet xmlns=\"") + testing::kMainNs +
          "\">"
          "<numFmts count=\"1\"><numFmt numFmtId=\"3\" formatCode=\"#,##0.0\"/></numFmts>"
          "<fonts><font><sz val=\"11\"/><name val=\"Calibri\"/><scheme val=\"minor\"/></font>"
          "<font><i/><b val=\"0\"/><strike/><u val=\"double\"/><color theme=\"4\" tint=\"-0.25\"/><sz val=\"9.5\"/>"
          "<name val=\"Meiryo\"/><scheme val=\"major\"/></font></fonts>"
          "<fills><fill><patternFill/></fill><fill><patternFill patternType=\"gray125\"><fgColor indexed=\"10\"/>"
          "<bgColor indexed=\"64\"/></patternFill></fill>"
          "<fill><gradientFill degree=\"90\"><stop position=\"0\"><color rgb=\"FF112233\"/></stop>"
          "<stop position=\"1\"><color theme=\"1\"/></stop></gradientFill></fill></fills>"
          "<borders><border><left/><right/></border><border><start style=\"hair\"/><end style=\"slantDashDot\"/>"
          "<top style=\"mediumDashDotDot\"/><bottom style=\"bogus\"/></border></borders>"
          "<cellStyleXfs><xf fontId=\"1\"><alignment horizontal=\"right\"/></xf></cellStyleXfs>"
          "<cellXfs><xf numFmtId=\"0\" fontId=\"0\"/>"
          "<xf numFmtId=\"3\" fontId=\"1\" fillId=\"1\" borderId=\"1\" applyAlignment=\"0\">"
          "<alignment horizontal=\"distributed\" vertical=\"center\" wrapText=\"true\"/></xf>"
          "<xf fontId=\"7\" fillId=\"2\" borderId=\"9\"/></cellXfs>"
          "<dxfs><dxf><font><b/></font><fill><patternFill patternType=\"solid\"/></fill></dxf></dxfs>"
          "<colors><indexedColors><rgbColor rgb=\"FF010203\"/><rgbColor rgb=\"FFA0B0C0\"/></indexedColors>"
          "<mruColors><color rgb=\"FF445566\"/></mruColors></colors></styleSheet>");
  testing::addWorkbookPart(
      parts, "rIdT", "theme", "xl/theme/theme1.xml",
      "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
      "<a:clrScheme name=\"x\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
      "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"44546A\"/></a:dk2>"
      "<a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2><a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1>"
      "<a:accent2><a:srgbClr val=\"ED7D31\"/></a:accent2><a:accent3><a:srgbClr val=\"A5A5A5\"/></a:accent3>"
      "<a:accent4><a:srgbClr val=\"FFC000\"/></a:accent4><a:accent5><a:srgbClr val=\"5B9BD5\"/></a:accent5>"
      "<a:accent6><a:srgbClr val=\"70AD47\"/></a:accent6><a:hlink><a:srgbClr val=\"0563C1\"/></a:hlink>"
      "<a:folHlink><a:srgbClr val=\"954F72\"/></a:folHlink></a:clrScheme>"
      "<a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Calibri Light\"/><a:ea typeface=\"\"/>"
      "<a:font script=\"Hang\" typeface=\"Malgun\"/><a:font script=\"Jpan\" typeface=\"游ゴシック Light\"/>"
      "</a:majorFont><a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"Meiryo\"/>"
      "<a:font script=\"Jpan\" typeface=\"游ゴシック\"/></a:minorFont></a:fontScheme></a:themeElements>"
      "<a:extraClrSchemeLst><a:extraClrScheme><a:clrScheme name=\"y\"><a:dk1><a:srgbClr val=\"123456\"/></a:dk1>"
      "</a:clrScheme></a:extraClrScheme></a:extraClrSchemeLst></a:theme>");
  auto reader = open(parts);
  const Styles& styles = reader->info().styles;
  ASSERT_EQ(styles.cellFormats.size(), 3u);
  const CellFormat& format = styles.cellFormats[1];
  EXPECT_EQ(format.numberFormatId, 3u);
  EXPECT_EQ(format.horizontal, HorizontalAlign::Distributed);
  EXPECT_EQ(format.vertical, VerticalAlign::Center);
  EXPECT_TRUE(format.wrapText);
  ASSERT_EQ(styles.numberFormats.size(), 1u);
  EXPECT_EQ(styles.numberFormats[0].code, "#,##0.0");

  ASSERT_EQ(styles.fonts.size(), 2u);  // the dxf's font is not a cell font
  const FontStyle& font = styles.fonts[1];
  EXPECT_EQ(font.name, "Meiryo");
  EXPECT_EQ(font.size, 9.5);
  EXPECT_TRUE(font.italic);
  EXPECT_FALSE(font.bold);
  EXPECT_TRUE(font.strike);
  EXPECT_EQ(font.underline, Underline::Double);
  EXPECT_EQ(font.color, (StyleColor{StyleColor::Kind::Theme, 0, 4, -0.25}));
  EXPECT_EQ(font.scheme, FontScheme::Major);
  EXPECT_EQ(styles.fonts[0].scheme, FontScheme::Minor);
  EXPECT_EQ(styles.majorFont.latin, "Calibri Light");
  EXPECT_EQ(styles.majorFont.eastAsian, "");
  EXPECT_EQ(styles.majorFont.japanese, "游ゴシック Light");  // not the Korean face
  EXPECT_EQ(styles.minorFont.latin, "Calibri");
  EXPECT_EQ(styles.minorFont.eastAsian, "Meiryo");
  EXPECT_EQ(styles.minorFont.japanese, "游ゴシック");

  ASSERT_EQ(styles.fills.size(), 3u);
  EXPECT_EQ(styles.fills[1].pattern, "gray125");
  EXPECT_EQ(styles.fills[1].foreground, (StyleColor{StyleColor::Kind::Indexed, 0, 10, 0}));
  EXPECT_EQ(styles.fills[1].background, (StyleColor{StyleColor::Kind::Indexed, 0, 64, 0}));
  EXPECT_EQ(styles.fills[2].pattern, "linearGradient");
  EXPECT_EQ(styles.fills[2].foreground.rgb, 0x112233u);
  EXPECT_EQ(styles.fills[2].background, (StyleColor{StyleColor::Kind::Theme, 0, 1, 0}));

  const BorderStyle& border = styles.borders.at(1);
  EXPECT_EQ(border.left, BorderLine::Hair);
  EXPECT_EQ(border.right, BorderLine::SlantDashDot);
  EXPECT_EQ(border.top, BorderLine::MediumDashDotDot);
  EXPECT_EQ(border.bottom, BorderLine::None);

  // Ids that name no entry fall back to entry 0.
  EXPECT_EQ(styles.cellFormats[2].fontId, 0u);
  EXPECT_EQ(styles.cellFormats[2].fillId, 2u);
  EXPECT_EQ(styles.cellFormats[2].borderId, 0u);

  EXPECT_EQ(styles.palette[0], 0x010203u);
  EXPECT_EQ(styles.palette[1], 0xA0B0C0u);
  EXPECT_EQ(styles.palette[2], 0xFF0000u);  // the rest stays standard
  EXPECT_EQ(styles.themeColors, (std::vector<std::uint32_t>{0xFFFFFF, 0x000000, 0xE7E6E6, 0x44546A, 0x4472C4, 0xED7D31,
                                                            0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47, 0x0563C1, 0x954F72}));
  auto data = reader->readSheet(0);
  ASSERT_EQ(data->cells.size(), 1u);  // style 99 is no style: B1 is nothing
  EXPECT_EQ(data->cells[0].style, 1u);
}

// ---- Texts -----------------------------------------------------------------

TEST_F(XlsxReaderTest, SharedStringsRichRunsPhoneticsAndEscapes) {
  Parts parts =
      testing::oneSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>3</v></c></row>");
  testing::addWorkbookPart(
      parts, "rIdSS", "sharedStrings", "xl/sharedStrings.xml",
      std::string("<sst xmlns=\"") + testing::kMainNs +
          "\" count=\"5\" uniqueCount=\"5\">"
          "<si><t xml:space=\"preserve\"> plain </t></si>"
          "<si><r><t>Bold</t></r><r><rPr><b/><sz val=\"14\"/><color rgb=\"FF0000FF\"/><rFont val=\"Meiryo\"/></rPr>"
          "<t xml:space=\"preserve\"> and </t></r><r><rPr><i/></rPr><t>more</t></r></si>"
          "<si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\"/></si>"
          "<si><t>a_x000D__x000A_b_x005F_x0041_c_xD83D__xDE00_d_x0041e_xDC00_</t></si>"
          "<si><t>lead</t><r><rPr><u/></rPr><t>run</t></r></si>"
          "</sst>");
  auto reader = open(parts);
  const SharedStrings& strings = reader->sharedStrings();
  ASSERT_EQ(strings.size(), 5u);
  EXPECT_EQ(strings.at(0), " plain ");
  EXPECT_EQ(strings.runs(0), nullptr);
  EXPECT_EQ(strings.at(1), "Bold and more");
  const auto* runs = strings.runs(1);
  ASSERT_NE(runs, nullptr);
  ASSERT_EQ(runs->size(), 3u);
  EXPECT_FALSE((*runs)[0].font.has_value());
  EXPECT_EQ((*runs)[1].start, 4u);
  ASSERT_TRUE((*runs)[1].font.has_value());
  EXPECT_TRUE((*runs)[1].font->bold);
  EXPECT_EQ((*runs)[1].font->size, 14);
  EXPECT_EQ((*runs)[1].font->name, "Meiryo");
  EXPECT_EQ((*runs)[1].font->color.rgb, 0x0000FFu);
  EXPECT_EQ((*runs)[2].start, 9u);
  EXPECT_TRUE((*runs)[2].font->italic);
  EXPECT_FALSE((*runs)[2].font->bold);
  EXPECT_EQ(strings.at(2), "東京");
  EXPECT_EQ(strings.at(3),
            "a\r\nb_x0041_c\xF0\x9F\x98\x80"
            "d_x0041e\xEF\xBF\xBD");
  EXPECT_EQ(strings.at(4), "leadrun");
  ASSERT_NE(strings.runs(4), nullptr);
  ASSERT_EQ(strings.runs(4)->size(), 2u);
  EXPECT_EQ(strings.runs(4)->at(0).start, 0u);
  EXPECT_EQ(strings.runs(4)->at(1).start, 4u);
  EXPECT_EQ(strings.runs(4)->at(1).font->underline, Underline::Single);
  auto data = reader->readSheet(0);
  EXPECT_EQ(data->cells[1].text, 3u);
}

// ---- Cells -----------------------------------------------------------------

TEST_F(XlsxReaderTest, CellValueTypes) {
  struct Case {
    const char* cell;
    CellType type;
    double number;
    const char* text;  // local text, or error text for errors
    bool formula;
  };
  const Case cases[] = {
      {"<c r=\"A1\"><v>12.5</v></c>", CellType::Number, 12.5, "", false},
      {"<c r=\"A1\" t=\"n\"><v> -1E-3 </v></c>", CellType::Number, -0.001, "", false},
      {"<c r=\"A1\"><f>1+1</f><v>2</v></c>", CellType::Number, 2, "", true},
      {"<c r=\"A1\" t=\"str\"><f>A2</f><v>x_x0031_y</v></c>", CellType::Text, 0, "x1y", true},
      {"<c r=\"A1\" t=\"str\"><f>A2</f><v></v></c>", CellType::Text, 0, "", true},
      {"<c r=\"A1\" t=\"inlineStr\"><is><t>in</t><r><rPr><b/></rPr><t>line</t></r><rPh><t>x</t></rPh></is></c>",
       CellType::Text, 0, "inline", false},
      {"<c r=\"A1\" t=\"b\"><v>1</v></c>", CellType::Boolean, 1, "", false},
      {"<c r=\"A1\" t=\"b\"><f>TRUE()</f><v>0</v></c>", CellType::Boolean, 0, "", true},
      {"<c r=\"A1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>", CellType::Error, 0, "#DIV/0!", true},
      {"<c r=\"A1\" t=\"e\"><v>#N/A</v></c>", CellType::Error, 0, "#N/A", false},
      {"<c r=\"A1\" t=\"e\"><v>#SPILL!</v></c>", CellType::Text, 0, "#SPILL!", false},
      {"<c r=\"A1\" t=\"d\"><v>1900-01-01</v></c>", CellType::Number, 1, "", false},
      {"<c r=\"A1\" t=\"d\"><v>1900-03-01T12:00:00</v></c>", CellType::Number, 61.5, "", false},
      {"<c r=\"A1\" t=\"d\"><v>2024-02-29T06:00:00.000Z</v></c>", CellType::Number, 45351.25, "", false},
      {"<c r=\"A1\"><f>A2</f></c>", CellType::Blank, 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    auto data = sheetOf(std::string("<row r=\"1\">") + c.cell + "</row>");
    ASSERT_EQ(data->cells.size(), 1u);
    const CellRecord& cell = data->cells[0];
    EXPECT_EQ(cell.type, c.type);
    EXPECT_EQ((cell.flags & CellRecord::kFormula) != 0, c.formula);
    if (c.type == CellType::Number) {
      EXPECT_DOUBLE_EQ(cell.number, c.number);
    } else if (c.type == CellType::Boolean) {
      EXPECT_EQ(cell.boolean, c.number != 0);
    } else if (c.type == CellType::Text) {
      EXPECT_EQ(textOf(*reader_, *data, cell), c.text);
    } else if (c.type == CellType::Error) {
      EXPECT_EQ(cell.error, std::string_view(c.text) == "#N/A" ? CellError::NA : CellError::Div0);
    }
  }
}

TEST_F(XlsxReaderTest, DatesInThe1904System) {
  auto reader = open(testing::workbookParts(
      {{1, {"S", testing::worksheet("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>1904-01-02</v></c></row>")}}},
      "<workbookPr date1904=\"true\"/>"));
  EXPECT_EQ(reader->readSheet(0)->cells.at(0).number, 1);
}

TEST_F(XlsxReaderTest, RowsAndCellsWithoutReferencesUnsortedAndDuplicated) {
  // No dimension element, references left out, rows and cells out of order.
  auto data = sheetOf(
      "<row><c><v>1</v></c><c><v>2</v></c><c r=\"E1\"><v>5</v></c><c><v>6</v></c></row>"
      "<row r=\"4\" s=\"0\" customFormat=\"1\" hidden=\"1\"/>"
      "<row><c r=\"C5\"><v>3</v></c><c r=\"A5\"><v>1</v></c><c r=\"C5\"><v>33</v></c></row>"
      "<row r=\"3\"><c r=\"B3\" s=\"0\"/><c r=\"C3\"><v>9</v></c></row>"
      "<row r=\"7\"><c r=\"A7\" s=\"0\"/></row>"
      "<row r=\"5\"><c r=\"B5\"><v>2</v></c></row>");
  std::vector<std::uint32_t> rows;
  for (const RowRecord& row : data->rows) rows.push_back(row.row);
  EXPECT_EQ(rows, (std::vector<std::uint32_t>{1, 3, 4, 5}));
  const RowRecord& first = data->rows[0];
  ASSERT_EQ(first.cellCount, 4u);
  EXPECT_EQ(data->cells[first.firstCell + 1].column, 2u);
  EXPECT_EQ(data->cells[first.firstCell + 3].column, 6u);
  EXPECT_EQ(data->cells[first.firstCell + 3].number, 6);
  EXPECT_EQ(data->rows[1].cellCount, 1u);  // B3 with style 0 and no value is nothing
  EXPECT_TRUE(data->rows[2].hidden);
  EXPECT_TRUE(data->rows[2].hasStyle);
  const RowRecord& fifth = data->rows[3];
  ASSERT_EQ(fifth.cellCount, 3u);
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(data->cells[fifth.firstCell + i].column, i + 1);
  EXPECT_EQ(data->cells[fifth.firstCell + 2].number, 33);  // the later C5 wins
}

TEST_F(XlsxReaderTest, ColumnsDefaultsMergesAndLinksFromXml) {
  Parts parts = testing::workbookParts(
      {{1,
        {"S", testing::worksheet(
                  "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
                  "<mergeCells><mergeCell ref=\"C3:B2\"/><mergeCell ref=\"D4\"/></mergeCells>"
                  "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rId9\" location=\"part\" display=\"Go\"/>"
                  "<hyperlink ref=\"B1:B2\" location=\"'My Sheet'!A1\"/></hyperlinks>",
                  "<dimension ref=\"A1:Z999\"/><sheetFormatPr defaultColWidth=\"12.5\" baseColWidth=\"10\"/>"
                  "<cols><col min=\"5\" max=\"6\" width=\"3\" customWidth=\"1\"/><col min=\"2\" max=\"5\" hidden=\"1\" "
                  "style=\"0\"/></cols>")}}});
  parts["xl/worksheets/_rels/sheet1.xml.rels"] =
      testing::relationships(testing::relationship("rId9", "hyperlink", "mailto:a@b.example", true));
  auto reader = open(parts);
  auto data = reader->readSheet(0);
  EXPECT_EQ(data->defaultColumnWidth, 12.5);
  EXPECT_EQ(data->baseColumnWidth, 10u);
  ASSERT_EQ(data->columns.size(), 2u);
  EXPECT_EQ(data->columns[0].first, 2u);
  EXPECT_EQ(data->columns[0].last, 5u);
  EXPECT_FALSE(data->columns[0].hasWidth);
  EXPECT_TRUE(data->columns[0].hasStyle);
  EXPECT_EQ(data->columns[1].first, 6u);  // the overlap stays with the first range
  EXPECT_EQ(data->columns[1].width, 3);
  EXPECT_EQ(data->merges, (std::vector<CellRect>{{2, 2, 3, 3}, {4, 4, 4, 4}}));
  ASSERT_EQ(data->hyperlinks.size(), 2u);
  EXPECT_EQ(data->hyperlinks[0].address, "mailto:a@b.example");
  EXPECT_EQ(data->hyperlinks[0].subAddress, "part");
  EXPECT_EQ(data->hyperlinks[0].display, "Go");
  EXPECT_EQ(data->hyperlinks[1].ref, (CellRect{1, 2, 2, 2}));
  EXPECT_EQ(data->hyperlinks[1].subAddress, "'My Sheet'!A1");
}

// ---- Emptiness probe -------------------------------------------------------

TEST_F(XlsxReaderTest, ProbeDecisions) {
  const std::string drawing =
      "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
      "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
      "<mc:AlternateContent><mc:Choice Requires=\"a14\"><xdr:twoCellAnchor/></mc:Choice>"
      "<mc:Fallback><xdr:twoCellAnchor/></mc:Fallback></mc:AlternateContent><xdr:oneCellAnchor/></xdr:wsDr>";
  const std::string comments = std::string("<comments xmlns=\"") + testing::kMainNs +
                               "\"><authors/><commentList><comment ref=\"A1\"/></commentList></comments>";
  // Form controls: drawn in a legacy VML drawing, and in newer files also
  // listed under <controls> (a fallback repeating each one).
  const auto vml = [](const std::string& shapes) {
    return "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
           "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">" +
           shapes + "</xml>";
  };
  const auto shape = [](const std::string& type) {
    return "<v:shape type=\"#_x0000_t201\"><v:textbox><div>Button</div></v:textbox><x:ClientData ObjectType=\"" + type +
           "\"><x:Anchor>1, 0, 1, 0, 3, 0, 3, 0</x:Anchor></x:ClientData></v:shape>";
  };
  const std::string controls =
      "<controls><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
      "<mc:Choice Requires=\"x14\"><control shapeId=\"1025\" r:id=\"rId9\" name=\"Button 1\"/>"
      "<control shapeId=\"1026\" r:id=\"rId8\" name=\"Check Box 2\"/></mc:Choice>"
      "<mc:Fallback><control shapeId=\"1025\" r:id=\"rId9\" name=\"Button 1\"/>"
      "<control shapeId=\"1026\" r:id=\"rId8\" name=\"Check Box 2\"/></mc:Fallback>"
      "</mc:AlternateContent></controls>";
  struct Case {
    const char* what;
    std::string rows;
    std::string after;
    std::string rels;
    bool empty;
    std::uint32_t shapes;
  };
  const Case cases[] = {
      {"no cells", "", "", "", true, 0},
      {"A1 number", "<row r=\"1\"><c r=\"A1\"><v>0</v></c></row>", "", "", false, 0},
      {"A1 formatted only", "<row r=\"1\"><c r=\"A1\" s=\"1\"/></row>", "", "", true, 0},
      {"A1 empty text", "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>\"\"</f><v></v></c></row>", "", "", true, 0},
      {"A1 empty shared text", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "", "", true, 0},
      {"A1 shared text", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>", "", "", false, 0},
      {"B1 formatted", "<row r=\"1\"><c r=\"B1\" s=\"1\"/></row>", "", "", false, 0},
      {"style 0 cells only", "<row r=\"1\"><c r=\"A1\" s=\"0\"/><c r=\"C1\" s=\"0\"/></row>", "", "", true, 0},
      {"a drawing", "", "<drawing r:id=\"rId1\"/>",
       testing::relationship("rId1", "drawing", "../drawings/drawing1.xml"), false, 2},
      {"a comment", "", "<legacyDrawing r:id=\"rId2\"/>", testing::relationship("rId2", "comments", "../comments1.xml"),
       false, 1},
      {"a comment with its note drawn", "", "<legacyDrawing r:id=\"rId3\"/>",
       testing::relationship("rId2", "comments", "../comments1.xml") +
           testing::relationship("rId3", "vmlDrawing", "../drawings/vmlDrawing2.vml"),
       false, 1},
      {"a button drawn", "", "<legacyDrawing r:id=\"rId3\"/>",
       testing::relationship("rId3", "vmlDrawing", "../drawings/vmlDrawing1.vml"), false, 2},
      {"buttons drawn and listed", "", "<legacyDrawing r:id=\"rId3\"/>" + controls,
       testing::relationship("rId3", "vmlDrawing", "../drawings/vmlDrawing1.vml"), false, 2},
      {"controls listed only", "", controls, "", false, 2},
      {"controls in VML that is not well-formed", "", "<legacyDrawing r:id=\"rId3\"/>",
       testing::relationship("rId3", "vmlDrawing", "../drawings/vmlDrawing3.vml"), false, 2},
      {"many controls in VML that is not well-formed", "", "<legacyDrawing r:id=\"rId3\"/>",
       testing::relationship("rId3", "vmlDrawing", "../drawings/vmlDrawing4.vml"), false, 20000},
      {"a note only", "", "<legacyDrawing r:id=\"rId3\"/>",
       testing::relationship("rId3", "vmlDrawing", "../drawings/vmlDrawing2.vml"), true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parts parts = testing::oneSheet(c.rows, c.after);
    parts["xl/drawings/drawing1.xml"] = drawing;
    parts["xl/comments1.xml"] = comments;
    parts["xl/drawings/vmlDrawing1.vml"] = vml(shape("Button") + shape("Checkbox"));
    parts["xl/drawings/vmlDrawing2.vml"] = vml(shape("Note"));
    parts["xl/drawings/vmlDrawing3.vml"] =
        vml("<v:shape><v:textbox><div>a<br>b</div></v:textbox><x:ClientData ObjectType='Button'/></v:shape>" +
            shape("Note") + shape("Drop"));
    std::string radios = "<br>";  // read from the bytes, across the chunks they are inflated in
    for (int i = 0; i < 20000; ++i) radios += "<x:ClientData ObjectType='Radio'/>";
    parts["xl/drawings/vmlDrawing4.vml"] = vml(radios);
    if (!c.rels.empty()) parts["xl/worksheets/_rels/sheet1.xml.rels"] = testing::relationships(c.rels);
    testing::addWorkbookPart(parts, "rIdS", "styles", "xl/styles.xml",
                             "<styleSheet><cellXfs><xf/><xf fontId=\"0\"/></cellXfs></styleSheet>");
    testing::addWorkbookPart(parts, "rIdSS", "sharedStrings", "xl/sharedStrings.xml",
                             "<sst><si><t></t></si><si><t>x</t></si></sst>");
    auto reader = open(parts);
    EXPECT_EQ(reader->probeSheet(0).empty, c.empty);
    EXPECT_EQ(reader->readSheet(0)->shapeCount, c.shapes);
  }
}

// A drawing that shows one large image at many anchors holds its bytes
// once, however many relationships name the part; another image is held
// apart.
TEST_F(XlsxReaderTest, PicturesOfOneImagePartShareItsBytes) {
  const std::string large = testing::onePixelPng() + std::string(std::size_t{3} << 20, '\0');
  const auto anchor = [](int row, const char* id) {
    return "<xdr:oneCellAnchor><xdr:from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" + std::to_string(row) +
           "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"95250\" cy=\"95250\"/><xdr:pic><xdr:blipFill>"
           "<a:blip r:embed=\"" +
           id + "\"/></xdr:blipFill></xdr:pic><xdr:clientData/></xdr:oneCellAnchor>";
  };
  std::string anchors;
  for (int i = 0; i < 2000; ++i) anchors += anchor(i, i % 2 == 0 ? "rId1" : "rId2");
  anchors += anchor(2000, "rId3");
  Parts parts = testing::oneSheet("", "<drawing r:id=\"rId1\"/>");
  parts["xl/worksheets/_rels/sheet1.xml.rels"] =
      testing::relationships(testing::relationship("rId1", "drawing", "../drawings/drawing1.xml"));
  parts["xl/drawings/drawing1.xml"] =
      "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
      anchors + "</xdr:wsDr>";
  parts["xl/drawings/_rels/drawing1.xml.rels"] =
      testing::relationships(testing::relationship("rId1", "image", "../media/image1.png") +
                             testing::relationship("rId2", "image", "../media/image1.png") +
                             testing::relationship("rId3", "image", "../media/image2.png"));
  parts["xl/media/image1.png"] = large;
  parts["xl/media/image2.png"] = testing::onePixelPng();
  const auto sheet = open(parts)->readSheet(0);
  ASSERT_EQ(sheet->pictures.size(), 2001u);
  std::set<const std::string*> buffers;
  for (const SheetPicture& picture : sheet->pictures) buffers.insert(picture.bytes.get());
  EXPECT_EQ(buffers.size(), 2u);
  EXPECT_EQ(*sheet->pictures.front().bytes, large);
  EXPECT_EQ(*sheet->pictures.back().bytes, testing::onePixelPng());
  EXPECT_EQ(sheet->pictures[1999].row, 2000u);
}

TEST_F(XlsxReaderTest, ProbeStopsAtTheFirstDecidingCell) {
  // The malformed cell after B1 is never reached by the probe, but reading
  // the sheet meets it.
  auto reader = open(testing::oneSheet("<row r=\"1\"><c r=\"B1\"><v>1</v></c><c r=\"ZZZZ1\"/></row>"));
  EXPECT_FALSE(reader->probeSheet(0).empty);
  EXPECT_THROW(reader->readSheet(0), WorkbookReadError);
}

TEST_F(XlsxReaderTest, ProbeReadsTheSharedStringsOnlyUpToA1s) {
  // Listing a large workbook must not read its whole string table: the table
  // below is damaged after A1's string, which only a full read meets.
  const auto withStrings = [](const std::string& a1Index, const std::string& table) {
    Parts parts = testing::oneSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>" + a1Index + "</v></c></row>");
    testing::addWorkbookPart(parts, "rIdSS", "sharedStrings", "xl/sharedStrings.xml", table);
    return parts;
  };
  const std::string damaged = "<sst><si><t></t></si><si><t>x</t></si><si><t>y</t></broken></si></sst>";
  auto reader = open(withStrings("1", damaged));
  EXPECT_FALSE(reader->probeSheet(0).empty);
  EXPECT_THROW(reader->sharedStrings(), WorkbookReadError);
  EXPECT_TRUE(open(withStrings("0", damaged))->probeSheet(0).empty);
  EXPECT_THROW(open(withStrings("5", "<sst><si><t>x</t></si></sst>"))->probeSheet(0), WorkbookReadError);

  // A table already read answers the probe as well.
  const std::string good = "<sst><si><t></t></si><si><t>x</t></si></sst>";
  for (const auto& [index, empty] : {std::pair{"0", true}, std::pair{"1", false}}) {
    auto full = open(withStrings(index, good));
    ASSERT_EQ(full->sharedStrings().size(), 2u);
    EXPECT_EQ(full->probeSheet(0).empty, empty) << index;
  }
}

TEST_F(XlsxReaderTest, ALargeStringTableReadBesideTheSheetGivesWhatReadingInStepGives) {
  // Over a MiB of strings that do not repeat, so the table is read on a
  // thread of its own while the sheet is parsed.
  std::string table = "<sst>";
  std::string rows;
  for (std::uint32_t i = 0; i < 40000; ++i) {
    table += "<si><t>text " + std::to_string(i * 7919u % 1000003u) + " of the table</t></si>";
    if (i % 1000 == 0)
      rows += "<row r=\"" + std::to_string(i / 1000 + 1) + "\"><c r=\"A" + std::to_string(i / 1000 + 1) +
              "\" t=\"s\"><v>" + std::to_string(i) + "</v></c></row>";
  }
  const auto withTable = [&](const std::string& strings) {
    Parts parts = testing::oneSheet(rows);
    testing::addWorkbookPart(parts, "rIdSS", "sharedStrings", "xl/sharedStrings.xml", strings);
    return parts;
  };
  ASSERT_GT(table.size(), 1u << 20);
  const std::string good = table + "</sst>";
  for (const bool fromMemory : {false, true}) {
    SCOPED_TRACE(fromMemory ? "from memory" : "from a file");
    const std::string path = scratch_.at("strings.xlsx");
    testing::writeZip(path, withTable(good));
    auto reader = fromMemory ? openXlsxBuffer(testing::readBytes(path)) : openWorkbookFile(path);
    const auto sheet = reader->readSheet(0);
    ASSERT_EQ(reader->sharedStrings().size(), 40000u);
    EXPECT_EQ(textOf(*reader, *sheet, *cellAt(*sheet, 40, 1)),
              "text " + std::to_string(39000u * 7919u % 1000003u) + " of the table");
  }

  // A damaged table fails where reading it in step fails (the sheet checks
  // its indices against it), with the same reason.
  auto damaged = open(withTable(table + "<si><t>x</t></broken></sst>"), "damaged.xlsx");
  try {
    damaged->readSheet(0);
    ADD_FAILURE() << "a damaged table was read";
  } catch (const WorkbookReadError& error) {
    EXPECT_NE(std::string(error.what()).find("xl/sharedStrings.xml is not well-formed XML"), std::string::npos)
        << error.what();
  }

  // A file replaced since it was opened gives no second handle: its parts
  // are read from the first one, as before.
  const std::string path = scratch_.at("replaced.xlsx");
  testing::writeZip(path, withTable(good));
  auto package = XlsxPackage::openFile(path);
  ASSERT_NE(package->openTwin(), nullptr);
  testing::writeZip(path, withTable(table + "<si><t>one more</t></si></sst>"));
  EXPECT_EQ(package->openTwin(), nullptr);
}

// ---- Damaged, hostile and foreign input ------------------------------------

// What other readers open stays readable: controls and embedded objects
// whose anchors use drawing elements named like sheet elements, an empty
// shared-string index, an inline string with a stray value, a sheet entry
// without a part beside real sheets.
TEST_F(XlsxReaderTest, LenientWhereOtherReadersAre) {
  const std::string anchor =
      "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
      "<mc:Choice Requires=\"x14\"><oleObject progId=\"Package\" shapeId=\"1025\" r:id=\"rId9\"><objectPr>"
      "<anchor moveWithCells=\"1\"><from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>2</xdr:row>"
      "<xdr:rowOff>0</xdr:rowOff></from><to><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>5</xdr:row>"
      "<xdr:rowOff>0</xdr:rowOff></to></anchor></objectPr></oleObject></mc:Choice>"
      "<mc:Fallback><oleObject progId=\"Package\" shapeId=\"1025\" r:id=\"rId9\"/></mc:Fallback>"
      "</mc:AlternateContent>";
  const std::string xdr = " xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\"";
  std::string sheet = testing::worksheet(
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v/></c><c r=\"B1\" t=\"s\"><v>0</v></c>"
      "<c r=\"C1\" t=\"inlineStr\"><v>1.</v><is><t>1.</t></is></c><c r=\"D1\" t=\"inlineStr\"><v>only</v></c></row>",
      "<oleObjects>" + anchor + "</oleObjects><controls>" + anchor + "</controls>",
      "<cols><col min=\"1\" max=\"1\" width=\"20\" customWidth=\"1\"/></cols>");
  sheet.insert(sheet.find(" xmlns:r="), xdr);
  Parts parts = testing::workbookParts({{1, {"Data", sheet}}, {3, {"After", testing::worksheet("")}}});
  // A macro module listed as a sheet, with no part behind it, between the two.
  std::string& workbook = parts["xl/workbook.xml"];
  workbook.insert(workbook.find("<sheet name=\"After\""), "<sheet name=\"Module1\" sheetId=\"2\" r:id=\"rId2\"/>");
  workbook.insert(workbook.find("</workbook>"),
                  "<definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"2\">After!$A$1</definedName>"
                  "</definedNames>");
  testing::addWorkbookPart(parts, "rIdS", "sharedStrings", "xl/sharedStrings.xml",
                           std::string("<sst xmlns=\"") + testing::kMainNs + "\"><si><t>zero</t></si></sst>");
  reader_ = open(parts);
  const WorkbookInfo& info = reader_->info();
  ASSERT_EQ(info.sheets.size(), 2u);
  EXPECT_EQ(info.sheets[1].name, "After");
  ASSERT_EQ(info.names.size(), 1u);
  EXPECT_EQ(info.names[0].sheetIndex, 1u);  // still the sheet "After"

  auto data = reader_->readSheet(0);
  const CellRecord* a1 = cellAt(*data, 1, 1);
  EXPECT_TRUE(a1 == nullptr || a1->type == CellType::Blank);
  EXPECT_EQ(textOf(*reader_, *data, *cellAt(*data, 1, 2)), "zero");
  EXPECT_EQ(textOf(*reader_, *data, *cellAt(*data, 1, 3)), "1.");
  EXPECT_EQ(textOf(*reader_, *data, *cellAt(*data, 1, 4)), "only");
  ASSERT_EQ(data->columns.size(), 1u);
  EXPECT_EQ(data->columns[0].first, 1u);
  EXPECT_EQ(data->columns[0].last, 1u);
  EXPECT_DOUBLE_EQ(data->columns[0].width, 20);
}

// Templates and macro-enabled workbooks and templates are the same package
// with other content types (and a macro part that is never read).
TEST_F(XlsxReaderTest, TemplatesAndMacroWorkbooksReadAsWorkbooks) {
  const std::pair<const char*, const char*> kinds[] = {
      {"book.xltx", "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"},
      {"book.xltm", "application/vnd.ms-excel.template.macroEnabled.main+xml"},
      {"book.xlsm", "application/vnd.ms-excel.sheet.macroEnabled.main+xml"},
  };
  for (const auto& [name, type] : kinds) {
    SCOPED_TRACE(name);
    Parts parts = testing::oneSheet("<row r=\"1\"><c r=\"A1\"><v>42</v></c></row>");
    parts["[Content_Types].xml"] = std::string(
                                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"") +
                                   type + "\"/></Types>";
    parts["xl/vbaProject.bin"] = std::string("\xD0\xCF\x11\xE0 not a project", 18);
    auto reader = open(parts, name);
    auto data = reader->readSheet(0);
    const CellRecord* a1 = cellAt(*data, 1, 1);
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->number, 42);
  }
}

TEST_F(XlsxReaderTest, MalformedInputIsAReadError) {
  const std::string good = testing::worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
  struct Case {
    const char* what;
    std::string sheet;
    bool failsOnOpen;
  };
  const Case cases[] = {
      {"row beyond the sheet", testing::worksheet("<row r=\"1048577\"><c><v>1</v></c></row>"), false},
      {"row number zero", testing::worksheet("<row r=\"0\"/>"), false},
      {"row after the last one", testing::worksheet("<row r=\"1048576\"/><row/>"), false},
      {"four column letters", testing::worksheet("<row r=\"1\"><c r=\"AAAA1\"><v>1</v></c></row>"), false},
      {"column beyond XFD", testing::worksheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"), false},
      {"cell beyond XFD without reference",
       testing::worksheet("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>"), false},
      {"cell in the wrong row", testing::worksheet("<row r=\"2\"><c r=\"A1\"><v>1</v></c></row>"), false},
      {"bad number", testing::worksheet("<row r=\"1\"><c r=\"A1\"><v>1x</v></c></row>"), false},
      {"shared index beyond the table", testing::worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>"), false},
      {"column range beyond the sheet", testing::worksheet("", "", "<cols><col min=\"1\" max=\"16385\"/></cols>"), false},
      {"unclosed element", "<worksheet><sheetData><row>", false},
      {"entity declaration",
       "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
       "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData>"
       "</worksheet>",
       false},
      {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE w SYSTEM \"file:///etc/passwd\"><worksheet/>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parts parts = testing::oneSheet("");
    parts["xl/worksheets/sheet1.xml"] = c.sheet;
    auto reader = open(parts);
    EXPECT_THROW(reader->readSheet(0), WorkbookReadError);
  }

  Parts doctypeWorkbook = testing::oneSheet("");
  doctypeWorkbook["xl/workbook.xml"].insert(doctypeWorkbook["xl/workbook.xml"].find("<workbook"),
                                            "<!DOCTYPE workbook>");
  Parts noWorkbook = testing::oneSheet("");
  noWorkbook.erase("xl/workbook.xml");
  Parts noSheetPart = testing::oneSheet("");
  noSheetPart.erase("xl/worksheets/sheet1.xml");
  Parts badStyles = testing::oneSheet("");
  testing::addWorkbookPart(badStyles, "rIdS", "styles", "xl/styles.xml", "<styleSheet><fonts></styleSheet>");
  for (const Parts* parts : {&doctypeWorkbook, &noWorkbook, &noSheetPart, &badStyles})
    EXPECT_THROW(open(*parts), WorkbookReadError);
}

TEST_F(XlsxReaderTest, ForeignAndDamagedFilesAreReadErrors) {
  const std::string path = scratch_.at("book.xlsx");
  testing::writeZip(path, testing::oneSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
  const std::string bytes = testing::readBytes(path);
  ASSERT_NO_THROW(openWorkbookFile(path));

  const std::string ole = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0');
  const std::string inputs[] = {"", "plain text, not a workbook", ole, bytes.substr(0, bytes.size() / 2),
                                bytes.substr(0, bytes.size() - 10)};
  for (const std::string& input : inputs) {
    const std::string file = scratch_.file("damaged.xlsx", input);
    EXPECT_THROW(openWorkbookFile(file), WorkbookReadError) << input.size();
  }
  EXPECT_THROW(openWorkbookFile(scratch_.at("missing.xlsx")), WorkbookReadError);

  // A changed byte inside a compressed part fails its check sum.
  std::string corrupt = bytes;
  const auto at = corrupt.find("xl/worksheets/sheet1.xml");
  ASSERT_NE(at, std::string::npos);
  corrupt[at + 24 + 30 + 5] = static_cast<char>(corrupt[at + 24 + 30 + 5] ^ 0x55);
  const std::string file = scratch_.file("corrupt.xlsx", corrupt);
  EXPECT_THROW(
      {
        auto reader = openWorkbookFile(file);
        reader->readSheet(0);
      },
      WorkbookReadError);
}

TEST_F(XlsxReaderTest, EncryptedEntriesAreReadErrors) {
  const std::string path = scratch_.at("locked.xlsx");
  testing::writeZip(path, testing::oneSheet(""));
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), 0, &error);
  ASSERT_NE(archive, nullptr);
  const zip_int64_t index = zip_name_locate(archive, "xl/workbook.xml", 0);
  ASSERT_GE(index, 0);
  if (zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, "secret") != 0) {
    zip_discard(archive);
    GTEST_SKIP() << "libzip here cannot encrypt";
  }
  ASSERT_EQ(zip_close(archive), 0);
  EXPECT_THROW(openWorkbookFile(path), WorkbookReadError);
}

// The caps hold however the zip headers describe the parts.
TEST_F(XlsxReaderTest, InflationCaps) {
  const std::string path = scratch_.at("big.xlsx");
  const std::string zeros(4u << 20, '0');
  testing::writeZip(path, {{"a.xml", zeros}, {"b.xml", zeros}, {"small.xml", "<x/>"}});
  auto readAll = [&](XlsxLimits limits, const char* part) {
    auto package = XlsxPackage::openFile(path, limits);
    auto stream = package->open(part);
    std::string buffer(65536, '\0');
    std::uint64_t total = 0;
    while (const std::size_t got = stream->pull(buffer.data(), buffer.size())) total += got;
    return total;
  };
  EXPECT_EQ(readAll({}, "a.xml"), zeros.size());
  XlsxLimits partCap;
  partCap.maxPartBytes = 1u << 20;
  EXPECT_THROW(readAll(partCap, "a.xml"), WorkbookReadError);
  XlsxLimits ratioCap;
  ratioCap.ratioCheckFrom = 1u << 20;
  ratioCap.maxRatio = 100;  // zeros compress far better than 100:1
  EXPECT_THROW(readAll(ratioCap, "a.xml"), WorkbookReadError);
  EXPECT_EQ(readAll(ratioCap, "small.xml"), 4u);

  XlsxLimits totalCap;
  totalCap.maxTotalBytes = 6u << 20;
  auto package = XlsxPackage::openFile(path, totalCap);
  std::string buffer(65536, '\0');
  for (const char* part : {"a.xml", "a.xml"}) {  // a part read again counts once
    auto stream = package->open(part);
    while (stream->pull(buffer.data(), buffer.size()) > 0) {
    }
  }
  auto second = package->open("b.xml");
  EXPECT_THROW(while (second->pull(buffer.data(), buffer.size()) > 0){}, WorkbookReadError);

  // A central directory that claims more than the cap is refused before inflating.
  std::string bytes = testing::readBytes(path);
  const auto directory = bytes.find("PK\x01\x02");
  ASSERT_NE(directory, std::string::npos);
  bytes.replace(directory + 24, 4, "\xF0\xFF\xFF\x7F", 4);  // about 2 GiB
  testing::writeBytes(path, bytes);
  auto lying = XlsxPackage::openFile(path);
  EXPECT_THROW(lying->open("a.xml"), WorkbookReadError);
}

// Numbers read exactly as from_chars reads them, plain decimals of up to
// 15 digits (the quick way) and everything else alike; what from_chars
// refuses is a malformed sheet.
TEST_F(XlsxReaderTest, NumbersReadAsFromChars) {
  const char* texts[] = {"0",
                         "-0",
                         "42",
                         "-7",
                         "0.1",
                         "0.638",
                         "40505.88",
                         "-1234.375",
                         "123456789012345",
                         "12345678.9012345",
                         "0.00000000000001",
                         "1234567890123456",
                         "9007199254740993",
                         "0.1000000000000000055511",
                         "1e5",
                         "-2.5E-3",
                         "007.50",
                         ".5",
                         "5.",
                         " 12 ",
                         "+3",
                         "1.2.3",
                         "--1",
                         "0x10",
                         "1,5",
                         "inf",
                         "nan"};
  for (const char* text : texts) {
    std::string_view trimmed = text;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    if (!trimmed.empty() && trimmed.front() == '+') trimmed.remove_prefix(1);
    double expected = 0;
    const auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), expected);
    const bool accepted = result.ec == std::errc() && result.ptr == trimmed.data() + trimmed.size() &&
                          std::isfinite(expected);
    const std::string rows = std::string("<row r=\"1\"><c r=\"A1\"><v>") + text + "</v></c></row>";
    if (!accepted) {
      EXPECT_THROW(sheetOf(rows), WorkbookReadError) << text;
      continue;
    }
    const auto data = sheetOf(rows);
    ASSERT_EQ(data->cells.size(), 1u) << text;
    const double read = data->cells[0].number;
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text << ": " << read << " != " << expected;
  }

  // Many decimals of every length up to 16 digits and every place of the point.
  std::mt19937_64 random(5);
  std::vector<std::string> many;
  std::string rows;
  for (std::uint32_t row = 1; row <= 3000; ++row) {
    const int length = 1 + static_cast<int>(random() % 16);
    std::string digits;
    for (int i = 0; i < length; ++i) digits += static_cast<char>('0' + random() % 10);
    const auto point = static_cast<std::size_t>(random() % static_cast<std::uint64_t>(length));
    if (point > 0) digits.insert(point, ".");
    many.push_back((random() % 2 ? "-" : "") + digits);
    rows += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\"><v>" + many.back() +
            "</v></c></row>";
  }
  const auto data = sheetOf(rows);
  ASSERT_EQ(data->cells.size(), many.size());
  for (std::size_t i = 0; i < many.size(); ++i) {
    double expected = 0;
    std::from_chars(many[i].data(), many[i].data() + many[i].size(), expected);
    const double read = data->cells[i].number;
    ASSERT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << many[i];
  }
}

// A large part is inflated on a thread ahead of the parser: what a parse
// returns, and every error it throws, are those of inflating in step.
TEST_F(XlsxReaderTest, InflatingAheadReadsAndFailsAsInStep) {
  class Counter : public XmlHandler {
   public:
    explicit Counter(std::size_t stopAt, bool throwAtStop) : stopAt_(stopAt), throwAtStop_(throwAtStop) {}
    std::size_t elements = 0;
    std::size_t digits = 0;
    void startElement(std::string_view, const char**) override {
      if (++elements == stopAt_) {
        if (throwAtStop_) throw std::runtime_error("handler failed");
        stop();
      }
      collect();
    }
    void endElement(std::string_view name) override {
      if (name == "c") digits += text().size();
      stopCollecting();
    }

   private:
    std::size_t stopAt_;
    bool throwAtStop_;
  };
  // Numbers that do not repeat, so the part stays large when compressed too.
  std::string cells;
  for (std::uint32_t i = 0; i < 200000; ++i) cells += "<c>" + std::to_string(i * 7919u % 1000003u) + "</c>";
  const std::string whole = "<x>" + cells + "</x>";
  ASSERT_GT(whole.size(), 2u << 20);
  const std::string path = scratch_.at("large.xlsx");
  testing::writeZip(path, {{"whole.xml", whole},
                           {"unclosed.xml", "<x>" + cells + "<c></x>"},
                           {"spaces.xml", "<x>" + std::string(12u << 20, ' ') + "</x>"}});
  // A digit changed in a stored part leaves it well-formed: only its check
  // sum, at its end, tells.
  const std::string storedPath = scratch_.at("stored.xlsx");
  testing::writeZip(storedPath, {{"whole.xml", whole}}, false);
  std::string corrupt = testing::readBytes(storedPath);
  const auto digit = corrupt.find("<c>", corrupt.size() / 2) + 3;
  corrupt[digit] = corrupt[digit] == '1' ? '2' : '1';
  const std::string corruptPath = scratch_.file("corrupt.xlsx", corrupt);
  XlsxLimits ratioCap;
  ratioCap.maxRatio = 100;  // blanks compress far better

  struct Case {
    const char* name;
    const std::string* file;
    const char* part;
    XlsxLimits limits;
    std::size_t stopAt;
    bool throwAtStop;
  };
  const std::size_t never = static_cast<std::size_t>(-1);
  const Case cases[] = {
      {"read to the end", &path, "whole.xml", {}, never, false},
      {"stopped by the handler", &path, "whole.xml", {}, 1000, false},
      {"handler's exception", &path, "whole.xml", {}, 150000, true},
      {"malformed at the end", &path, "unclosed.xml", {}, never, false},
      {"damaged", &corruptPath, "whole.xml", {}, never, false},
      {"ratio cap", &path, "spaces.xml", ratioCap, never, false},
  };
  const auto outcome = [](const Case& c, XmlStream::Inflate inflate) {
    auto package = XlsxPackage::openFile(*c.file, c.limits);
    Counter counter(c.stopAt, c.throwAtStop);
    std::string result;
    try {
      result = XmlStream::parse(*package, c.part, counter, inflate) ? "to the end" : "stopped";
    } catch (const std::exception& error) {
      result = error.what();
    }
    return result + ", " + std::to_string(counter.elements) + " elements, " + std::to_string(counter.digits) + " digits";
  };
  for (const Case& c : cases) {
    const std::string inStep = outcome(c, XmlStream::Inflate::InStep);
    EXPECT_EQ(outcome(c, XmlStream::Inflate::Ahead), inStep) << c.name;
  }
  EXPECT_EQ(outcome(cases[0], XmlStream::Inflate::Ahead),
            "to the end, 200001 elements, " + std::to_string(cells.size() - 200000 * 7) + " digits");
  EXPECT_NE(outcome(cases[4], XmlStream::Inflate::Ahead).find("is damaged"), std::string::npos);
  EXPECT_NE(outcome(cases[5], XmlStream::Inflate::Ahead).find("ratio cap"), std::string::npos);
}

TEST(XlsxPartNames, ResolveAgainstTheSourcePart) {
  EXPECT_EQ(resolvePartName("xl/workbook.xml", "worksheets/sheet1.xml"), "xl/worksheets/sheet1.xml");
  EXPECT_EQ(resolvePartName("xl/worksheets/sheet1.xml", "../drawings/d.xml"), "xl/drawings/d.xml");
  EXPECT_EQ(resolvePartName("xl/workbook.xml", "/xl/styles.xml"), "xl/styles.xml");
  EXPECT_EQ(resolvePartName("", "xl/./workbook.xml"), "xl/workbook.xml");
  EXPECT_EQ(resolvePartName("xl/workbook.xml", "../../../x.xml"), "x.xml");
}

TEST(XlsxCellReferences, ParseAndRejectLimits) {
  struct Case {
    const char* text;
    bool ok;
    std::uint32_t row, column;
  };
  const Case cases[] = {{"A1", true, 1, 1},
                        {"XFD1048576", true, 1048576, 16384},
                        {"ab12", true, 12, 28},
                        {"XFE1", false, 0, 0},
                        {"A1048577", false, 0, 0},
                        {"A0", false, 0, 0},
                        {"AAAA1", false, 0, 0},
                        {"1A", false, 0, 0},
                        {"A", false, 0, 0},
                        {"A1:", false, 0, 0},
                        {"A99999999999", false, 0, 0},
                        {"$A$1", false, 0, 0}};
  for (const Case& c : cases) {
    std::uint32_t row = 0, column = 0;
    EXPECT_EQ(parseCellReference(c.text, row, column), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(std::make_pair(row, column), std::make_pair(c.row, c.column)) << c.text;
    }
  }
}

// ---- Inputs the fuzzer once broke ---------------------------------------------

TEST(FuzzRegressions, ReplayWithoutCrashing) {
  const std::filesystem::path folder = std::filesystem::path(VELMORA_TESTS_DIR) / "spreadsheet/fuzz_regressions";
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename() == "README.md") continue;
    SCOPED_TRACE(entry.path().string());
    try {
      // Each file goes to the reader its fuzz target fed: .xlsx packages,
      // .xls files, or bare .xls workbook streams (.biff).
      std::string bytes = testing::readBytes(entry.path().string());
      const std::string extension = entry.path().extension().string();
      CsvOptions csv;
      if (extension == ".csv" && !bytes.empty()) {
        csv.separator = (bytes[0] & 1) != 0 ? '\t' : ',';
        bytes.erase(0, 1);
      }
      auto reader = extension == ".xls"    ? openXlsBuffer(std::move(bytes))
                    : extension == ".biff" ? openXlsWorkbookStream(std::move(bytes))
                    : extension == ".ods"  ? openOdsBuffer(std::move(bytes))
                    : extension == ".csv"  ? openCsvBuffer(std::move(bytes), csv)
                                           : openXlsxBuffer(std::move(bytes));
      reader->sharedStrings();
      for (std::size_t i = 0; i < reader->info().sheets.size(); ++i) {
        reader->probeSheet(i);
        reader->readSheet(i);
      }
    } catch (const WorkbookReadError&) {
    }
  }
}

}  // namespace
}  // namespace velmora
