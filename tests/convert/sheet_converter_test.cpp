// Whole sheets through the converter: workbooks written by libxlsxwriter,
// pages compared with the bytes they must hold. Each test runs twice: on the
// .xlsx file, and on the same workbook saved as .xls.

#include "convert/sheet_converter.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>

#include "convert/conversion_range.h"
#include "settings/settings_file.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/worksheet.h"
#include "support/pixel_png.h"
#include "support/save_as_xlsb.h"
#include "support/scratch_folder.h"
#include "support/scripted_ui.h"
#include "support/xls_convert.h"
#include "text/code_page.h"

namespace velmora {
namespace {

using testing::readBytes;

class SheetConverter : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Fnc_LoadSettings(settings, folder.at("defaults.ini"), nullptr));
    temp = folder.folder("tmp");
    setenv("TMPDIR", temp.c_str(), 1);
  }
  void TearDown() override { unsetenv("TMPDIR"); }

  // Writes a one-sheet workbook named "Sheet1" through `fill`.
  void book(const std::function<void(lxw_workbook*, lxw_worksheet*)>& fill) {
    const std::string path = folder.at("book.xlsx");
    lxw_workbook* b = workbook_new(path.c_str());
    fill(b, workbook_add_worksheet(b, "Sheet1"));
    ASSERT_EQ(workbook_close(b), LXW_NO_ERROR);
    if (GetParam() == "xlsx") {
      workbook = application.openWorkbook(path);
      return;
    }
    if (GetParam() == "xlsb") {
      testing::saveAsXlsb(path, folder.at("book.xlsb"));
      workbook = application.openWorkbook(folder.at("book.xlsb"));
      return;
    }
    testing::saveAsXls(path, folder.at("book.xls"));
    workbook = application.openWorkbook(folder.at("book.xls"));
  }
  // A sheet of `rows` rows: column A holds the row number.
  void numberedRows(int rows, int columns = 1) {
    book([&](lxw_workbook*, lxw_worksheet* sheet) {
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
          worksheet_write_number(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), r + 1, nullptr);
    });
  }
  bool convert(const std::string& name = "out.htm") {
    Fnc_SetHtmlWords(words, settings.TagString);
    ConvertEnvironment environment{settings, words, ui, [] { return LocalDateTime{2024, 5, 7, 9, 5, 3}; }};
    output = folder.at(name);
    return Fnc_ConvertSheet(environment, workbook->sheet("Sheet1"), output, abort, "  ");
  }
  std::string page(const std::string& name = "out.htm") { return ansiToUtf8(readBytes(folder.at(name))); }

  // The texts of the cells, row by row, tags stripped.
  static std::vector<std::vector<std::string>> cells(const std::string& html) {
    std::vector<std::vector<std::string>> rows;
    static const std::regex row("<tr>([\\s\\S]*?)</tr>", std::regex::icase);
    static const std::regex cell("<t[dh][^>]*>([\\s\\S]*?)</t[dh]>", std::regex::icase);
    static const std::regex tag("<[^>]*>");
    for (auto r = std::sregex_iterator(html.begin(), html.end(), row); r != std::sregex_iterator(); ++r) {
      const std::string inner = (*r)[1];
      std::vector<std::string> texts;
      for (auto c = std::sregex_iterator(inner.begin(), inner.end(), cell); c != std::sregex_iterator(); ++c)
        texts.push_back(std::regex_replace(std::string((*c)[1]), tag, ""));
      rows.push_back(texts);
    }
    return rows;
  }
  static std::vector<std::string> firstColumn(const std::string& html) {
    std::vector<std::string> column;
    for (const auto& row : cells(html)) column.push_back(row.empty() ? "(none)" : row.front());
    return column;
  }
  static std::vector<std::string> sequence(int from, int to) {
    std::vector<std::string> list;
    for (int i = from; i <= to; ++i) list.push_back(std::to_string(i));
    return list;
  }

  velmora::testing::ScratchFolder folder;
  velmora::testing::ScriptedUi ui;
  ConversionSettings settings;
  HtmlWords words;
  Application application;
  std::unique_ptr<Workbook> workbook;
  std::string temp, output;
  bool abort = false;
};

TEST_P(SheetConverter, DefaultPageByteForByte) {
  book([](lxw_workbook* b, lxw_worksheet* sheet) {
    lxw_format* gothic = workbook_add_format(b);
    format_set_font_name(gothic, "ＭＳ Ｐゴシック");
    format_set_font_color(gothic, LXW_COLOR_BLACK);
    worksheet_write_string(sheet, 0, 0, "名前", gothic);
    worksheet_write_string(sheet, 0, 1, "点数", gothic);
    worksheet_write_string(sheet, 1, 0, "田中", gothic);
    worksheet_write_number(sheet, 1, 1, 80, gothic);
  });
  ASSERT_TRUE(convert());
  const std::string cell = "    <td valign=\"bottom\"><font color=\"#000000\" face=\"ＭＳ Ｐゴシック\" size=\"3\">";
  const std::string expected =
      "<html>\r\n\r\n<head>\r\n"
      "<meta http-equiv=\"Content-type\" content=\"text/html; charset=shift_jis\">\r\n"
      "<title>Sheet1</title>\r\n</head>\r\n\r\n<body>\r\n"
      "<table border=\"1\" bordercolor=\"Black\" cellspacing=\"1\">\r\n"
      "  <tr>\r\n" +
      cell + "名前</font></td>\r\n" + cell +
      "点数</font></td>\r\n    </tr>\r\n"
      "  <tr>\r\n" +
      cell + "田中</font></td>\r\n" + cell +
      "80</font></td>\r\n    </tr>\r\n"
      "\r\n</table>\r\n</body></html>\r\n";
  EXPECT_EQ(readBytes(output), utf8ToAnsi(expected));
  EXPECT_TRUE(std::filesystem::is_empty(temp));  // the temporary file is gone
  EXPECT_EQ(ui.texts.back(), "[Sheet1] ワークシートを変換しています(2/2-2/2)...");
}

