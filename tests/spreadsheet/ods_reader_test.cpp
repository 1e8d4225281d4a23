// OpenDocument spreadsheets through the object model: workbooks saved as
// .ods by another producer must read as their .xlsx sources do, and
// hand-written parts cover what that producer does not write.

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <set>

#include "spreadsheet/model/conditional_looks.h"
#include "spreadsheet/model/formula_engine.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/worksheet.h"
#include "spreadsheet/ods/condition_text.h"
#include "spreadsheet/ods/reader.h"
#include "support/scratch_folder.h"
#include "support/xls_convert.h"
#include "xlsx_fixture.h"

namespace velmora {
namespace {

const char* kOdsNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\"";

// content.xml with automatic styles and the tables of the body.
std::string content(const std::string& styles, const std::string& tables) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content") + kOdsNamespaces +
         "><office:automatic-styles>" + styles + "</office:automatic-styles><office:body><office:spreadsheet>" +
         tables + "</office:spreadsheet></office:body></office:document-content>";
}

testing::Parts odsParts(const std::string& contentXml) {
  return {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
          {"content.xml", contentXml},
          {"META-INF/manifest.xml",
           "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
           "<manifest:file-entry manifest:full-path=\"/\" "
           "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/></manifest:manifest>"}};
}

std::string withoutQuotes(std::string text) {
  std::erase(text, '\'');
  return text;
}

class OdsFile : public ::testing::Test {
 protected:
  std::unique_ptr<Workbook> openParts(const testing::Parts& parts) {
    const std::string path = folder.at("book" + std::to_string(++count_) + ".ods");
    testing::writeZip(path, parts);
    return application.openWorkbook(path);
  }
  std::unique_ptr<Workbook> openContent(const std::string& styles, const std::string& tables) {
    return openParts(odsParts(content(styles, tables)));
  }

  testing::ScratchFolder folder;
  Application application;
  int count_ = 0;
};

// ---- Workbooks saved as .ods by Gnumeric ---------------------------------------

TEST_F(OdsFile, SavedByGnumericReadsAsItsXlsxSource) {
  const std::string xlsx = folder.at("source.xlsx");
  lxw_workbook* book = workbook_new(xlsx.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, "売上");
  lxw_format* title = workbook_add_format(book);
  format_set_bold(title);
  format_set_italic(title);
  format_set_font_color(title, 0xC00000);
  format_set_bg_color(title, 0xFFFF00);
  format_set_font_name(title, "ＭＳ ゴシック");
  format_set_font_size(title, 14);
  lxw_format* underlined = workbook_add_format(book);
  format_set_underline(underlined, LXW_UNDERLINE_SINGLE);
  format_set_font_strikeout(underlined);
  lxw_format* thousands = workbook_add_format(book);
  format_set_num_format(thousands, "#,##0.00");
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "yyyy/m/d");
  lxw_format* time = workbook_add_format(book);
  format_set_num_format(time, "h:mm");
  lxw_format* percent = workbook_add_format(book);
  format_set_num_format(percent, "0.0%");
  lxw_format* red = workbook_add_format(book);
  format_set_font_color(red, 0x0000FF);
  lxw_format* fill = workbook_add_format(book);
  format_set_bg_color(fill, 0xDDEBF7);

  worksheet_write_string(sheet, 0, 0, "見出し", title);
  worksheet_write_string(sheet, 0, 1, "two  spaces\tand a tab", nullptr);
  worksheet_write_string(sheet, 0, 2, "line one\nline two", nullptr);
  worksheet_write_number(sheet, 1, 0, 1234.5, thousands);
  worksheet_write_number(sheet, 1, 1, 45419, date);
  worksheet_write_number(sheet, 1, 2, 0.4375, time);
  worksheet_write_number(sheet, 1, 3, 0.125, percent);
  worksheet_write_number(sheet, 1, 4, -42, nullptr);
  worksheet_write_boolean(sheet, 2, 0, 1, nullptr);
  worksheet_write_formula_num(sheet, 2, 1, "=A2*2", nullptr, 2469);
  worksheet_write_string(sheet, 2, 2, "struck", underlined);
  worksheet_write_string(sheet, 2, 3, "blue", red);
  worksheet_write_blank(sheet, 2, 4, fill);
  worksheet_merge_range(sheet, 3, 0, 4, 2, "merged", nullptr);
  worksheet_write_url(sheet, 5, 0, "https://example.com/a?b=1&c=2", nullptr);
  worksheet_write_url(sheet, 6, 0, "internal:'売上'!C3", nullptr);
  lxw_rich_string_tuple plain = {nullptr, const_cast<char*>("plain ")};
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  lxw_rich_string_tuple strong = {bold, const_cast<char*>("bold")};
  lxw_rich_string_tuple* rich[] = {&plain, &strong, nullptr};
  worksheet_write_rich_string(sheet, 7, 0, rich, nullptr);
  worksheet_print_area(sheet, 0, 0, 7, 4);
  worksheet_set_column(sheet, 1, 1, 20, nullptr);
  lxw_worksheet* hidden = workbook_add_worksheet(book, "Hidden");
  worksheet_write_string(hidden, 0, 0, "h", nullptr);
  worksheet_hide(hidden);
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
  const std::string ods = folder.at("saved.ods");
  testing::saveAsOds(xlsx, ods);

  auto source = application.openWorkbook(xlsx);
  auto saved = application.openWorkbook(ods);
  const auto sourceSheets = source->worksheets();
  const auto savedSheets = saved->worksheets();
  ASSERT_EQ(savedSheets.size(), sourceSheets.size());
  for (std::size_t i = 0; i < sourceSheets.size(); ++i) {
    EXPECT_EQ(savedSheets[i]->name(), sourceSheets[i]->name());
    EXPECT_EQ(savedSheets[i]->info().state, sourceSheets[i]->info().state);
  }
  Worksheet& from = *sourceSheets[0];
  Worksheet& to = *savedSheets[0];
  EXPECT_EQ(to.printArea(), from.printArea());
  const CellRect used = from.usedRange().rect();
  EXPECT_EQ(to.usedRange().rect(), used);
  for (std::uint32_t row = used.firstRow; row <= used.lastRow; ++row) {
    for (std::uint32_t column = used.firstColumn; column <= used.lastColumn; ++column) {
      const Range a = from.cell(row, column);
      const Range b = to.cell(row, column);
      SCOPED_TRACE(a.address());
      EXPECT_EQ(b.value(), a.value());
      EXPECT_EQ(b.text(), a.text());
      const CellFont fa = a.font(), fb = b.font();
      EXPECT_EQ(fb.name, fa.name);
      EXPECT_EQ(fb.size, fa.size);
      EXPECT_EQ(fb.bold, fa.bold);
      EXPECT_EQ(fb.italic, fa.italic);
      EXPECT_EQ(fb.underline, fa.underline);
      EXPECT_EQ(fb.strikethrough, fa.strikethrough);
      EXPECT_EQ(fb.color, fa.color);
      EXPECT_EQ(b.interiorColorIndex(), a.interiorColorIndex());
      EXPECT_EQ(b.interiorColor(), a.interiorColor());
      EXPECT_EQ(b.mergeArea().address(), a.mergeArea().address());
      const auto la = a.hyperlinks(), lb = b.hyperlinks();
      ASSERT_EQ(lb.size(), la.size());
      for (std::size_t i = 0; i < la.size(); ++i) {
        EXPECT_EQ(lb[i].address, la[i].address);
        // Gnumeric writes "'売上'!C3" as "#売上.C3": the same place.
        EXPECT_EQ(withoutQuotes(lb[i].subAddress), withoutQuotes(la[i].subAddress));
      }
    }
  }
  // Gnumeric writes its own default width for columns without one, and
  // gives link cells top alignment; set widths survive.
  EXPECT_EQ(to.columnWidthPoints(2), from.columnWidthPoints(2));
}

