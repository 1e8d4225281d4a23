// One small workbook converted under one settings variation per case (the
// same workbook saved as .xls and .ods, a .csv, and a second workbook whose
// range modes each choose other cells, and looks for the style-sheet page, one
// of them an .xls written record by record); every page is compared byte for byte
// with the page kept in tests/convert/golden/.
// After a deliberate change of output, scripts/update-golden rewrites the kept
// pages and shows what changed.

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "convert/sheet_converter.h"
#include "settings/settings_file.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/worksheet.h"
#include "support/look_book.h"
#include "support/scratch_folder.h"
#include "support/scripted_ui.h"
#include "support/xls_look_book.h"
#include "support/xls_convert.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;

// Nine rows of four columns: a bold heading row, Japanese text, numbers with
// a format, a merge, a link, text that needs escaping and an empty cell.
void writeGoldenBook(const std::string& path) {
  lxw_workbook* book = workbook_new(path.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, "在庫");
  lxw_format* heading = workbook_add_format(book);
  format_set_bold(heading);
  format_set_bg_color(heading, 0xDDEEFF);
  format_set_font_name(heading, "ＭＳ Ｐゴシック");
  lxw_format* price = workbook_add_format(book);
  format_set_num_format(price, "#,##0");
  lxw_format* red = workbook_add_format(book);
  format_set_font_color(red, 0xFF0000);
  format_set_italic(red);
  worksheet_set_column(sheet, 0, 0, 12, nullptr);
  worksheet_set_column(sheet, 3, 3, 20, nullptr);

  const char* headings[] = {"品名", "数量", "単価", "備考"};
  for (lxw_col_t c = 0; c < 4; ++c) worksheet_write_string(sheet, 0, c, headings[c], heading);
  const char* names[] = {"りんご", "みかん", "ぶどう", "もも", "なし", "かき", "くり", "うめ"};
  for (lxw_row_t r = 1; r <= 8; ++r) {
    worksheet_write_string(sheet, r, 0, names[r - 1], nullptr);
    worksheet_write_number(sheet, r, 1, r * 3, nullptr);
    worksheet_write_number(sheet, r, 2, 1200.0 * r + 0.5, price);
  }
  worksheet_write_string(sheet, 1, 3, "<産地> & \"直送\"", nullptr);
  worksheet_write_url(sheet, 2, 3, "https://example.com/?a=1&b=2", nullptr);
  worksheet_merge_range(sheet, 3, 3, 4, 3, "結合", red);
  worksheet_write_string(sheet, 6, 3, "  前後に空白  ", nullptr);
  workbook_close(book);
}

// Each range mode chooses other cells of this sheet: a block around A1, a
// value apart from it, a formatted empty cell far out and a print area.
void writeRangeBook(const std::string& path) {
  lxw_workbook* book = workbook_new(path.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, "範囲");
  lxw_format* framed = workbook_add_format(book);
  format_set_bg_color(framed, 0xFFFFCC);
  const char* block[3][2] = {{"東", "西"}, {"1", "2"}, {"3", "4"}};
  for (lxw_row_t r = 0; r < 3; ++r)
    for (lxw_col_t c = 0; c < 2; ++c) worksheet_write_string(sheet, r, c, block[r][c], nullptr);
  worksheet_write_string(sheet, 0, 3, "離れ", nullptr);
  worksheet_write_number(sheet, 1, 3, 42, nullptr);
  worksheet_write_blank(sheet, 5, 5, framed);
  worksheet_print_area(sheet, 1, 1, 2, 3);
  workbook_close(book);
}

// The golden book's first rows as a UTF-8 text file (with its byte-order
// mark): a quoted field with a comma and quotes, numbers, a date and an
// empty field.
const char* kGoldenCsv =
    "\xEF\xBB\xBF"
    "品名,数量,単価,備考\r\n"
    "りんご,3,1200.5,\"<産地>, & \"\"直送\"\"\"\r\n"
    "みかん,6,2400.5,2024/05/07\r\n"
    "ぶどう,,3600.5,  前後に空白  \r\n";

struct GoldenCase {
  const char* name;
  std::function<void(ConversionSettings&)> change;
  const char* book = "在庫.xlsx";
  const char* sheet = "在庫";
};