// Blanks, the ideographic one included, keep their width and every kind of
// line break becomes a break tag; Japanese text around them is untouched.
TEST_P(SheetConverter, BlanksAndLineBreaksInCellTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"東京 大阪", "東京&nbsp;大阪"},
      {"株式会社\u3000東京", "株式会社&nbsp;東京"},
      {"  two", "&nbsp;&nbsp;two"},
      {"a\r\nb", "a<br>b"},
      {"a\rb\nc", "a<br>b<br>c"},
      {"a\r\r\nb\n\rc", "a<br><br>b<br><br>c"},
      {"end\n", "end<br>"},
      {"あいう", "あいう"},
  };
  book([&](lxw_workbook*, lxw_worksheet* sheet) {
    for (std::size_t i = 0; i < std::size(cases); ++i)
      worksheet_write_string(sheet, static_cast<lxw_row_t>(i), 0, cases[i].first, nullptr);
  });
  ASSERT_TRUE(convert());
  const std::string html = page();
  for (const auto& [text, shown] : cases) {
    // The .xls copy is saved by a program that keeps a CR as the text "_x000D_".
    if (GetParam() == "xls" && std::string_view(text).find('\r') != std::string_view::npos) continue;
    EXPECT_NE(html.find(std::string(">") + shown + "</font></td>"), std::string::npos) << shown << "\n" << html;
  }
}

TEST_P(SheetConverter, CssClassesAndUpperCaseTags) {
  book([](lxw_workbook* b, lxw_worksheet* sheet) {
    lxw_format* gothic = workbook_add_format(b);
    format_set_font_name(gothic, "ＭＳ Ｐゴシック");
    lxw_format* bold = workbook_add_format(b);
    format_set_font_name(bold, "ＭＳ Ｐゴシック");
    format_set_bold(bold);
    worksheet_write_string(sheet, 0, 0, "a", gothic);
    worksheet_write_string(sheet, 0, 1, "b", bold);
    worksheet_write_string(sheet, 1, 0, "c", gothic);
  });
  settings.CssFONT = true;
  ASSERT_TRUE(convert());
  const std::string html = page();
  EXPECT_NE(html.find("<style>\r\n<!--\r\n.font0\r\n  {color:#000000;\r\n  font-family:\"ＭＳ Ｐゴシック\";\r\n"
                      "  font-size:small}\r\n.font1\r\n"),
            std::string::npos);
  EXPECT_NE(html.find("font-weight:bold}"), std::string::npos);
  EXPECT_NE(html.find("    <td Class=font0 valign=\"bottom\">a</td>\r\n"), std::string::npos);
  EXPECT_NE(html.find("    <td Class=font1 valign=\"bottom\">b</td>\r\n"), std::string::npos);
  EXPECT_NE(html.find("    <td Class=font0 valign=\"bottom\">c</td>\r\n"), std::string::npos);
  EXPECT_EQ(html.find("<font"), std::string::npos);

  settings.TagString = true;
  settings.CssFontName = "cls";
  ASSERT_TRUE(convert());
  const std::string upper = page();
  EXPECT_EQ(upper.rfind("<HTML>\r\n\r\n<HEAD>\r\n<META HTTP-EQUIV=\"Content-type\" "
                        "CONTENT=\"text/html; CHARSET=SHIFT_JIS\">\r\n<TITLE>Sheet1</TITLE>\r\n<STYLE>",
                        0),
            0u);
  EXPECT_NE(upper.find("<TD Class=cls0 VALIGN=\"BOTTOM\">a</TD>"), std::string::npos);
  EXPECT_NE(upper.find("</BODY></HTML>\r\n"), std::string::npos);
}

TEST_P(SheetConverter, SplitsIntoNumberedPages) {
  numberedRows(100);
  settings.B_Table_RowMaxSelect = true;
  settings.I_Table_RowMaxSelect = 40;
  ASSERT_TRUE(convert("book_Sheet1.htm"));
  EXPECT_FALSE(std::filesystem::exists(folder.at("book_Sheet1.htm")));
  EXPECT_EQ(firstColumn(page("book_Sheet1(1).htm")), sequence(1, 40));
  EXPECT_EQ(firstColumn(page("book_Sheet1(2).htm")), sequence(41, 80));
  EXPECT_EQ(firstColumn(page("book_Sheet1(3).htm")), sequence(81, 100));

  settings.B_Table_RowMaxLastCell = true;  // the last table is padded with the rows below
  ASSERT_TRUE(convert("book_Sheet1.htm"));
  const auto padded = firstColumn(page("book_Sheet1(3).htm"));
  ASSERT_EQ(padded.size(), 40u);
  EXPECT_EQ(padded[19], "100");
  EXPECT_EQ(padded[20], "&nbsp;");

  settings.B_Table_RowMaxLastCell = false;
  settings.I_Table_MRowKind = 2;  // two heading rows, repeated on later tables
  settings.I_Table_MRowCount = 2;
  ASSERT_TRUE(convert("book_Sheet1.htm"));
  auto second = sequence(41, 78);
  second.insert(second.begin(), {"1", "2"});
  EXPECT_EQ(firstColumn(page("book_Sheet1(2).htm")), second);
  EXPECT_NE(page("book_Sheet1(2).htm").find("<th valign=\"bottom\">"), std::string::npos);
  auto third = sequence(79, 100);
  third.insert(third.begin(), {"1", "2"});
  EXPECT_EQ(firstColumn(page("book_Sheet1(3).htm")), third);

  // Fewer tables: the numbered pages beyond them go, a user's own file stays.
  testing::writeBytes(folder.at("book_Sheet1(old).htm"), "mine");
  testing::writeBytes(folder.at("book_Sheet1.htm"), "whole page of an earlier run");
  settings.I_Table_RowMaxSelect = 60;
  ASSERT_TRUE(convert("book_Sheet1.htm"));
  EXPECT_EQ(firstColumn(page("book_Sheet1(2).htm")).back(), "100");
  for (const char* gone : {"book_Sheet1.htm", "book_Sheet1(3).htm"})
    EXPECT_FALSE(std::filesystem::exists(folder.at(gone))) << gone;
  EXPECT_EQ(readBytes(folder.at("book_Sheet1(old).htm")), "mine");

  // One table again: a numbered name may be another sheet's page ("Data(1)"
  // beside "Data"), so only the sheet's own page is written.
  settings.B_Table_RowMaxSelect = false;
  ASSERT_TRUE(convert("book_Sheet1.htm"));
  EXPECT_TRUE(std::filesystem::exists(folder.at("book_Sheet1.htm")));
  for (const char* kept : {"book_Sheet1(1).htm", "book_Sheet1(2).htm"})
    EXPECT_TRUE(std::filesystem::exists(folder.at(kept))) << kept;
}