// ---- Hand-written parts ------------------------------------------------------

TEST_F(OdsFile, ValueTypesAndDataStylesShowAsTheSpreadsheetShowsThem) {
  const std::string styles =
      "<number:number-style style:name=\"N2\"><number:number number:decimal-places=\"2\" "
      "number:min-integer-digits=\"1\" number:grouping=\"true\"/></number:number-style>"
      "<number:percentage-style style:name=\"P0\"><number:number number:decimal-places=\"0\" "
      "number:min-integer-digits=\"1\"/><number:text>%</number:text></number:percentage-style>"
      "<number:currency-style style:name=\"C0P\"><number:currency-symbol>¥</number:currency-symbol>"
      "<number:number number:decimal-places=\"0\" number:min-integer-digits=\"1\" number:grouping=\"true\"/>"
      "</number:currency-style>"
      "<number:currency-style style:name=\"C0\"><style:text-properties fo:color=\"#ff0000\"/>"
      "<number:text>-</number:text><number:currency-symbol>¥</number:currency-symbol>"
      "<number:number number:decimal-places=\"0\" number:min-integer-digits=\"1\" number:grouping=\"true\"/>"
      "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"C0P\"/></number:currency-style>"
      "<number:date-style style:name=\"D1\"><number:year number:style=\"long\"/><number:text>年</number:text>"
      "<number:month/><number:text>月</number:text><number:day/><number:text>日</number:text>"
      "</number:date-style>"
      "<number:time-style style:name=\"T1\" number:truncate-on-overflow=\"false\"><number:hours/>"
      "<number:text>:</number:text><number:minutes number:style=\"long\"/></number:time-style>"
      "<number:number-style style:name=\"F1\"><number:fraction number:min-integer-digits=\"1\" "
      "number:min-numerator-digits=\"1\" number:min-denominator-digits=\"1\"/></number:number-style>"
      "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>"
      "<style:style style:name=\"ce2\" style:family=\"table-cell\" style:data-style-name=\"P0\"/>"
      "<style:style style:name=\"ce3\" style:family=\"table-cell\" style:data-style-name=\"C0\"/>"
      "<style:style style:name=\"ce4\" style:family=\"table-cell\" style:data-style-name=\"D1\"/>"
      "<style:style style:name=\"ce5\" style:family=\"table-cell\" style:data-style-name=\"T1\"/>"
      "<style:style style:name=\"ce6\" style:family=\"table-cell\" style:data-style-name=\"F1\"/>";
  struct Case {
    std::string cell;
    CellValue value;
    std::string shown;
  };
  const Case cases[] = {
      {"<table:table-cell table:style-name=\"ce1\" office:value-type=\"float\" office:value=\"1234.5\"/>",
       CellValue::ofNumber(1234.5), "1,234.50"},
      {"<table:table-cell office:value-type=\"float\" office:value=\"0.1\"/>", CellValue::ofNumber(0.1), "0.1"},
      {"<table:table-cell table:style-name=\"ce2\" office:value-type=\"percentage\" office:value=\"0.25\"/>",
       CellValue::ofNumber(0.25), "25%"},
      {"<table:table-cell table:style-name=\"ce3\" office:value-type=\"currency\" office:currency=\"JPY\" "
       "office:value=\"-1500\"/>",
       CellValue::ofNumber(-1500), "-¥1,500"},
      {"<table:table-cell table:style-name=\"ce3\" office:value-type=\"currency\" office:value=\"1500\"/>",
       CellValue::ofNumber(1500), "¥1,500"},
      {"<table:table-cell table:style-name=\"ce4\" office:value-type=\"date\" office:date-value=\"2024-05-07\"/>",
       CellValue::ofNumber(45419), "2024年5月7日"},
      {"<table:table-cell table:style-name=\"ce5\" office:value-type=\"time\" office:time-value=\"PT26H05M00S\"/>",
       CellValue::ofNumber((26 * 60 + 5) / 1440.0), "26:05"},
      {"<table:table-cell table:style-name=\"ce6\" office:value-type=\"float\" office:value=\"1.5\"/>",
       CellValue::ofNumber(1.5), "1 1/2"},
      {"<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/>", CellValue::ofBoolean(true),
       "TRUE"},
      {"<table:table-cell office:value-type=\"string\"><text:p>a<text:s text:c=\"3\"/>b<text:tab/>c"
       "<text:line-break/>d</text:p><text:p>e</text:p></table:table-cell>",
       CellValue::ofText("a   b\tc\nd\ne"), "a   b\tc\nd\ne"},
      {"<table:table-cell office:value-type=\"string\"><text:p>shown<office:annotation><text:p>note</text:p>"
       "</office:annotation></text:p></table:table-cell>",
       CellValue::ofText("shown"), "shown"},
      {"<table:table-cell table:formula=\"of:=1/0\" office:value-type=\"string\" office:string-value=\"\" "
       "calcext:value-type=\"error\"><text:p>#DIV/0!</text:p></table:table-cell>",
       CellValue::ofError(CellError::Div0), "#DIV/0!"},
      {"<table:table-cell table:formula=\"of:=[.A1]*2\" office:value-type=\"float\" office:value=\"2469\"/>",
       CellValue::ofNumber(2469), "2469"},
  };
  std::string rows;
  for (const Case& entry : cases) rows += "<table:table-row>" + entry.cell + "</table:table-row>";
  auto book = openContent(styles, "<table:table table:name=\"T\">" + rows + "</table:table>");
  Worksheet& sheet = *book->worksheets().at(0);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].cell);
    const Range cell = sheet.cell(static_cast<std::uint32_t>(i + 1), 1);
    EXPECT_EQ(cell.value(), cases[i].value);
    EXPECT_EQ(cell.text(), cases[i].shown);
  }
}