const GoldenCase kCases[] = {
    {"default", [](ConversionSettings&) {}},
    {"split_repeated_headings_padded",
     [](ConversionSettings& s) {
       s.B_Table_RowMaxSelect = true;
       s.I_Table_RowMaxSelect = 4;
       s.I_Table_MRowKind = 2;  // the first row is a heading row, repeated on every table
       s.I_Table_MRowCount = 1;
       s.B_Table_RowMaxLastCell = true;
       s.B_Table_CellPadding = true;
       s.I_Table_CellPadding = 3;
     }},
    {"numbered_rows_and_columns",
     [](ConversionSettings& s) {
       s.B_Table_AutoNo = true;
       s.I_Table_AutoNo = 2;
       s.S_Table_AutoNoBeforeStr = "<";
       s.S_Table_AutoNoAfterStr = ".";
       s.B_Table_AutoNoZero = true;
       s.B_Table_AutoNoFont = true;
       s.O_Table_AutoNoFont = Fnc_TextToFont("ＭＳ 明朝;2;True;False;False;False;Gray");
       s.B_Table_AutoColNo = true;
       s.I_Table_AutoColNo = 2;
       s.L_Table_AutoColStartNo = 10;
       s.L_Table_AutoColStep = 5;
     }},
    {"heading_rows_and_columns",
     [](ConversionSettings& s) {
       s.I_Table_MRowKind = 2;
       s.I_Table_MRowCount = 1;
       s.I_Table_MColKind = 2;
       s.I_Table_MColCount = 1;
       s.B_Table_MRowC = true;
       s.S_Table_MRowC = "Yellow";
       s.B_Table_MColC = true;
       s.S_Table_MColC = "#CCFFCC";
       s.O_Table_MRowFont = Fnc_TextToFont(";4;True;False;False;False;Navy");
     }},
    {"colour_bands",
     [](ConversionSettings& s) {
       s.I_Table_DCellColor = 4;
       s.I_Table_DCellRow = 2;
       s.I_Table_DCellCol = 1;
       s.S_Table_DCellColor1 = "White";
       s.S_Table_DCellColor2 = "Silver";
       s.B_Table_DCellFont = true;
       s.O_Table_DCellFont = Fnc_TextToFont("ＭＳ ゴシック;2;False;False;False;False;");
     }},
    {"css_classes",
     [](ConversionSettings& s) {
       s.CssFONT = true;
       s.CssFontName = "f";
     }},
    {"percent_widths",
     [](ConversionSettings& s) {
       s.I_Table_TblWidth = 2;
       s.I_Table_TblWidthKind = 1;
       s.S_Table_TblWidth = "80";
     }},
    {"title_and_date_lines",
     [](ConversionSettings& s) {
       s.I_Table_Title = 4;
       s.S_Table_TitleTxt = "在庫一覧 <春>";
       s.I_Table_TitleAlign = 3;
       s.O_Table_TitleFont = Fnc_TextToFont("ＭＳ Ｐ明朝;5;True;False;True;False;Maroon");
       s.B_Table_Date = true;
       s.S_Table_DateFormat = "(フォーマット指定)";
       s.S_Table_DateFormatTxt = "yyyy/mm/dd(aaa) hh:nn 現在";
       s.I_Table_DateAlign = 4;
     }},
    {"upper_case_tags",
     [](ConversionSettings& s) {
       s.TagString = true;
       s.B_Page_Color[0] = true;
       s.B_Table_TblAlign = true;
       s.I_Table_TblAlign = 1;
     }},
    {"columns_left_out",
     [](ConversionSettings& s) {
       s.B_Table_NotChangeCol = true;
       s.S_Table_NotChangeCol = "2,4";
       s.I_Table_TblWidth = 1;
       s.I_Table_TblWidthKind = 1;
     }},
    {"page_rule_close_button_title_from_a1_link_colours",
     [](ConversionSettings& s) {
       s.B_Page_UnderLine = true;
       s.B_Page_ButtonClose = true;
       s.Page_Title = kTitleCellA1;
       for (std::size_t n = 2; n < kPageColorCount; ++n) s.B_Page_Color[n] = true;
       s.S_Page_Color[2] = "Blue";
       s.S_Page_Color[3] = "#800080";
       s.S_Page_Color[4] = "Red";
     }},
    {"page_title_given_text_upper_case",
     [](ConversionSettings& s) {
       s.TagString = true;
       s.B_Page_UnderLine = true;
       s.B_Page_ButtonClose = true;
       s.Page_Title = kTitleGivenText;
       s.Page_TitleName = "在庫 <一覧> & \"春\"";
     }},
    {"page_title_book_name", [](ConversionSettings& s) { s.Page_Title = kTitleBookName; }},
    {"borders_and_spacing",
     [](ConversionSettings& s) {
       s.B_Table_Line = true;
       s.I_Table_Line = 3;
       s.B_Table_LineC = true;
       s.S_Table_LineC = "Blue";
       s.B_Table_CellSpacing = true;
       s.I_Table_CellSpacing = 4;
       s.B_Table_CellPadding = true;
       s.I_Table_CellPadding = 0;
       s.B_Table_EmptyCellSpace = false;
     }},
    {"given_table_width_every_row",
     [](ConversionSettings& s) {
       s.I_Table_TblWidth = kTableWidthPixels;
       s.I_Table_TblWidthKind = 4;
       s.S_Table_TblWidth = "640";
       s.B_Table_StartColWidth = false;
       s.B_Table_RowMaxSelect = true;
       s.I_Table_RowMaxSelect = 5;
     }},
    {"given_table_width_columns_not_given",
     [](ConversionSettings& s) {
       s.I_Table_TblWidth = kTableWidthPercent;
       s.I_Table_TblWidthKind = 5;
       s.S_Table_TblWidth = "75%";
     }},
    {"numbers_overwrite_restarting_per_page",
     [](ConversionSettings& s) {
       s.B_Table_RowMaxSelect = true;
       s.I_Table_RowMaxSelect = 4;
       s.I_Table_MRowKind = 2;
       s.I_Table_MRowCount = 1;
       s.B_Table_AutoNo = true;
       s.I_Table_AutoNoKind = kNumbersOverwrite;
       s.B_Table_AutoNoPageClear = true;
       s.L_Table_AutoStartNo = 1;
       s.L_Table_AutoRowStep = 1;
       s.B_Table_AutoColNo = true;
       s.I_Table_AutoColNoKind = kNumbersOverwrite;
       s.L_Table_AutoColStartNo = 1;
       s.L_Table_AutoColStep = 1;
     }},
    {"numbers_running_on_without_restart",
     [](ConversionSettings& s) {
       s.B_Table_RowMaxSelect = true;
       s.I_Table_RowMaxSelect = 4;
       s.I_Table_MRowKind = 2;
       s.I_Table_MRowCount = 1;
       s.B_Table_AutoNo = true;
       s.B_Table_AutoNoPageClear = false;
       s.L_Table_AutoStartNo = 100;
       s.L_Table_AutoRowStep = -10;
     }},
    {"range_used", [](ConversionSettings& s) { s.ExcelConvArea = kRangeUsed; }, "範囲.xlsx", "範囲"},
    {"range_print_area", [](ConversionSettings& s) { s.ExcelConvArea = kRangePrintArea; }, "範囲.xlsx", "範囲"},
    {"range_current_region", [](ConversionSettings& s) { s.ExcelConvArea = kRangeCurrentRegion; }, "範囲.xlsx", "範囲"},
    {"range_values", [](ConversionSettings& s) { s.ExcelConvArea = kRangeValues; }, "範囲.xlsx", "範囲"},
    {"range_given",
     [](ConversionSettings& s) {
       s.ExcelConvArea = kRangeGiven;
       s.S_ExcelConvArea = "B1:D2";
     },
     "範囲.xlsx", "範囲"},
    {"source_xls", [](ConversionSettings&) {}, "在庫.xls"},
    {"source_ods", [](ConversionSettings&) {}, "在庫.ods"},
    {"source_csv", [](ConversionSettings&) {}, "在庫.csv"},
    {"utf8", [](ConversionSettings& s) { s.I_Page_Charset = kPageCharsetUtf8; }},
    {"styled_default", [](ConversionSettings& s) { s.I_Page_Style = kPageStyleSheet; }},
    {"styled_utf8",
     [](ConversionSettings& s) {
       s.I_Page_Style = kPageStyleSheet;
       s.I_Page_Charset = kPageCharsetUtf8;
     }},
    {"styled_look", [](ConversionSettings& s) { s.I_Page_Style = kPageStyleSheet; }, "見た目.xlsx", "見積書"},
    {"styled_reach", [](ConversionSettings& s) { s.I_Page_Style = kPageStyleSheet; }, "配置.xlsx", "配置"},
    {"styled_look_utf8",
     [](ConversionSettings& s) {
       s.I_Page_Style = kPageStyleSheet;
       s.I_Page_Charset = kPageCharsetUtf8;
       s.B_Table_Line = false;
     },
     "見た目.xlsx", "見積書"},
    {"styled_look_xls", [](ConversionSettings& s) { s.I_Page_Style = kPageStyleSheet; }, "請求書.xls", "Invoice"},
    {"styled_split_numbers_headings",
     [](ConversionSettings& s) {
       s.I_Page_Style = kPageStyleSheet;
       s.B_Table_RowMaxSelect = true;
       s.I_Table_RowMaxSelect = 4;
       s.I_Table_MRowKind = 2;
       s.I_Table_MRowCount = 1;
       s.I_Table_MColKind = 2;
       s.I_Table_MColCount = 1;
       s.B_Table_MRowC = true;
       s.S_Table_MRowC = "Yellow";
       s.B_Table_AutoNo = true;
       s.B_Table_AutoNoFont = true;
       s.O_Table_AutoNoFont = Fnc_TextToFont("ＭＳ 明朝;2;True;False;False;False;Gray");
       s.B_Table_AutoColNo = true;
     }},
    {"styled_bands_title_date_options",
     [](ConversionSettings& s) {
       s.I_Page_Style = kPageStyleSheet;
       s.I_Table_DCellColor = 4;
       s.I_Table_DCellRow = 2;
       s.I_Table_DCellCol = 1;
       s.S_Table_DCellColor2 = "Silver";
       s.I_Table_Title = 4;
       s.S_Table_TitleTxt = "在庫一覧 <春>";
       s.I_Table_TitleAlign = 5;
       s.O_Table_TitleFont = Fnc_TextToFont("ＭＳ Ｐ明朝;5;True;False;True;False;Maroon");
       s.B_Table_Date = true;
       s.S_Table_DateFormat = "(フォーマット指定)";
       s.I_Table_DateAlign = 2;
       s.B_Page_UnderLine = true;
       s.B_Page_ButtonClose = true;
       for (std::size_t n = 0; n < kPageColorCount; ++n) s.B_Page_Color[n] = true;
       s.B_Table_TblAlign = true;
       s.I_Table_TblAlign = 2;
       s.B_Table_NotChangeCol = true;
       s.S_Table_NotChangeCol = "2";
     }},
};

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