TEST_P(SheetConverter, NumberColumnAndNumberRows) {
  numberedRows(4, 2);
  settings.B_Table_AutoNo = true;     // row numbers inserted in front
  settings.B_Table_AutoColNo = true;  // column numbers at top and bottom
  settings.I_Table_AutoColNo = 2;
  settings.S_Table_AutoNoBeforeStr = "<";
  ASSERT_TRUE(convert());
  const auto rows = cells(page());
  ASSERT_EQ(rows.size(), 6u);
  const std::vector<std::string> numberRow = {"№", "1", "2"};
  EXPECT_EQ(rows[0], numberRow);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"№", "1", "1"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"&lt;1", "2", "2"}));
  EXPECT_EQ(rows[4], (std::vector<std::string>{"&lt;3", "4", "4"}));
  EXPECT_EQ(rows[5], numberRow);
  EXPECT_NE(page().find("<td align=\"center\" valign=\"center\">&lt;1</td>"), std::string::npos);

  settings.I_Table_AutoNoKind = 1;  // overwrite the first column
  settings.I_Table_AutoColNo = 0;
  settings.I_Table_AutoColNoKind = 1;  // the number row replaces row 1
  ASSERT_TRUE(convert());
  const auto overwritten = cells(page());
  ASSERT_EQ(overwritten.size(), 4u);
  EXPECT_EQ(overwritten[0], (std::vector<std::string>{"№", "1"}));
  EXPECT_EQ(overwritten[1], (std::vector<std::string>{"&lt;1", "2"}));
}

TEST_P(SheetConverter, CancelKeepsFinishedPagesOnly) {
  numberedRows(100);
  settings.B_Table_RowMaxSelect = true;
  settings.I_Table_RowMaxSelect = 40;
  ui.cancelAtText = 50;  // in the second table
  EXPECT_FALSE(convert("p.htm"));
  EXPECT_TRUE(abort);
  EXPECT_TRUE(std::filesystem::exists(folder.at("p(1).htm")));
  EXPECT_FALSE(std::filesystem::exists(folder.at("p(2).htm")));
  EXPECT_TRUE(std::filesystem::is_empty(temp));
}

TEST_P(SheetConverter, LargeTableWrittenOnAThreadAndCancelled) {
  // 25,000 cells: the page is encoded and written on a thread of its own.
  numberedRows(2500, 10);
  const auto threads = [] {
    long count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
  };
  const auto listing = [this] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.at(""))) names.insert(entry.path().filename());
    return names;
  };
  const long threadsBefore = threads();
  ASSERT_TRUE(convert("p.htm"));
  const std::string written = readBytes(folder.at("p.htm"));
  const auto rows = cells(ansiToUtf8(written));
  ASSERT_EQ(rows.size(), 2500u);
  EXPECT_EQ(rows.back(), std::vector<std::string>(10, "2500"));
  EXPECT_EQ(threads(), threadsBefore);

  // Cancelled half way: the old page stays, no temporary file, no thread.
  const auto namesBefore = listing();
  ui.cancelAtText = static_cast<int>(ui.texts.size()) + 12000;
  EXPECT_FALSE(convert("p.htm"));
  EXPECT_TRUE(abort);
  EXPECT_EQ(readBytes(folder.at("p.htm")), written);
  EXPECT_EQ(listing(), namesBefore);
  EXPECT_EQ(threads(), threadsBefore);
}

TEST_P(SheetConverter, CancelWhileTheSheetIsRead) {
  // 300,000 cells, which the reader asks about now and then while it reads them.
  numberedRows(30000, 10);
  ASSERT_TRUE(convert("p.htm"));
  const std::string written = readBytes(folder.at("p.htm"));
  const auto listing = [this] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.at(""))) names.insert(entry.path().filename());
    return names;
  };
  const auto namesBefore = listing();

  // Opened afresh, the sheet is read again; the click comes at the read's second look.
  const std::string path = workbook->path();
  workbook = application.openWorkbook(path);
  const std::size_t textsBefore = ui.texts.size();
  ui.events = 0;
  ui.cancelAtEvent = 2;
  EXPECT_FALSE(convert("p.htm"));
  EXPECT_TRUE(abort);
  // The read stopped there: nothing looked again, no row was written.
  EXPECT_EQ(ui.events, 2);
  for (std::size_t i = textsBefore; i < ui.texts.size(); ++i) EXPECT_EQ(ui.texts[i].find("/30000-"), std::string::npos);
  EXPECT_EQ(readBytes(folder.at("p.htm")), written);
  EXPECT_EQ(listing(), namesBefore);
  EXPECT_TRUE(std::filesystem::is_empty(temp));
}

TEST_P(SheetConverter, WidthsMergesLinksAndBands) {
  book([](lxw_workbook*, lxw_worksheet* sheet) {
    worksheet_set_column(sheet, 0, 1, 8.43, nullptr);   // 64 px
    worksheet_set_column(sheet, 2, 2, 17.57, nullptr);  // 128 px
    worksheet_merge_range(sheet, 0, 0, 1, 0, "m", nullptr);
    worksheet_write_string(sheet, 0, 1, "b", nullptr);
    worksheet_write_url(sheet, 0, 2, "https://example.com/", nullptr);
    for (lxw_row_t r = 1; r < 4; ++r) worksheet_write_number(sheet, r, 1, r, nullptr);
  });
  settings.I_Table_TblWidth = 2;
  settings.I_Table_TblWidthKind = 1;
  settings.I_Table_DCellColor = 2;
  settings.I_Table_DCellRow = 1;
  settings.S_Table_DCellColor2 = "Silver";
  ASSERT_TRUE(convert());
  const std::string html = page();
  EXPECT_NE(html.find("<table border=\"1\" bordercolor=\"Black\" cellspacing=\"1\" width=\"100%\">"), std::string::npos);
  EXPECT_NE(html.find("<td bgcolor=\"White\" rowspan=\"2\" valign=\"bottom\" width=\"25%\">"), std::string::npos);
  EXPECT_NE(html.find("width=\"50%\"><u><font color=\"#0000FF\" face=\"Calibri\" size=\"3\">"
                      "<a name=\"https://example.com/\" href=\"https://example.com/#\">https://example.com/</a>"
                      "</font></u></td>"),
            std::string::npos);
  EXPECT_EQ(std::count(html.begin(), html.end(), '%'), 4);  // the table and the first row only
  const auto rows = cells(html);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].size(), 2u);  // A2 is covered by the merge
  EXPECT_NE(html.find("<td bgcolor=\"Silver\" valign=\"bottom\"><font color=\"#000000\" face=\"Calibri\" "
                      "size=\"3\">1</font>"),
            std::string::npos);
}