TEST_F(OdsFile, RepeatedRowsAndCellsSpansAndColumns) {
  const std::string styles =
      "<style:style style:name=\"co1\" style:family=\"table-column\">"
      "<style:table-column-properties style:column-width=\"2.54cm\"/></style:style>"
      "<style:style style:name=\"ro1\" style:family=\"table-row\">"
      "<style:table-row-properties style:row-height=\"0.5in\"/></style:style>"
      "<style:style style:name=\"ta1\" style:family=\"table\"><style:table-properties table:display=\"false\"/>"
      "</style:style>"
      "<style:style style:name=\"ce1\" style:family=\"table-cell\"><style:table-cell-properties "
      "fo:background-color=\"#ff0000\"/></style:style>";
  const std::string tables =
      "<table:table table:name=\"Data\" table:print-ranges=\"Data.A1:Data.C4 $Data.$E$1:.$E$2\">"
      "<table:table-column table:style-name=\"co1\"/>"
      "<table:table-column table:visibility=\"collapse\"/>"
      "<table:table-column table:number-columns-repeated=\"16382\"/>"
      "<table:table-row><table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"float\" "
      "office:value=\"7\"/><table:table-cell table:number-columns-spanned=\"2\" table:number-rows-spanned=\"2\" "
      "office:value-type=\"string\"><text:p>span</text:p></table:table-cell>"
      "<table:covered-table-cell office:value-type=\"string\"><text:p>hidden</text:p></table:covered-table-cell>"
      "</table:table-row>"
      "<table:table-row table:number-rows-repeated=\"2\" table:style-name=\"ro1\"><table:table-cell "
      "office:value-type=\"string\">"
      "<text:p>twice</text:p></table:table-cell><table:table-cell table:number-columns-repeated=\"16383\"/>"
      "</table:table-row>"
      "<table:table-row table:number-rows-repeated=\"1048000\" table:style-name=\"ro1\"><table:table-cell "
      "table:number-columns-repeated=\"16384\"/></table:table-row>"
      "<table:table-row><table:table-cell table:style-name=\"ce1\" office:value-type=\"string\">"
      "<text:p>far</text:p></table:table-cell></table:table-row>"
      "<table:table-row table:number-rows-repeated=\"500\"><table:table-cell table:style-name=\"ce1\" "
      "table:number-columns-repeated=\"16384\"/></table:table-row>"
      "</table:table>"
      "<table:table table:name=\"Quiet\" table:style-name=\"ta1\"><table:table-row><table:table-cell/>"
      "</table:table-row></table:table>";
  auto book = openContent(styles, tables);
  const auto sheets = book->worksheets();
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[1]->info().state, SheetState::Hidden);
  EXPECT_TRUE(sheets[1]->isEmptyForListing());
  EXPECT_FALSE(sheets[0]->isEmptyForListing());
  Worksheet& sheet = *sheets[0];
  EXPECT_EQ(sheet.cell(1, 1).value(), CellValue::ofNumber(7));
  EXPECT_EQ(sheet.cell(1, 2).value(), CellValue::ofNumber(7));
  EXPECT_EQ(sheet.cell(1, 3).mergeArea().address(), "$C$1:$D$2");
  EXPECT_EQ(sheet.cell(1, 4).value().type, CellValue::Type::Empty);
  EXPECT_EQ(sheet.cell(2, 1).text(), "twice");
  EXPECT_EQ(sheet.cell(3, 1).text(), "twice");
  EXPECT_EQ(sheet.cell(1048004, 1).text(), "far");
  EXPECT_EQ(sheet.cell(1048004, 1).interiorColor(), 0x0000FF);  // BGR as the object model reports it
  // A million empty rows and a block of formatted empty cells cost no records.
  EXPECT_LT(sheet.data().cells.size(), 16u);
  EXPECT_EQ(sheet.usedRange().address(), "$A$1:$D$1048004");
  EXPECT_DOUBLE_EQ(sheet.columnWidthPoints(1), 72);
  EXPECT_EQ(sheet.columnWidthPoints(2), 0);
  EXPECT_EQ(sheet.printArea(), "$A$1:$C$4,$E$1:$E$2");
  // Rows 2 and 3 are half an inch high; the million padding rows keep no heights.
  EXPECT_EQ(sheet.data().rowHeights, (std::vector<std::pair<std::uint32_t, double>>{{2, 36.0}, {3, 36.0}}));
  EXPECT_DOUBLE_EQ(sheet.rowHeightPoints(3), 36);
}

TEST_F(OdsFile, RichTextLinksAndCellFonts) {
  const std::string styles =
      "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\" "
      "fo:color=\"#0000ff\"/></style:style>"
      "<style:style style:name=\"ce1\" style:family=\"table-cell\"><style:table-cell-properties "
      "style:text-align-source=\"fix\" style:vertical-align=\"middle\" fo:wrap-option=\"wrap\"/>"
      "<style:paragraph-properties fo:text-align=\"center\"/><style:text-properties style:font-name=\"IPAGothic\" "
      "fo:font-size=\"12pt\" fo:font-style=\"italic\" style:text-underline-style=\"solid\" "
      "style:text-line-through-style=\"solid\"/></style:style>";
  const std::string tables =
      "<table:table table:name=\"S\"><table:table-row>"
      "<table:table-cell office:value-type=\"string\"><text:p>ab<text:span text:style-name=\"T1\">CD</text:span>ef"
      "</text:p></table:table-cell>"
      "<table:table-cell table:style-name=\"ce1\" office:value-type=\"string\"><text:p>see "
      "<text:a xlink:href=\"https://example.com/?q=1&amp;r=&lt;2&gt;\">the site</text:a></text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"string\"><text:p><text:a xlink:href=\"#S.B1\">back</text:a></text:p>"
      "</table:table-cell></table:table-row></table:table>";
  auto book = openContent(styles, tables);
  Worksheet& sheet = *book->worksheets().at(0);
  const Range rich = sheet.cell(1, 1);
  EXPECT_EQ(rich.text(), "abCDef");
  EXPECT_FALSE(rich.font().bold.has_value());  // the runs differ
  const CellRecord* record = sheet.findCell(1, 1);
  ASSERT_NE(record, nullptr);
  const auto* runs = sheet.runsOf(*record);
  ASSERT_NE(runs, nullptr);
  ASSERT_EQ(runs->size(), 3u);
  EXPECT_EQ((*runs)[1].start, 2u);
  ASSERT_TRUE((*runs)[1].font.has_value());
  EXPECT_TRUE((*runs)[1].font->bold);
  EXPECT_EQ((*runs)[2].start, 4u);

  const Range styled = sheet.cell(1, 2);
  EXPECT_EQ(styled.text(), "see the site");
  const CellFont font = styled.font();
  EXPECT_EQ(font.name, "IPAGothic");
  EXPECT_EQ(font.size, 12);
  EXPECT_EQ(font.italic, true);
  EXPECT_EQ(font.strikethrough, true);
  EXPECT_EQ(font.underline, 2);
  EXPECT_EQ(styled.horizontalAlignment(), -4108);  // centre
  EXPECT_EQ(styled.verticalAlignment(), -4108);
  const auto links = styled.hyperlinks();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].address, "https://example.com/?q=1&r=<2>");
  const auto back = sheet.cell(1, 3).hyperlinks();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].address, "");
  EXPECT_EQ(back[0].subAddress, "S!B1");
}