std::set<std::string> filesIn(const fs::path& folder) {
  std::set<std::string> names;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class GoldenPages : public ::testing::TestWithParam<GoldenCase> {
 protected:
  static void SetUpTestSuite() {
    scratch = new testing::ScratchFolder;
    writeGoldenBook(scratch->at("在庫.xlsx"));
    writeRangeBook(scratch->at("範囲.xlsx"));
    testing::writeLookBook(scratch->at("見た目.xlsx"));
    testing::writeReachBook(scratch->at("配置.xlsx"));
    testing::saveAsXls(scratch->at("在庫.xlsx"), scratch->at("在庫.xls"));
    testing::saveAsOds(scratch->at("在庫.xlsx"), scratch->at("在庫.ods"));
    scratch->file("在庫.csv", kGoldenCsv);
    scratch->file("請求書.xls", testing::xlsLookBook());
  }
  static void TearDownTestSuite() {
    delete scratch;
    scratch = nullptr;
  }
  static testing::ScratchFolder* scratch;
};
testing::ScratchFolder* GoldenPages::scratch = nullptr;

TEST_P(GoldenPages, PagesMatchTheKeptOnes) {
  const GoldenCase& c = GetParam();
  ConversionSettings settings;
  ASSERT_TRUE(Fnc_LoadSettings(settings, scratch->at("defaults.ini"), nullptr));
  c.change(settings);
  HtmlWords words;
  Fnc_SetHtmlWords(words, settings.TagString);
  testing::ScriptedUi ui;
  ConvertEnvironment environment{settings, words, ui, [] { return LocalDateTime{2024, 5, 7, 9, 5, 3}; }};
  Application application;
  auto workbook = application.openWorkbook(scratch->at(c.book));
  const fs::path written = scratch->folder(c.name);
  bool abort = false;
  ASSERT_TRUE(Fnc_ConvertSheet(environment, workbook->sheet(c.sheet), (written / "page.htm").string(), abort, "  "));

  const fs::path kept = fs::path(VELMORA_GOLDEN_DIR) / c.name;
  if (std::getenv("VELMORA_UPDATE_GOLDEN") != nullptr) {
    fs::remove_all(kept);
    fs::create_directories(kept);
    for (const std::string& name : filesIn(written)) fs::copy_file(written / name, kept / name);
  }
  ASSERT_EQ(filesIn(written), filesIn(kept)) << "run scripts/update-golden after a deliberate change";
  for (const std::string& name : filesIn(kept)) {
    SCOPED_TRACE(name);
    EXPECT_EQ(readBytes((written / name).string()), readBytes((kept / name).string()));
  }
}

INSTANTIATE_TEST_SUITE_P(Options, GoldenPages, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace velmora