TEST_P(SheetConverter, MergedAreaIsCutAtEachTableSplit) {
  // A1 "h", A2:A5 merged ("m"), B1:B6 the row numbers.
  book([](lxw_workbook*, lxw_worksheet* sheet) {
    worksheet_write_string(sheet, 0, 0, "h", nullptr);
    worksheet_merge_range(sheet, 1, 0, 4, 0, "m", nullptr);
    for (lxw_row_t r = 0; r < 6; ++r) worksheet_write_number(sheet, r, 1, r + 1, nullptr);
  });
  using Rows = std::vector<std::vector<std::string>>;
  struct Table {
    Rows rows;
    std::vector<std::string> rowspans;
  };
  struct Case {
    std::int16_t maxRows, headingRows;
    std::vector<Table> tables;
  };
  const std::string e = "&nbsp;";
  const Case cases[] = {
      // The area's rest starts each later table as a merged cell of its own.
      {2, 0, {{Rows{{"h", "1"}, {"m", "2"}}, {}}, {Rows{{e, "3"}, {"4"}}, {"2"}}, {Rows{{e, "5"}, {e, "6"}}, {}}}},
      // Repeated heading rows end the area at their last row too.
      {3,
       2,
       {{Rows{{"h", "1"}, {"m", "2"}, {"3"}}, {"2"}},
        {Rows{{"h", "1"}, {"m", "2"}, {e, "4"}}, {}},
        {Rows{{"h", "1"}, {"m", "2"}, {e, "5"}}, {}},
        {Rows{{"h", "1"}, {"m", "2"}, {e, "6"}}, {}}}},
  };
  static const std::regex rowspan("rowspan=\"(\\d+)\"");
  settings.B_Table_RowMaxSelect = true;
  for (const bool css : {false, true}) {
    settings.CssFONT = css;
    for (const Case& c : cases) {
      settings.I_Table_RowMaxSelect = c.maxRows;
      settings.I_Table_MRowKind = c.headingRows == 0 ? 0 : 2;
      settings.I_Table_MRowCount = c.headingRows;
      ASSERT_TRUE(convert());
      for (std::size_t t = 0; t < c.tables.size(); ++t) {
        const std::string name = "out(" + std::to_string(t + 1) + ").htm";
        SCOPED_TRACE(name + " of " + std::to_string(c.maxRows) + " rows" + (css ? ", css" : ""));
        const std::string html = page(name);
        EXPECT_EQ(cells(html), c.tables[t].rows);
        std::vector<std::string> spans;
        for (auto m = std::sregex_iterator(html.begin(), html.end(), rowspan); m != std::sregex_iterator(); ++m)
          spans.push_back((*m)[1]);
        EXPECT_EQ(spans, c.tables[t].rowspans);
      }
      EXPECT_FALSE(std::filesystem::exists(folder.at("out(" + std::to_string(c.tables.size() + 1) + ").htm")));
    }
  }
}

// One attribute of each cell tag, row by row ("" where a cell has none).
std::vector<std::vector<std::string>> cellAttributes(const std::string& html, const std::string& name) {
  static const std::regex row("<tr>([\\s\\S]*?)</tr>");
  static const std::regex tag("<t[dh]( [^>]*)?>");
  const std::regex attribute(" " + name + "=\"([^\"]*)\"");
  std::vector<std::vector<std::string>> rows;
  for (auto r = std::sregex_iterator(html.begin(), html.end(), row); r != std::sregex_iterator(); ++r) {
    const std::string inner = (*r)[1];
    std::vector<std::string> values;
    for (auto t = std::sregex_iterator(inner.begin(), inner.end(), tag); t != std::sregex_iterator(); ++t) {
      std::smatch m;
      const std::string text = (*t)[0];
      values.push_back(std::regex_search(text, m, attribute) ? std::string(m[1]) : "");
    }
    rows.push_back(values);
  }
  return rows;
}