// Each edge keeps its line and colour; a paragraph margin is an indent, in
// steps of the default font's digit width and 2 pixels (9 pixels for 10
// point Liberation Sans), and a style inherits both from its parent.
TEST_F(OdsFile, BorderColoursAndIndentsAreKept) {
  const std::string common = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles") +
                             kOdsNamespaces +
                             "><office:styles><style:style style:name=\"Framed\" style:family=\"table-cell\">"
                             "<style:table-cell-properties fo:border=\"0.06pt solid #ff0000\"/>"
                             "<style:paragraph-properties fo:margin-left=\"0.706cm\"/></style:style></office:styles>"
                             "</office:document-styles>";
  const std::string styles =
      "<style:style style:name=\"ce1\" style:family=\"table-cell\"><style:table-cell-properties "
      "fo:border=\"0.06pt solid #ff0000\"/></style:style>"
      "<style:style style:name=\"ce2\" style:family=\"table-cell\"><style:table-cell-properties "
      "fo:border-top=\"2.5pt double #00ff00\" fo:border-left=\"0.74pt solid #0000FF\" fo:border-bottom=\"none\" "
      "fo:border-right=\"1.5pt dashed\"/><style:paragraph-properties fo:margin-left=\"0.1cm\"/></style:style>"
      "<style:style style:name=\"ce3\" style:family=\"table-cell\" style:parent-style-name=\"Framed\">"
      "<style:table-cell-properties fo:border-bottom=\"0.06pt solid #123456\"/></style:style>"
      "<style:style style:name=\"ce4\" style:family=\"table-cell\"><style:paragraph-properties "
      "fo:text-align=\"end\" fo:margin-left=\"1in\"/></style:style>";
  std::string row = "<table:table-row>";
  for (const char* style : {"ce1", "ce2", "ce3", "ce4"})
    row += std::string("<table:table-cell table:style-name=\"") + style +
           "\" office:value-type=\"string\"><text:p>x</text:p></table:table-cell>";
  testing::Parts parts =
      odsParts(content(styles, "<table:table table:name=\"S\">" + row + "</table:table-row></table:table>"));
  parts["styles.xml"] = common;
  auto book = openParts(parts);
  Worksheet& sheet = *book->worksheets().at(0);

  const StyleColor none;
  const auto rgb = [](std::uint32_t value) { return StyleColor{StyleColor::Kind::Rgb, value, 0, 0}; };
  struct Case {
    std::uint32_t column;
    BorderLine left, right, top, bottom;
    StyleColor leftColor, rightColor, topColor, bottomColor;
    int indent;
  };
  const Case cases[] = {
      {1, BorderLine::Thin, BorderLine::Thin, BorderLine::Thin, BorderLine::Thin, rgb(0xff0000), rgb(0xff0000),
       rgb(0xff0000), rgb(0xff0000), 0},
      {2, BorderLine::Thin, BorderLine::Dashed, BorderLine::Double, BorderLine::None, rgb(0x0000ff), none,
       rgb(0x00ff00), none, 1},
      {3, BorderLine::Thin, BorderLine::Thin, BorderLine::Thin, BorderLine::Thin, rgb(0xff0000), rgb(0xff0000),
       rgb(0xff0000), rgb(0x123456), 3},
      {4, BorderLine::None, BorderLine::None, BorderLine::None, BorderLine::None, none, none, none, none, 11},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.column);
    const CellRecord* record = sheet.findCell(1, expected.column);
    ASSERT_NE(record, nullptr);
    const CellFormat& format = book->cellFormat(record->style);
    EXPECT_EQ(format.indent, expected.indent);
    const BorderStyle& lines = book->info().styles.borders.at(format.borderId);
    EXPECT_EQ(lines.left, expected.left);
    EXPECT_EQ(lines.right, expected.right);
    EXPECT_EQ(lines.top, expected.top);
    EXPECT_EQ(lines.bottom, expected.bottom);
    EXPECT_EQ(lines.leftColor, expected.leftColor);
    EXPECT_EQ(lines.rightColor, expected.rightColor);
    EXPECT_EQ(lines.topColor, expected.topColor);
    EXPECT_EQ(lines.bottomColor, expected.bottomColor);
  }
}

// A frame's image is kept where the frame sits: in a cell, offset from it;
// on the table, offset from the sheet's corner. Frames without a picture
// the page can show (no bytes of an image kind, a link out of the package,
// no size, a shape that is no frame) are left off but still count as shapes.
TEST_F(OdsFile, PictureFramesInCellsAndOnTheTableAreKept) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of a png";
  const std::string gif = "GIF89a and the rest";
  const auto frame = [](const std::string& geometry, const std::string& image) {
    return "<draw:frame " + geometry + "><draw:image xlink:href=\"" + image +
           "\"><text:p/></draw:image><draw:image xlink:href=\"Pictures/b.gif\"/></draw:frame>";
  };
  const std::string sized = "svg:width=\"2cm\" svg:height=\"1in\" svg:x=\"3pt\" svg:y=\"6pt\"";
  const std::string tables =
      "<table:table table:name=\"S\"><table:shapes>" +
      frame("svg:width=\"30pt\" svg:height=\"15pt\" svg:x=\"1in\" svg:y=\"0.5in\"", "Pictures/b.gif") +
      "<draw:rect svg:width=\"1cm\" svg:height=\"1cm\"/></table:shapes>"
      "<table:table-row><table:table-cell/></table:table-row><table:table-row><table:table-cell "
      "table:number-columns-repeated=\"2\"/><table:table-cell office:value-type=\"string\"><text:p>x</text:p>" +
      frame(sized + " table:end-cell-address=\"S.E5\"", "./Pictures/a.png") + frame(sized, "Pictures/fake.png") +
      frame(sized, "Pictures/missing.png") + frame(sized, "https://example.com/a.png") +
      frame("svg:width=\"0cm\" svg:height=\"1cm\"", "Pictures/a.png") +
      "</table:table-cell></table:table-row></table:table>";
  testing::Parts parts = odsParts(content("", tables));
  parts["Pictures/a.png"] = png;
  parts["Pictures/b.gif"] = gif;
  parts["Pictures/fake.png"] = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  auto book = openParts(parts);
  Worksheet& sheet = *book->worksheets().at(0);
  EXPECT_EQ(sheet.cell(2, 3).text(), "x");
  const std::vector<SheetPicture>& pictures = sheet.data().pictures;
  ASSERT_EQ(pictures.size(), 2u);
  const SheetPicture& onTable = pictures[0];
  EXPECT_EQ(std::tie(onTable.row, onTable.column, onTable.offsetX, onTable.offsetY, onTable.width, onTable.height),
            std::make_tuple(1u, 1u, 96u, 48u, 40u, 20u));
  EXPECT_EQ(onTable.extension, "gif");
  EXPECT_EQ(*onTable.bytes, gif);
  const SheetPicture& inCell = pictures[1];
  EXPECT_EQ(std::tie(inCell.row, inCell.column, inCell.offsetX, inCell.offsetY, inCell.width, inCell.height),
            std::make_tuple(2u, 3u, 4u, 8u, 76u, 96u));
  EXPECT_EQ(inCell.extension, "png");
  EXPECT_EQ(*inCell.bytes, png);
  EXPECT_EQ(sheet.data().shapeCount, 7u);
}

// Frames that show the same image hold its bytes once, however the link
// is written.
TEST_F(OdsFile, FramesOfOneImageShareItsBytes) {
  const std::string large = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(std::size_t{3} << 20, '\0');
  std::string frames;
  for (int i = 0; i < 2000; ++i)
    frames += "<draw:frame svg:width=\"1cm\" svg:height=\"1cm\" svg:x=\"" + std::to_string(i) +
              "pt\" svg:y=\"0pt\"><draw:image xlink:href=\"" + (i % 2 == 0 ? "Pictures/a.png" : "./Pictures/a.png") +
              "\"/></draw:frame>";
  frames += "<draw:frame svg:width=\"1cm\" svg:height=\"1cm\"><draw:image xlink:href=\"Pictures/b.gif\"/></draw:frame>";
  testing::Parts parts =
      odsParts(content("", "<table:table table:name=\"S\"><table:shapes>" + frames +
                               "</table:shapes><table:table-row><table:table-cell/></table:table-row></table:table>"));
  parts["Pictures/a.png"] = large;
  parts["Pictures/b.gif"] = "GIF89a and the rest";
  auto book = openParts(parts);
  const std::vector<SheetPicture>& pictures = book->worksheets().at(0)->data().pictures;
  ASSERT_EQ(pictures.size(), 2001u);
  std::set<const std::string*> buffers;
  for (const SheetPicture& picture : pictures) buffers.insert(picture.bytes.get());
  EXPECT_EQ(buffers.size(), 2u);
  EXPECT_EQ(*pictures.front().bytes, large);
  EXPECT_EQ(pictures.back().extension, "gif");
}