// Widths on the first row only: each column takes its width on the first
// cell that begins in it and spans it alone, on every page of a split sheet.
TEST_P(SheetConverter, EveryColumnsWidthReachesEveryPage) {
  using Rows = std::vector<std::vector<std::string>>;
  settings.I_Table_TblWidth = 1;
  settings.I_Table_TblWidthKind = 1;
  const auto columns = [](lxw_worksheet* sheet) {
    worksheet_set_column(sheet, 0, 0, 8.43, nullptr);   // 64 px
    worksheet_set_column(sheet, 1, 1, 17.57, nullptr);  // 128 px
    worksheet_set_column(sheet, 2, 2, 8.43, nullptr);
  };
  struct Case {
    const char* what;
    int mergeFrom;  // the first column of the title row's merged area
    Rows widths;
  };
  for (const Case& c : {Case{"a merged title row", 0, Rows{{""}, {"64", "128", "64"}, {"", "", ""}}},
                        Case{"a title beside a merged area", 1, Rows{{"64", ""}, {"", "128", "64"}, {"", "", ""}}}}) {
    SCOPED_TRACE(c.what);
    book([&](lxw_workbook*, lxw_worksheet* sheet) {
      columns(sheet);
      if (c.mergeFrom != 0) worksheet_write_string(sheet, 0, 0, "No.", nullptr);
      worksheet_merge_range(sheet, 0, static_cast<lxw_col_t>(c.mergeFrom), 0, 2, "見積書", nullptr);
      for (lxw_row_t r = 1; r < 3; ++r)
        for (lxw_col_t col = 0; col < 3; ++col) worksheet_write_number(sheet, r, col, r * 10 + col, nullptr);
    });
    ASSERT_TRUE(convert());
    EXPECT_EQ(cellAttributes(page(), "width"), c.widths);
  }

  book([&](lxw_workbook*, lxw_worksheet* sheet) {
    columns(sheet);
    for (lxw_row_t r = 0; r < 4; ++r)
      for (lxw_col_t col = 0; col < 3; ++col) worksheet_write_number(sheet, r, col, r, nullptr);
  });
  settings.B_Table_RowMaxSelect = true;
  settings.I_Table_RowMaxSelect = 2;
  ASSERT_TRUE(convert());
  for (const char* name : {"out(1).htm", "out(2).htm"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(cellAttributes(page(name), "width"), (Rows{{"64", "128", "64"}, {"", "", ""}}));
  }
}

// A merged area that crosses an edge of the range keeps the part inside it,
// as a cell of its own, so every row has as many columns as the range.
TEST_P(SheetConverter, MergedAreasAreCutAtTheRangesSides) {
  book([](lxw_workbook*, lxw_worksheet* sheet) {
    worksheet_merge_range(sheet, 0, 0, 0, 2, "left", nullptr);   // A1:C1
    worksheet_merge_range(sheet, 1, 1, 2, 3, "right", nullptr);  // B2:D3
    for (lxw_col_t col = 0; col < 4; ++col) worksheet_write_number(sheet, 3, col, col, nullptr);
    worksheet_print_area(sheet, 0, 1, 3, 2);  // B1:C4
  });
  settings.ExcelConvArea = 1;
  ASSERT_TRUE(convert());
  const std::string html = page();
  using Rows = std::vector<std::vector<std::string>>;
  EXPECT_EQ(cells(html), (Rows{{"&nbsp;"}, {"right"}, {}, {"1", "2"}}));
  EXPECT_EQ(cellAttributes(html, "colspan"), (Rows{{"2"}, {"2"}, {}, {"", ""}}));
  EXPECT_EQ(cellAttributes(html, "rowspan"), (Rows{{""}, {"2"}, {}, {"", ""}}));
}

// On the style-sheet page an empty cell's space would be underlined or
// struck through; there such a cell stays empty, the others keep the space.
TEST_P(SheetConverter, EmptyCellsOfALinedFontGetNoSpaceOnTheStyleSheetPage) {
  book([](lxw_workbook* b, lxw_worksheet* sheet) {
    lxw_format* underlined = workbook_add_format(b);
    format_set_underline(underlined, LXW_UNDERLINE_SINGLE);
    lxw_format* struck = workbook_add_format(b);
    format_set_font_strikeout(struck);
    worksheet_write_string(sheet, 0, 0, "Title", underlined);
    worksheet_write_blank(sheet, 0, 1, underlined);
    worksheet_write_blank(sheet, 0, 2, struck);
    worksheet_write_number(sheet, 0, 4, 1, nullptr);
  });
  using Rows = std::vector<std::vector<std::string>>;
  settings.B_Table_EmptyCellSpace = true;
  settings.I_Page_Style = kPageStyleSheet;
  ASSERT_TRUE(convert());
  EXPECT_EQ(cells(page()), (Rows{{"Title", "", "", " ", "1"}}));
  settings.I_Page_Style = kPageStyleHtml4;
  ASSERT_TRUE(convert());
  EXPECT_EQ(cells(page()), (Rows{{"Title", "&nbsp;", "&nbsp;", "&nbsp;", "1"}}));
}

// A picture anchored inside a merged area shows on the merged cell, moved
// by the columns and rows between that cell's corner and its anchor.
TEST_P(SheetConverter, PicturesInsideAMergedAreaShowOnTheMergedCell) {
  if (GetParam() != "xlsx") GTEST_SKIP() << "only the .xlsx copy keeps pictures";
  const std::string logo = folder.at("logo.png");
  std::ofstream(logo, std::ios::binary) << testing::onePixelPng();
  settings.I_Page_Style = kPageStyleSheet;
  struct Case {
    std::int16_t range;  // ExcelConvArea
    const char* shown;
  };
  // Columns of 64 pixels, rows of 20; the print area B1:D5 leaves out column A.
  for (const Case& c : {Case{0,
                             "社名<img src=\"out.img1.png\" alt=\"\" width=\"10\" height=\"10\" "
                             "style=\"position:absolute;left:131px;top:23px\">"},
                        Case{1,
                             "<img src=\"out.img1.png\" alt=\"\" width=\"10\" height=\"10\" "
                             "style=\"position:absolute;left:67px;top:23px\">"}}) {
    SCOPED_TRACE(c.range);
    book([&](lxw_workbook*, lxw_worksheet* sheet) {
      worksheet_merge_range(sheet, 0, 0, 2, 3, "社名", nullptr);  // A1:D3
      lxw_image_options placed = {};
      placed.x_offset = 3;
      placed.y_offset = 3;
      placed.x_scale = 10;
      placed.y_scale = 10;
      worksheet_insert_image_opt(sheet, 1, 2, logo.c_str(), &placed);  // C2
      worksheet_write_number(sheet, 4, 3, 1, nullptr);
      worksheet_print_area(sheet, 0, 1, 4, 3);
    });
    settings.ExcelConvArea = c.range;
    ASSERT_TRUE(convert());
    EXPECT_NE(page().find(c.shown), std::string::npos) << page();
  }
}

// The style-sheet page leaves a hidden column out of its table (a browser
// draws no borders on a cell spanning a column of no width): no col, no
// cell wholly in it, spans counting the shown columns; its number is counted.
TEST_P(SheetConverter, HiddenColumnsAreLeftOutOfTheStyleSheetTable) {
  const std::string logo = folder.at("logo.png");
  std::ofstream(logo, std::ios::binary) << testing::onePixelPng();
  book([&](lxw_workbook* b, lxw_worksheet* sheet) {
    lxw_format* framed = workbook_add_format(b);
    format_set_border(framed, LXW_BORDER_THIN);
    lxw_row_col_options hidden = {1, 0, 0};
    worksheet_set_column_opt(sheet, 1, 1, 8.43, nullptr, &hidden);
    worksheet_merge_range(sheet, 0, 0, 0, 2, "title", framed);  // A1:C1 over the hidden B
    const char* texts[] = {"a", "b", "c"};
    for (lxw_col_t c = 0; c < 3; ++c) worksheet_write_string(sheet, 1, c, texts[c], framed);
    worksheet_merge_range(sheet, 2, 1, 2, 2, "from b", framed);  // B3:C3 starts in it
    lxw_image_options placed = {};
    placed.x_offset = 5;
    worksheet_insert_image_opt(sheet, 1, 1, logo.c_str(), &placed);  // B2
  });
  settings.I_Page_Style = kPageStyleSheet;
  settings.B_Table_AutoColNo = true;
  ASSERT_TRUE(convert());
  const std::string html = page();
  using Rows = std::vector<std::vector<std::string>>;
  EXPECT_EQ(cells(html), (Rows{{"№", "2"}, {"title"}, {"a", "c"}, {" ", "from b"}})) << html;
  EXPECT_EQ(cellAttributes(html, "colspan"), (Rows{{"", ""}, {"2"}, {"", ""}, {"", ""}}));
  const std::regex col("<col ");
  EXPECT_EQ(std::distance(std::sregex_iterator(html.begin(), html.end(), col), std::sregex_iterator()), 2);
  // A picture anchored in the hidden column shows at the next column's edge.
  if (GetParam() == "xlsx") {
    EXPECT_NE(html.find(">c<img src=\"out.img1.png\""), std::string::npos) << html;
  }
}

// A row that merged areas cover whole (a note box over every column, or
// every column but a hidden one) gets a cell that is not shown, so the
// style-sheet page stays valid; the HTML 4 page is unchanged.
TEST_P(SheetConverter, RowsCoveredWholeByMergedAreasKeepAHiddenCell) {
  for (const bool hiddenColumn : {false, true}) {
    SCOPED_TRACE(hiddenColumn);
    book([&](lxw_workbook*, lxw_worksheet* sheet) {
      lxw_row_col_options hidden = {1, 0, 0};
      if (hiddenColumn) worksheet_set_column_opt(sheet, 2, 2, 8.43, nullptr, &hidden);
      worksheet_merge_range(sheet, 0, 0, 1, hiddenColumn ? 1 : 2, "note", nullptr);  // A1:B2 or A1:C2
      worksheet_write_string(sheet, 2, 0, "x", nullptr);
    });
    settings.I_Page_Style = kPageStyleSheet;
    ASSERT_TRUE(convert());
    EXPECT_NE(page().find("<tr>\r\n    <td hidden></td>\r\n    </tr>"), std::string::npos) << page();
    settings.I_Page_Style = kPageStyleHtml4;
    ASSERT_TRUE(convert());
    EXPECT_EQ(page().find("hidden"), std::string::npos);
  }
}

TEST_P(SheetConverter, TitleAndDateLines) {
  numberedRows(1);
  settings.I_Table_Title = 4;
  settings.S_Table_TitleTxt = "株式会社\u3000東京";
  settings.I_Table_TitleAlign = 5;
  settings.S_Table_DateFormat = "(フォーマット指定)";
  settings.I_Table_DateAlign = 0;
  ASSERT_TRUE(convert());
  const std::string html = page();
  EXPECT_NE(html.find("<body>\r\n<div align=\"left\">2024年5月7日(火)&nbsp;9時5分&nbsp;更新</div>\r\n<table"),
            std::string::npos);
  EXPECT_NE(html.find("</table>\r\n<div align=\"center\">株式会社&nbsp;東京</div>\r\n</body>"), std::string::npos);
}

TEST_P(SheetConverter, TextsBeyondShiftJisAndCurrencySigns) {
  book([](lxw_workbook* b, lxw_worksheet* sheet) {
    lxw_format* yen = workbook_add_format(b);
    format_set_num_format(yen, "\"¥\"#,##0");
    lxw_format* pound = workbook_add_format(b);
    format_set_num_format(pound, "[$£-809]#,##0.00");
    lxw_format* date = workbook_add_format(b);
    format_set_num_format(date, "yyyy/m/d");
    worksheet_write_number(sheet, 0, 0, 1234, yen);
    worksheet_write_number(sheet, 1, 0, 12.5, pound);
    worksheet_write_string(sheet, 2, 0, "가나 Łódź", nullptr);
    worksheet_write_number(sheet, 3, 0, -1, date);
    worksheet_write_string(sheet, 4, 0, "東京〜", nullptr);
    worksheet_set_column(sheet, 0, 0, 8.43, nullptr);  // 64 pixels: room for eight "#"
  });
  settings.I_Table_Title = 4;
  settings.S_Table_TitleTxt = "서울";
  ASSERT_TRUE(convert());
  const std::string html = page();
  EXPECT_EQ(firstColumn(html),
            (std::vector<std::string>{"&yen;1,234", "￡12.50", "&#xAC00;&#xB098;&nbsp;&#x141;&oacute;d&#x17A;",
                                      "########", "東京～"}));
  EXPECT_NE(html.find(">&#xC11C;&#xC6B8;</div>"), std::string::npos);
}

TEST_P(SheetConverter, ValueRangeTrimming) {
  book([](lxw_workbook* b, lxw_worksheet* sheet) {
    lxw_format* fill = workbook_add_format(b);
    format_set_bg_color(fill, 0xFFFF00);
    worksheet_write_blank(sheet, 29, 9, fill);  // J30: formatting widens the used range
    for (lxw_row_t r = 0; r < 11; ++r)
      for (lxw_col_t c = 0; c < 4; ++c) worksheet_write_number(sheet, r, c, 1, nullptr);
    worksheet_write_string(sheet, 0, 4, "only row 1", nullptr);  // column E
    worksheet_write_string(sheet, 11, 0, "   ", nullptr);        // A12: blanks only
  });
  Worksheet& sheet = workbook->sheet("Sheet1");
  EXPECT_EQ(sheet.usedRange().address(), "$A$1:$J$30");
  EXPECT_EQ(Fnc_GetValueRangeAddress("$A$1:$J$30", sheet), "$A$1:$D$11");
  EXPECT_EQ(Fnc_GetValueRangeAddress("nonsense", sheet), "nonsense");
}

TEST_P(SheetConverter, ValueRangeOfValuesInTheFirstRowOnly) {
  book([](lxw_workbook* b, lxw_worksheet* sheet) {
    lxw_format* fill = workbook_add_format(b);
    format_set_bg_color(fill, 0xFFFF00);
    worksheet_write_blank(sheet, 4, 5, fill);  // F5: formatting widens the used range
    worksheet_write_string(sheet, 0, 0, "a", nullptr);
    worksheet_write_number(sheet, 0, 2, 3, nullptr);
  });
  EXPECT_EQ(Fnc_GetValueRangeAddress("$A$1:$F$5", workbook->sheet("Sheet1")), "$A$1:$C$1");
  settings.ExcelConvArea = 3;
  ASSERT_TRUE(convert());
  EXPECT_EQ(cells(page()), (std::vector<std::vector<std::string>>{{"a", "&nbsp;", "3"}}));
}

TEST_P(SheetConverter, ValueRangeKeepsBorderedRows) {
  book([](lxw_workbook* b, lxw_worksheet* sheet) {
    lxw_format* fill = workbook_add_format(b);
    format_set_bg_color(fill, 0xFFFF00);
    worksheet_write_blank(sheet, 29, 9, fill);
    lxw_format* box = workbook_add_format(b);
    format_set_border(box, LXW_BORDER_THIN);
    for (lxw_row_t r = 0; r < 15; ++r)
      for (lxw_col_t c = 0; c < 4; ++c) {
        if (r < 12)
          worksheet_write_number(sheet, r, c, 1, box);
        else
          worksheet_write_blank(sheet, r, c, box);
      }
  });
  EXPECT_EQ(Fnc_GetValueRangeAddress("$A$1:$J$30", workbook->sheet("Sheet1")), "$A$1:$D$15");
}

TEST_P(SheetConverter, RangeModesAndPreparation) {
  book([](lxw_workbook*, lxw_worksheet* sheet) {
    for (lxw_row_t r = 0; r < 3; ++r)
      for (lxw_col_t c = 0; c < 3; ++c) worksheet_write_number(sheet, r, c, r * 10 + c, nullptr);
    worksheet_write_string(sheet, 6, 5, "far", nullptr);  // F7, apart from the block
    worksheet_print_area(sheet, 1, 1, 2, 2);              // B2:C3
  });
  Worksheet& sheet = workbook->sheet("Sheet1");
  struct Case {
    std::int16_t mode;
    const char* text;
    const char* expected;
  };
  for (const Case& c : {Case{0, "", "$A$1:$F$7"}, Case{1, "", "$B$2:$C$3"}, Case{2, "", "$A$1:$C$3"},
                        Case{3, "", "$A$1:$F$7"}, Case{4, "b1:c2", "$B$1:$C$2"}, Case{4, "ABC", "$A$1:$F$7"}}) {
    settings.ExcelConvArea = c.mode;
    settings.S_ExcelConvArea = c.text;
    EXPECT_EQ(chooseRange(settings, sheet).address(), c.expected) << c.mode << ' ' << c.text;
  }
  settings.ExcelConvArea = 9;
  EXPECT_THROW(chooseRange(settings, sheet), SpreadsheetError);
  settings.ExcelConvArea = 4;
  settings.S_ExcelConvArea = "A1:ZZZZ9";  // has a digit, but the sheet refuses it
  EXPECT_FALSE(convert());
  EXPECT_FALSE(abort);

  // Columns left out, worked from the end of the list: 1,3 removes A and C.
  settings.ExcelConvArea = 0;
  settings.B_Table_NotChangeCol = true;
  settings.S_Table_NotChangeCol = "1,3";
  settings.I_Table_TblWidth = 1;  // pixel widths on the first row, columns as the sheet has them
  settings.I_Table_TblWidthKind = 1;
  ASSERT_TRUE(convert());
  const auto rows = cells(page());
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "&nbsp;", "&nbsp;", "&nbsp;"}));
  // The columns keep the default width; ssconvert writes its own default
  // (81 px in its font metrics) into the .xls as each column's width.
  const std::string column = GetParam() != "xls" ? "64" : "81";
  const std::string table = GetParam() != "xls" ? "256" : "324";
  EXPECT_NE(page().find("<td valign=\"bottom\" width=\"" + column + "\">"), std::string::npos);
  EXPECT_NE(page().find("cellspacing=\"1\" width=\"" + table + "\">"), std::string::npos);
  settings.I_Table_TblWidthKind = 0;  // fitted to the texts first: one digit is narrower than the default
  ASSERT_TRUE(convert());
  EXPECT_EQ(page().find("width=\"" + column + "\""), std::string::npos);
  settings.S_Table_NotChangeCol = "1,x";
  EXPECT_FALSE(convert());
}

TEST_P(SheetConverter, FittedColumnsTakeTheWidthOfTheirTextsInTheirFonts) {
  // The .xls copy keeps the first three columns; a rich text is tried in .xlsx.
  const bool rich = GetParam() != "xls";
  const auto fill = [rich](lxw_workbook* b, lxw_worksheet* sheet) {
    lxw_format* bold = workbook_add_format(b);
    format_set_bold(bold);
    worksheet_write_string(sheet, 0, 0, "iiiiiiiiiiiiiiiiiiiiiiiiiiiiii", nullptr);
    worksheet_write_string(sheet, 0, 1, "WWWWWWWWWW", nullptr);
    worksheet_write_string(sheet, 0, 2, "売上実績の集計", nullptr);
    worksheet_write_string(sheet, 1, 1, "WWWWWWWWWW", bold);
    if (!rich) return;
    lxw_format* large = workbook_add_format(b);
    format_set_font_size(large, 22);
    lxw_rich_string_tuple smallI = {nullptr, const_cast<char*>("iiiii")};
    lxw_rich_string_tuple largeW = {large, const_cast<char*>("WWWWW")};
    lxw_rich_string_tuple* runs[] = {&smallI, &largeW, nullptr};
    worksheet_write_rich_string(sheet, 0, 3, runs, nullptr);
  };
  // The width="..." of each cell of the first row.
  const auto firstRowWidths = [this] {
    const std::string html = page();
    const std::size_t rowEnd = html.find("</tr>");
    std::vector<std::string> widths;
    for (std::size_t at = html.find("<td"); at < rowEnd; at = html.find("<td", at + 1)) {
      const std::size_t tagEnd = html.find('>', at);
      const std::size_t width = html.find(" width=\"", at);
      if (width > tagEnd) continue;
      const std::size_t value = width + 8;
      widths.push_back(html.substr(value, html.find('"', value) - value));
    }
    return widths;
  };
  // Carlito (for Calibri) at 11 points, an em of 14 2/3 pixels in 2048 units:
  // i 470, W 1822, bold W 1856. IPA P Gothic (for the kanji Carlito lacks):
  // kanji 2048, の 1987. Each column adds 5 pixels of padding; counting
  // characters gave 215, 75 and 110. A rich text's runs take their own
  // fonts: five i at 11 points and five W at 22 (counting gave 75).
  book(fill);
  settings.I_Table_TblWidth = 1;
  settings.I_Table_TblWidthKind = 0;
  ASSERT_TRUE(convert());
  EXPECT_EQ(firstRowWidths(), rich ? (std::vector<std::string>{"106", "138", "108", "153"})
                                   : (std::vector<std::string>{"106", "138", "108"}));

  // A table of given width shares it by the fitted widths: the Japanese
  // column keeps its part next to a long run of narrow letters (counting
  // characters left it 27% of the first three columns, 31% now).
  // The same workbook again: writing a page left the rich text as it was.
  settings.I_Table_TblWidth = 2;
  settings.I_Table_TblWidthKind = 3;
  ASSERT_TRUE(convert());
  EXPECT_EQ(firstRowWidths(), rich ? (std::vector<std::string>{"21%", "27%", "21%", "30%"})
                                   : (std::vector<std::string>{"30%", "39%", "31%"}));
}