// ---- Formulas stored without values ---------------------------------------------

std::string xmlAttribute(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

std::string numberCell(const std::string& value) {
  return "<table:table-cell office:value-type=\"float\" office:value=\"" + value + "\"/>";
}

// Sheets "Data" (A1:A3 = 10, 20, 30; B2 = 1) and "売上 明細" (B2 = 1000), the
// named range Prices (Data's A1:A3) and the named expression Rate (0.1).
std::string formulaSources() {
  return "<table:table table:name=\"Data\"><table:table-row>" + numberCell("10") +
         "</table:table-row><table:table-row>" + numberCell("20") + numberCell("1") +
         "</table:table-row><table:table-row>" + numberCell("30") +
         "</table:table-row></table:table>"
         "<table:table table:name=\"売上 明細\"><table:table-row/><table:table-row><table:table-cell/>" +
         numberCell("1000") +
         "</table:table-row></table:table>"
         "<table:named-expressions><table:named-range table:name=\"Prices\" table:base-cell-address=\"$Data.$A$1\" "
         "table:cell-range-address=\"$Data.$A$1:.$A$3\"/><table:named-expression table:name=\"Rate\" "
         "table:base-cell-address=\"$Data.$A$1\" table:expression=\"of:=0.1\"/></table:named-expressions>";
}

TEST_F(OdsFile, FormulasWithoutValuesAreComputed) {
  struct Case {
    std::string formula;
    CellValue expected;
    std::string valueType = "";  // a value type given without the value
  };
  const Case cases[] = {
      {"of:=SUM([$Data.A1:.A3])", CellValue::ofNumber(60)},
      {"of:=[$Data.A1]*2", CellValue::ofNumber(20)},
      {"of:=[$'売上 明細'.B2]+1", CellValue::ofNumber(1001)},
      {"of:=IF([$Data.A2]>15;\"big\";\"small\")", CellValue::ofText("big")},
      {"of:=SUM([$Data.B2:$'売上 明細'.B2])", CellValue::ofNumber(1001)},
      {"of:=SUM([$Data.A:.A])", CellValue::ofNumber(60)},
      {"of:=SUMPRODUCT({1;2|3;4};{1;0|0;1})", CellValue::ofNumber(5)},
      {"of:=INDEX({1;2|3;4};2;1)", CellValue::ofNumber(3)},
      {"of:=COM.MICROSOFT.IFS([$Data.A1]>50;\"a\";TRUE();\"b\")", CellValue::ofText("b")},
      {"of:=COM.MICROSOFT.TEXTJOIN(\"-\";1;\"a\";\"b\")", CellValue::ofText("a-b")},
      {"of:=SUM(Prices)*Rate", CellValue::ofNumber(6)},
      {"of:=\"a\"\"b\"&\";|\"", CellValue::ofText("a\"b;|")},
      {"of:=IF(FALSE();1;)", CellValue::ofNumber(0)},
      {"of:=ROUND(2.5E1/10;0)", CellValue::ofNumber(3)},
      {"of:=[.#REF!]+1", CellValue::ofError(CellError::Ref)},
      {"of:=[$Nowhere.A1]", CellValue::ofError(CellError::Ref)},
      {"oooc:=[$Data.A1]+[$Data.A2]", CellValue::ofNumber(30)},
      {"msoxl:=SUM(Data!A1:A2)", CellValue::ofNumber(30)},
      {"of:=1+1", CellValue::ofNumber(2), "float"},
      {"of:=\"x\"&\"y\"", CellValue::ofText("xy"), "string"},
  };
  std::string rows;
  for (const Case& entry : cases)
    rows += "<table:table-row><table:table-cell table:formula=\"" + xmlAttribute(entry.formula) + "\"" +
            (entry.valueType.empty() ? "" : " office:value-type=\"" + entry.valueType + "\"") + "/></table:table-row>";
  auto book = openContent("", "<table:table table:name=\"Calc\">" + rows + "</table:table>" + formulaSources());
  Worksheet& sheet = book->sheet("Calc");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].formula);
    EXPECT_EQ(sheet.cell(static_cast<std::uint32_t>(i + 1), 1).value(), cases[i].expected);
  }
  EXPECT_EQ(book->formulaReport().computed, std::size(cases));
  EXPECT_EQ(book->formulaReport().unsupported, 0u) << book->formulaReport().firstProblem;
}

TEST_F(OdsFile, StoredFormulaValuesAreKeptAndUnsupportedFormulasCounted) {
  const std::string calc =
      "<table:table table:name=\"Calc\"><table:table-row>"
      "<table:table-cell table:formula=\"of:=[$Data.A1]*100\" office:value-type=\"float\" office:value=\"7\"/>"
      "<table:table-cell table:number-columns-repeated=\"2\" table:formula=\"of:=[$Data.A3]/3\"/>"
      "</table:table-row><table:table-row table:number-rows-repeated=\"2\">"
      "<table:table-cell table:formula=\"of:=SUM([$Data.A1]~[$Data.A2])\"/>"
      "<table:table-cell table:formula=\"of:=[.A1]+1\"/></table:table-row></table:table>";
  auto book = openContent("", calc + formulaSources());
  Worksheet& sheet = book->sheet("Calc");
  EXPECT_EQ(sheet.cell(1, 1).value(), CellValue::ofNumber(7));
  EXPECT_EQ(sheet.cell(1, 2).value(), CellValue::ofNumber(10));
  EXPECT_EQ(sheet.cell(1, 3).value(), CellValue::ofNumber(10));
  for (std::uint32_t row = 2; row <= 3; ++row) {
    EXPECT_EQ(sheet.cell(row, 1).value().type, CellValue::Type::Empty) << row;
    EXPECT_EQ(sheet.cell(row, 2).value(), CellValue::ofNumber(8)) << row;  // the stored 7 plus one
  }
  const FormulaReport report = book->formulaReport();
  EXPECT_EQ(report.computed, 4u);
  EXPECT_EQ(report.unsupported, 2u);
  EXPECT_NE(report.firstProblem.find("union"), std::string::npos) << report.firstProblem;
}

// Styled cells repeated to the sheet's last column or row, as producers pad
// a sheet, are no content; a fill or a border still shows on them.
// Font sizes the spreadsheet cannot set (it takes 1 to 409 points) fall
// back to the default size rather than reaching measurements and pages.
TEST_F(OdsFile, FontSizesOutOfRangeFallBackToTheDefault) {
  std::string styles;
  const char* sizes[] = {"1e308pt", "1e308in", "0.5pt", "410pt", "409pt", "1pt"};
  std::string cells;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "ce" + std::to_string(i + 1);
    styles += "<style:style style:name=\"" + name +
              "\" style:family=\"table-cell\"><style:text-properties fo:font-size=\"" + sizes[i] + "\"/></style:style>";
    cells += "<table:table-cell table:style-name=\"" + name +
             "\" office:value-type=\"string\"><text:p>size</text:p>"
             "</table:table-cell>";
  }
  auto book = openContent(
      styles, "<table:table table:name=\"S\"><table:table-row>" + cells + "</table:table-row></table:table>");
  Worksheet& sheet = book->sheet("S");
  const double expected[] = {10, 10, 10, 10, 409, 1};
  for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(sheet.cell(1, i + 1).font().size, expected[i]) << sizes[i];
  sheet.autoFitColumns();
  for (std::uint32_t i = 0; i < 4; ++i) EXPECT_LT(sheet.columnWidthPoints(i + 1), 100) << sizes[i];
}