// A rich text whose runs share one font is shown in that font; one whose
// runs differ in the font of the cell's format.
TEST_P(SheetConverter, RichTextsTakeTheirSharedFontOrTheFormats) {
  if (GetParam() == "xls") GTEST_SKIP() << "the .xls copy keeps no rich texts";
  book([](lxw_workbook* b, lxw_worksheet* sheet) {
    lxw_format* red = workbook_add_format(b);
    format_set_font_color(red, LXW_COLOR_RED);
    format_set_bold(red);
    lxw_format* blue = workbook_add_format(b);
    format_set_font_color(blue, LXW_COLOR_BLUE);
    lxw_rich_string_tuple redA = {red, const_cast<char*>("same")}, redB = {red, const_cast<char*>("font")};
    lxw_rich_string_tuple* shared[] = {&redA, &redB, nullptr};
    worksheet_write_rich_string(sheet, 0, 0, shared, nullptr);
    lxw_rich_string_tuple plain = {nullptr, const_cast<char*>("mixed")}, blueB = {blue, const_cast<char*>("runs")};
    lxw_rich_string_tuple* mixed[] = {&plain, &blueB, nullptr};
    worksheet_write_rich_string(sheet, 0, 1, mixed, nullptr);
    lxw_rich_string_tuple blueA = {blue, const_cast<char*>("one")}, plainB = {nullptr, const_cast<char*>(" <two>")};
    lxw_rich_string_tuple* other[] = {&blueA, &plainB, nullptr};
    worksheet_write_rich_string(sheet, 0, 2, other, nullptr);
    worksheet_write_string(sheet, 0, 3, "plain", nullptr);
    // A run of a blank alone: a span of it would be an empty one to a validator.
    lxw_rich_string_tuple letterA = {nullptr, const_cast<char*>("a")}, blank = {blue, const_cast<char*>(" ")},
                          letterB = {nullptr, const_cast<char*>("b")};
    lxw_rich_string_tuple* spaced[] = {&letterA, &blank, &letterB, nullptr};
    worksheet_write_rich_string(sheet, 0, 4, spaced, nullptr);
  });
  for (const bool css : {false, true}) {
    SCOPED_TRACE(css ? "CSS classes" : "font tags");
    settings.CssFONT = css;
    ASSERT_TRUE(convert());
    const std::string html = page();
    // Font tags name the colour in the cell, classes in the style block.
    EXPECT_NE(html.find("#FF0000"), std::string::npos);
    EXPECT_EQ(html.find("#0000FF"), std::string::npos);
    const std::size_t mixed = html.find("mixedruns");
    ASSERT_NE(mixed, std::string::npos);
    if (!css) {
      const std::size_t tag = html.rfind("<td", mixed);
      EXPECT_EQ(html.substr(tag, mixed - tag).find("#FF0000"), std::string::npos);
    }
  }
  // The style-sheet page shows each run of mixed runs in its font, as far as
  // it differs from the cell's; cells of the same format around them keep theirs.
  settings.I_Page_Style = kPageStyleSheet;
  for (const std::int16_t charset : {kPageCharsetShiftJis, kPageCharsetUtf8}) {
    SCOPED_TRACE(charset);
    settings.I_Page_Charset = charset;
    ASSERT_TRUE(convert());
    const std::string html = page();
    EXPECT_NE(html.find("<td class=\"x0\">mixed<span style=\"color:#0000FF;\">runs</span></td>"), std::string::npos)
        << html;
    EXPECT_NE(html.find("<td class=\"x0\"><span style=\"color:#0000FF;\">one</span> &lt;two&gt;</td>"),
              std::string::npos);
    EXPECT_NE(html.find("<td class=\"x0\">plain</td>"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"x0\">a b</td>"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, SheetConverter, ::testing::Values("xlsx", "xls", "xlsb"),
                         [](const auto& test) { return test.param; });

TEST(ConversionRange, ColumnLettersAndSizes) {
  struct Case {
    const char* value;
    std::int16_t mode;
    AlphabetNumber expected;
  };
  const Case cases[] = {
      {"1", 1, std::string("A")},
      {"26", 1, std::string("Z")},
      {"27", 1, std::string("AA")},
      {"52", 1, std::string("AZ")},
      {"702", 1, std::string("ZZ")},
      {"703", 1, std::string("AAA")},
      {"0", 1, std::string()},
      {"ab", 2, 28},
      {"Ａ", 2, 1},
      {"ＡＢ", 2, 28},
      {"A1", 2, std::string()},
      {"3", 0, std::string("C")},
      {"C", 0, 3},
      {"x", 1, std::string()},
      {"12", 2, std::string()},
  };
  for (const Case& c : cases) EXPECT_EQ(Fnc_AlphabetNumber(c.value, c.mode), c.expected) << c.value;

  EXPECT_TRUE(Fnc_IsRangeText("$a$1:$d$4"));
  EXPECT_FALSE(Fnc_IsRangeText("ABC"));
  EXPECT_FALSE(Fnc_IsRangeText(""));
}

}  // namespace
}  // namespace velmora