TEST_F(OdsFile, StyledPaddingToTheSheetsEndIsNoContent) {
  const std::string styles =
      "<style:style style:name=\"ce1\" style:family=\"table-cell\"><style:table-cell-properties "
      "fo:background-color=\"#ffff00\"/></style:style>"
      "<style:style style:name=\"ce2\" style:family=\"table-cell\"><style:text-properties "
      "fo:font-weight=\"bold\"/></style:style>"
      "<style:style style:name=\"ce3\" style:family=\"table-cell\"><style:table-cell-properties "
      "fo:border-bottom=\"0.06pt solid #000000\"/></style:style>";
  const auto text = [](const char* value) {
    return std::string("<table:table-cell office:value-type=\"string\"><text:p>") + value +
           "</text:p></table:table-cell>";
  };
  const std::string emptyRows =
      "<table:table-row table:number-rows-repeated=\"1048567\"><table:table-cell "
      "table:number-columns-repeated=\"16384\"/></table:table-row>";
  const auto lastRows = [](const char* style) {
    return std::string("<table:table-row table:number-rows-repeated=\"7\"><table:table-cell table:style-name=\"") +
           style + "\" table:number-columns-repeated=\"2\"/></table:table-row>";
  };
  const auto table = [&](const char* name, const std::string& rows) {
    return std::string("<table:table table:name=\"") + name + "\">" + rows + "</table:table>";
  };
  const std::string padded =
      "<table:table-row>" + text("x") +
      "<table:table-cell table:style-name=\"ce2\" table:number-columns-repeated=\"16383\"/></table:table-row>"
      "<table:table-row><table:table-cell table:style-name=\"ce2\"/>" +
      text("y") + "<table:table-cell table:style-name=\"ce1\" table:number-columns-repeated=\"2\"/></table:table-row>";
  const std::string old =  // padded to column AMJ, as older producers wrote
      "<table:table-row>" + text("x") +
      "<table:table-cell table:style-name=\"ce2\" table:number-columns-repeated=\"1023\"/></table:table-row>";
  auto book = openContent(styles, table("Padded", padded + emptyRows + lastRows("ce2")) +
                                      table("Bordered", padded + emptyRows + lastRows("ce3")) + table("Old", old) +
                                      table("OnlyPadding",
                                            "<table:table-row><table:table-cell table:style-name=\"ce2\" "
                                            "table:number-columns-repeated=\"1024\"/></table:table-row>"));
  EXPECT_EQ(book->sheet("Padded").usedRange().address(), "$A$1:$D$2");
  EXPECT_EQ(book->sheet("Bordered").usedRange().address(), "$A$1:$D$1048576");
  EXPECT_EQ(book->sheet("Old").usedRange().address(), "$A$1");
  EXPECT_TRUE(book->sheet("OnlyPadding").isEmptyForListing());
}

TEST_F(OdsFile, AFormulaWithoutAStoredValueInA1IsListedByItsComputedValue) {
  const auto a1 = [](const char* name, const char* formula) {
    return std::string("<table:table table:name=\"") + name + "\"><table:table-row><table:table-cell table:formula=\"" +
           formula + "\"/></table:table-row></table:table>";
  };
  auto book = openContent("", a1("Sum", "of:=1+2") + a1("EmptyText", "of:=&quot;&quot;"));
  EXPECT_FALSE(book->sheet("Sum").isEmptyForListing());
  EXPECT_EQ(book->sheet("Sum").cell(1, 1).value(), CellValue::ofNumber(3));
  EXPECT_TRUE(book->sheet("EmptyText").isEmptyForListing());
}

TEST_F(OdsFile, DamagedOrEncryptedFilesAreRefusedWithAReason) {
  struct Case {
    const char* what;
    testing::Parts parts;
    const char* reason;
  };
  testing::Parts encrypted = odsParts("\x01\x02 not xml");
  encrypted["META-INF/manifest.xml"] =
      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\">"
      "<manifest:encryption-data manifest:checksum-type=\"SHA1/1K\"/></manifest:file-entry></manifest:manifest>";
  testing::Parts text = odsParts(content("", ""));
  text["mimetype"] = "application/vnd.oasis.opendocument.text";
  testing::Parts noContent = odsParts("");
  noContent.erase("content.xml");
  const Case cases[] = {
      {"encrypted", encrypted, "encrypted"},
      {"a text document", text, "not a spreadsheet"},
      {"no content", noContent, "no content"},
      {"broken XML", odsParts("<office:document-content"), "not well-formed"},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    try {
      openParts(entry.parts);
      ADD_FAILURE() << "opened";
    } catch (const WorkbookReadError& error) {
      EXPECT_NE(std::string(error.what()).find(entry.reason), std::string::npos) << error.what();
    }
  }
}

// ---- Conditional formats -------------------------------------------------------

std::string stylesPart(const std::string& styles) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles") + kOdsNamespaces +
         "><office:styles>" + styles + "</office:styles></office:document-styles>";
}

// Rows of numbers: column A r*10, columns B and C r.
std::string numberRows(int count, const std::string& styleA = "", const std::string& styleB = "") {
  const auto cell = [](const std::string& style, int value) {
    return "<table:table-cell" + (style.empty() ? std::string() : " table:style-name=\"" + style + "\"") +
           " office:value-type=\"float\" office:value=\"" + std::to_string(value) + "\"/>";
  };
  std::string rows;
  for (int r = 1; r <= count; ++r)
    rows += "<table:table-row>" + cell(styleA, r * 10) + cell(styleB, r) + cell("", r) + "</table:table-row>";
  return rows;
}

struct ExpectedLook {
  std::uint32_t row, column;
  std::optional<std::int32_t> fill, fontColor;
  std::optional<bool> bold, italic;
};

void expectLooks(ConditionalLooks& looks, std::initializer_list<ExpectedLook> cases) {
  for (const ExpectedLook& e : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << e.row << " column " << e.column);
    const ConditionalLook look = looks.at(e.row, e.column);
    EXPECT_EQ(look.fill, e.fill);
    EXPECT_EQ(look.fontColor, e.fontColor);
    EXPECT_EQ(look.bold, e.bold);
    EXPECT_EQ(look.italic, e.italic);
  }
}

// Colour numbers as the looks give them: red in the low byte.
constexpr std::int32_t kPink = 0xCEC7FF, kDarkRed = 0x06009C, kBlue = 0xFF0000;

// The table's own list: comparisons and a formula applying named styles
// (found by their display names), a formula relative to a base cell that is
// not the range's corner, and a three-colour scale whose colour shows over
// a condition's fill. The style conditions the
// producer writes beside the list for older readers are not read twice, and
// kinds left out (duplicates, data bars) and bad addresses give no rules.
TEST_F(OdsFile, TheTablesConditionListGivesComparisonsFormulasAndScales) {
  const std::string common =
      "<style:style style:name=\"Default\" style:family=\"table-cell\"><style:text-properties "
      "fo:font-weight=\"normal\"/></style:style>"
      "<style:style style:name=\"ConditionalStyle_5f_1\" style:display-name=\"ConditionalStyle_1\" "
      "style:family=\"table-cell\" style:parent-style-name=\"Default\"><style:table-cell-properties "
      "fo:background-color=\"#ffc7ce\"/><style:text-properties fo:color=\"#9c0006\"/></style:style>"
      "<style:style style:name=\"Strong\" style:family=\"table-cell\" style:parent-style-name=\"Default\">"
      "<style:text-properties fo:font-weight=\"bold\" fo:font-style=\"italic\" fo:color=\"#0000ff\"/></style:style>";
  const std::string automatic =
      "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:parent-style-name=\"Default\">"
      "<style:map style:condition=\"cell-content()&gt;0\" style:apply-style-name=\"Strong\" "
      "style:base-cell-address=\"Data.A1\"/></style:style>";
  const std::string list =
      "<calcext:conditional-formats>"
      "<calcext:conditional-format calcext:target-range-address=\"Data.A1:Data.A5\">"
      "<calcext:condition calcext:apply-style-name=\"ConditionalStyle_1\" calcext:value=\"&gt;30\" "
      "calcext:base-cell-address=\"Data.A1\"/>"
      "<calcext:condition calcext:apply-style-name=\"Strong\" calcext:value=\"between(10,20)\" "
      "calcext:base-cell-address=\"Data.A1\"/>"
      "<calcext:condition calcext:apply-style-name=\"Strong\" calcext:value=\"duplicate\" "
      "calcext:base-cell-address=\"Data.A1\"/></calcext:conditional-format>"
      "<calcext:conditional-format calcext:target-range-address=\"Data.B1:Data.B5\">"
      "<calcext:condition calcext:apply-style-name=\"Strong\" calcext:value=\"formula-is([.A3]&gt;=30)\" "
      "calcext:base-cell-address=\"Data.B3\"/></calcext:conditional-format>"
      "<calcext:conditional-format calcext:target-range-address=\"Data.C3\">"
      "<calcext:condition calcext:apply-style-name=\"ConditionalStyle_1\" calcext:value=\"=3\" "
      "calcext:base-cell-address=\"Data.C3\"/></calcext:conditional-format>"
      "<calcext:conditional-format calcext:target-range-address=\"Data.C1:Data.C5\"><calcext:color-scale>"
      "<calcext:color-scale-entry calcext:value=\"0\" calcext:type=\"minimum\" calcext:color=\"#000000\"/>"
      "<calcext:color-scale-entry calcext:value=\"50\" calcext:type=\"percentile\" calcext:color=\"#808080\"/>"
      "<calcext:color-scale-entry calcext:value=\"0\" calcext:type=\"maximum\" calcext:color=\"#ffffff\"/>"
      "</calcext:color-scale></calcext:conditional-format>"
      "<calcext:conditional-format calcext:target-range-address=\"Data.C1:Data.C5\"><calcext:data-bar "
      "calcext:positive-color=\"#638ec6\"/></calcext:conditional-format>"
      "<calcext:conditional-format calcext:target-range-address=\"Data.A0 Data.\">"
      "<calcext:condition calcext:apply-style-name=\"Strong\" calcext:value=\"&gt;0\"/></calcext:conditional-format>"
      "</calcext:conditional-formats>";
  testing::Parts parts =
      odsParts(content(automatic, "<table:table table:name=\"Data\">" + numberRows(5, "ce1") + list + "</table:table>"));
  parts["styles.xml"] = stylesPart(common);
  auto book = openParts(parts);
  Worksheet& sheet = book->sheet("Data");

  const auto& formats = sheet.data().conditionalFormats;
  ASSERT_EQ(formats.size(), 4u);
  ASSERT_EQ(formats[0].rules.size(), 2u);
  EXPECT_EQ(formats[0].rules[0].comparison, "greaterThan");
  EXPECT_EQ(formats[0].rules[0].formulas, std::vector<std::string>{"30"});
  EXPECT_EQ(formats[0].rules[1].formulas, (std::vector<std::string>{"10", "20"}));
  const ConditionalRule& formula = formats[1].rules.at(0);
  EXPECT_EQ(formula.type, ConditionalRule::Type::Expression);
  EXPECT_EQ(formula.formulas, std::vector<std::string>{"A3>=30"});
  EXPECT_EQ(std::pair(formula.baseRow, formula.baseColumn), std::pair(3u, 2u));
  ASSERT_EQ(formats[3].rules.at(0).stops.size(), 3u);
  EXPECT_EQ(formats[3].rules[0].stops[1].kind, ColorScaleStop::Kind::Percentile);
  EXPECT_EQ(formats[3].rules[0].stops[1].value, 50);

  ConditionalLooks looks(sheet);
  expectLooks(looks, {{1, 1, {}, kBlue, true, true},  // 10: between 10 and 20
                      {2, 1, {}, kBlue, true, true},
                      {3, 1, {}, {}, {}, {}},  // 30: neither
                      {4, 1, kPink, kDarkRed, {}, {}},
                      // A(row) >= 30, row counted from the base cell B3
                      {1, 2, {}, {}, {}, {}},
                      {2, 2, {}, {}, {}, {}},
                      {3, 2, {}, kBlue, true, true},
                      {5, 2, {}, kBlue, true, true}});
  // 1..5: black at 1, grey at the median 3, white at 5, mixed between.
  const std::int32_t scale[] = {0x000000, 0x404040, 0x808080, 0xC0C0C0, 0xFFFFFF};
  for (std::uint32_t r = 1; r <= 5; ++r) EXPECT_EQ(looks.at(r, 3).fill, scale[r - 1]) << "C" << r;
  // C3 is 3: the condition's font colour, under the scale's fill.
  EXPECT_EQ(looks.at(3, 3).fontColor, kDarkRed);
}

// Without the list, the conditions of a cell style (as other producers
// write them) hold over the cells that use the style, each block of them
// one range, with formulas relative to the style's base cell.
TEST_F(OdsFile, StyleConditionsHoldOverTheCellsUsingTheStyle) {
  const std::string automatic =
      "<style:style style:name=\"Hot\" style:family=\"table-cell\"><style:table-cell-properties "
      "fo:background-color=\"#ffc7ce\"/><style:text-properties fo:color=\"#9c0006\"/></style:style>"
      "<style:style style:name=\"Cool\" style:family=\"table-cell\"><style:text-properties "
      "fo:font-style=\"italic\"/></style:style>"
      "<style:style style:name=\"ce1\" style:family=\"table-cell\">"
      "<style:map style:apply-style-name=\"Hot\" style:condition=\"of:cell-content()&gt;25\" "
      "style:base-cell-address=\"$'Data'.$A$1\"/>"
      "<style:map style:apply-style-name=\"Cool\" style:condition=\"of:cell-content-is-between(10,20)\" "
      "style:base-cell-address=\"$'Data'.$A$1\"/></style:style>"
      "<style:style style:name=\"ce2\" style:family=\"table-cell\">"
      "<style:map style:apply-style-name=\"Hot\" style:condition=\"of:is-true-formula([.$A2]=20)\" "
      "style:base-cell-address=\"$'Data'.$B$2\"/></style:style>";
  const std::string rows = numberRows(2, "ce1", "ce2") +
                           "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell "
                           "table:style-name=\"ce1\" office:value-type=\"float\" office:value=\"30\"/>"
                           "<table:table-cell table:style-name=\"ce2\"/></table:table-row>";
  auto book = openContent(automatic, "<table:table table:name=\"Data\">" + rows + "</table:table>");
  Worksheet& sheet = book->sheet("Data");
  const auto& formats = sheet.data().conditionalFormats;
  ASSERT_EQ(formats.size(), 2u);
  EXPECT_EQ(formats[0].ranges, (std::vector<CellRect>{{1, 1, 4, 1}}));
  EXPECT_EQ(formats[1].ranges, (std::vector<CellRect>{{1, 2, 4, 2}}));

  ConditionalLooks looks(sheet);
  expectLooks(looks, {{1, 1, {}, {}, {}, true},  // 10
                      {2, 1, {}, {}, {}, true},  // 20
                      {4, 1, kPink, kDarkRed, {}, {}},
                      {1, 2, {}, {}, {}, {}},  // $A1 is 10
                      {2, 2, kPink, kDarkRed, {}, {}},
                      {3, 2, {}, {}, {}, {}},
                      {1, 3, {}, {}, {}, {}}});
}

// Gnumeric writes a workbook's conditional formats as the conditions of
// cell styles: they show on the same cells as in the source.
TEST_F(OdsFile, SavedByGnumericKeepsTheConditionalFormatsOfItsXlsxSource) {
  const std::string xlsx = folder.at("conditions.xlsx");
  lxw_workbook* book = workbook_new(xlsx.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Data");
  for (int r = 0; r < 6; ++r) {
    worksheet_write_number(sheet, r, 0, (r + 1) * 10, nullptr);
    worksheet_write_number(sheet, r, 1, r % 3, nullptr);
  }
  lxw_format* alarm = workbook_add_format(book);
  format_set_bg_color(alarm, 0xFFC7CE);
  format_set_font_color(alarm, 0x9C0006);
  lxw_format* slanted = workbook_add_format(book);
  format_set_italic(slanted);
  lxw_format* strong = workbook_add_format(book);
  format_set_bold(strong);
  format_set_font_color(strong, 0x0000FF);
  lxw_conditional_format over = {};
  over.type = LXW_CONDITIONAL_TYPE_CELL;
  over.criteria = LXW_CONDITIONAL_CRITERIA_GREATER_THAN;
  over.value = 35;
  over.format = alarm;
  worksheet_conditional_format_range(sheet, 0, 0, 5, 0, &over);
  lxw_conditional_format between = {};
  between.type = LXW_CONDITIONAL_TYPE_CELL;
  between.criteria = LXW_CONDITIONAL_CRITERIA_BETWEEN;
  between.min_value = 10;
  between.max_value = 20;
  between.format = slanted;
  worksheet_conditional_format_range(sheet, 0, 0, 5, 0, &between);
  char expression[] = "=$A1>=30";
  lxw_conditional_format formula = {};
  formula.type = LXW_CONDITIONAL_TYPE_FORMULA;
  formula.value_string = expression;
  formula.format = strong;
  worksheet_conditional_format_range(sheet, 1, 1, 5, 1, &formula);
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
  const std::string ods = folder.at("conditions.ods");
  testing::saveAsOds(xlsx, ods);

  auto source = application.openWorkbook(xlsx);
  auto saved = application.openWorkbook(ods);
  ASSERT_FALSE(saved->sheet("Data").data().conditionalFormats.empty());
  ConditionalLooks from(source->sheet("Data")), to(saved->sheet("Data"));
  int shown = 0;
  for (std::uint32_t row = 1; row <= 7; ++row)
    for (std::uint32_t column = 1; column <= 3; ++column) {
      SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
      const ConditionalLook a = from.at(row, column), b = to.at(row, column);
      EXPECT_EQ(b.fill, a.fill);
      EXPECT_EQ(b.fontColor, a.fontColor);
      EXPECT_EQ(b.bold, a.bold);
      EXPECT_EQ(b.italic, a.italic);
      shown += a.empty() ? 0 : 1;
    }
  EXPECT_EQ(shown, 2 + 3 + 3);  // A1:A2 slanted, A4:A6 alarmed, B4:B6 strong
}

// A list that claims more than a page can test for every cell is cut to a
// bound, keeping its first formats whole.
TEST_F(OdsFile, AnOversizedConditionListIsCut) {
  std::string target;
  for (int i = 1; i <= 1000; ++i) target += "Data.A" + std::to_string(i) + " ";
  std::string format = "<calcext:conditional-format calcext:target-range-address=\"" + target + "\">";
  for (int i = 0; i < 10; ++i) format += "<calcext:condition calcext:apply-style-name=\"X\" calcext:value=\"&gt;0\"/>";
  format += "</calcext:conditional-format>";
  std::string list = "<calcext:conditional-formats>";
  for (int i = 0; i < 100; ++i) list += format;
  list += "</calcext:conditional-formats>";
  auto book = openContent("", "<table:table table:name=\"Data\">" + numberRows(1) + list + "</table:table>");
  const auto& formats = book->sheet("Data").data().conditionalFormats;
  ASSERT_FALSE(formats.empty());
  EXPECT_EQ(formats[0].rules.size(), 10u);
  std::size_t tested = 0;
  for (const ConditionalFormat& kept : formats) tested += kept.rules.size() * kept.ranges.size();
  EXPECT_LE(tested, std::size_t{1} << 16);
}

TEST(OdsConditionText, ConditionsAsTheEngineReadsThem) {
  using Type = ConditionalRule::Type;
  struct Case {
    const char* condition;
    Type type;
    const char* comparison;
    std::vector<std::string> formulas;
  };
  const Case cases[] = {
      {">50", Type::CellIs, "greaterThan", {"50"}},
      {"<=[.B1]", Type::CellIs, "lessThanOrEqual", {"B1"}},
      {"!=\"x\"", Type::CellIs, "notEqual", {"\"x\""}},
      {"=1", Type::CellIs, "equal", {"1"}},
      {"between(1,5)", Type::CellIs, "between", {"1", "5"}},
      {"not-between(SUM([.A1];1),\"a,b\")", Type::CellIs, "notBetween", {"SUM(A1,1)", "\"a,b\""}},
      {"formula-is([.$B2]=MOD(ROW()-1;3))", Type::Expression, "", {"$B2=MOD(ROW()-1,3)"}},
      {"of:cell-content() < [$'My sheet'.A1]", Type::CellIs, "lessThan", {"'My sheet'!A1"}},
      {"of:cell-content-is-between(20;30)", Type::CellIs, "between", {"20", "30"}},
      {"cell-content-is-not-between(1,2)", Type::CellIs, "notBetween", {"1", "2"}},
      {"of:is-true-formula(ISBLANK([.A1]))", Type::Expression, "", {"ISBLANK(A1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    const auto rule = parseOdsCondition(c.condition);
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->type, c.type);
    EXPECT_EQ(rule->comparison, c.comparison);
    EXPECT_EQ(rule->formulas, c.formulas);
  }
  // Kinds left out, and conditions that are incomplete or cannot be translated.
  for (const char* condition : {"duplicate", "top-elements(10)", "begins-with(\"a\")", "between(1)", "formula-is()",
                                ">", "", "formula-is([.A1]~[.B1])", "=[.A1", "between(1,2"})
    EXPECT_FALSE(parseOdsCondition(condition).has_value()) << condition;
}

TEST(OdsConditionText, AddressesOfCellsAndRanges) {
  EXPECT_EQ(parseOdsRangeList("Data.A1:Data.B10 $'My. sheet'.$C$2 Data.A0 x.Y Data.B3:.A1 Data.XFE1", 10),
            (std::vector<CellRect>{{1, 1, 10, 2}, {2, 3, 2, 3}, {1, 1, 3, 2}}));
  EXPECT_EQ(parseOdsRangeList("A1 A2 A3", 2).size(), 2u);
  EXPECT_FALSE(parseOdsCellRange("'Data.A1").has_value());
  EXPECT_FALSE(parseOdsCellRange("Data.A1:").has_value());
}

}  // namespace
}  // namespace velmora
