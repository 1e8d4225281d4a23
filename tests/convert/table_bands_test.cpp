// A large table's rows built in bands on several threads give the page one
// thread gives, byte for byte: the state rows hand on to the rows after them
// (colour bands, row numbers, widths carried once per column, split pages,
// merged areas that cross a band's edge) is worked out ahead for each band,
// and the fonts of CSS classes listed in bands keep the order of one thread.

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <chrono>
#include <map>
#include <thread>

#include "spreadsheet/data/core_share.h"
#include "convert/row_bands.h"
#include "convert/sheet_converter.h"
#include "settings/option_codes.h"
#include "settings/settings_file.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/worksheet.h"
#include "support/scratch_folder.h"
#include "support/scripted_ui.h"

namespace velmora {
namespace {

using testing::readBytes;

constexpr int kRows = 60;
constexpr int kColumns = 6;

// Texts, numbers in several formats, fills and fonts, a link, merged areas
// across rows and columns, a title row merged over every column, a number
// format with colours, texts running over empty neighbours, and a rule of
// conditional formatting when asked.
void writeBook(const std::string& path, bool conditional) {
  lxw_workbook* book = workbook_new(path.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  format_set_bg_color(bold, 0xDDEBF7);
  lxw_format* money = workbook_add_format(book);
  format_set_num_format(money, "#,##0.00;[Red]-#,##0.00");
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "yyyy/mm/dd");
  lxw_format* red = workbook_add_format(book);
  format_set_font_color(red, LXW_COLOR_RED);
  format_set_align(red, LXW_ALIGN_CENTER);
  worksheet_merge_range(sheet, 0, 0, 0, kColumns - 1, "一覧", bold);
  for (int r = 1; r < kRows; ++r) {
    const auto row = static_cast<lxw_row_t>(r);
    worksheet_write_number(sheet, row, 0, r, nullptr);
    worksheet_write_string(sheet, row, 1, r % 3 == 0 ? "東京" : "大阪", r % 4 == 0 ? red : nullptr);
    worksheet_write_number(sheet, row, 2, (r % 2 == 0 ? -1 : 1) * r * 12.5, money);
    // A text longer than its cell runs over the empty cell beside it.
    if (r % 7 == 0)
      worksheet_write_string(sheet, row, 3, "a text far longer than its cell is wide", nullptr);
    else
      worksheet_write_number(sheet, row, 3, 45000 + r, date);
    if (r % 7 != 0) worksheet_write_number(sheet, row, 4, r * 0.1, r % 5 == 0 ? bold : nullptr);
    worksheet_write_string(sheet, row, 5, "line 1\nline 2", nullptr);
  }
  // Down four rows across the edge of two bands (of four rows each here),
  // across two columns, and both.
  worksheet_merge_range(sheet, 2, 4, 5, 4, "down", nullptr);
  worksheet_merge_range(sheet, 10, 1, 10, 2, "across", nullptr);
  worksheet_merge_range(sheet, 21, 3, 25, 5, "block", nullptr);
  worksheet_write_url(sheet, 12, 1, "https://example.com/a?b=1&c=2", nullptr);
  if (conditional) {
    lxw_conditional_format rule{};
    rule.type = LXW_CONDITIONAL_TYPE_CELL;
    rule.criteria = LXW_CONDITIONAL_CRITERIA_GREATER_THAN;
    rule.value = 30;
    rule.format = red;
    worksheet_conditional_format_range(sheet, 1, 0, kRows - 1, 0, &rule);
  }
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

class TableBands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Fnc_LoadSettings(settings, folder.at("defaults.ini"), nullptr));
    setenv("TMPDIR", folder.folder("tmp").c_str(), 1);
  }
  void TearDown() override { unsetenv("TMPDIR"); }

  // Every page of the conversion into a folder of its own, by name.
  std::map<std::string, std::string> pages(const std::string& book, CoreShare* cores, const std::string& into) {
    Application application;
    const std::unique_ptr<Workbook> workbook = application.openWorkbook(book);
    HtmlWords words;
    Fnc_SetHtmlWords(words, settings.TagString);
    ConvertEnvironment environment{settings, words, ui, [] { return LocalDateTime{2024, 5, 7, 9, 5, 3}; }};
    environment.cores = cores;
    environment.bandCells = 4 * (kColumns + 1);  // four rows a band
    const std::string folderPath = folder.folder(into);
    bool abort = false;
    EXPECT_TRUE(Fnc_ConvertSheet(environment, workbook->sheet("Sheet1"), folderPath + "/out.htm", abort, "  "));
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folderPath))
      found[entry.path().filename().string()] = readBytes(entry.path().string());
    return found;
  }

  velmora::testing::ScratchFolder folder;
  velmora::testing::ScriptedUi ui;
  ConversionSettings settings;
};

struct BandCase {
  const char* name;
  std::function<void(ConversionSettings&)> set;
  bool conditional = false;
};

TEST_F(TableBands, GiveTheOneThreadPageByteForByte) {
  const BandCase cases[] = {
      {"default page", [](ConversionSettings&) {}},
      {"colour bands, headings and inserted row numbers",
       [](ConversionSettings& s) {
         s.I_Table_DCellColor = 4;
         s.I_Table_DCellRow = 3;
         s.I_Table_DCellCol = 2;
         s.I_Table_MRowKind = 2;
         s.I_Table_MRowCount = 2;
         s.I_Table_MColKind = 2;
         s.I_Table_MColCount = 1;
         s.B_Table_AutoNo = true;
         s.I_Table_AutoNoKind = kNumbersInserted;
         s.L_Table_AutoRowStep = 3;
       }},
      {"widths on the first cell of each column, below a merged title",
       [](ConversionSettings& s) {
         s.B_Table_StartColWidth = true;
         s.I_Table_TblWidth = kTableWidthPixels;
         s.I_Table_TblWidthKind = 0;
         s.I_Table_DCellColor = 2;
         s.I_Table_DCellRow = 1;
       }},
      {"CSS classes", [](ConversionSettings& s) { s.CssFONT = true; }},
      {"split pages with repeated headings, numbers restarting on each",
       [](ConversionSettings& s) {
         s.B_Table_RowMaxSelect = true;
         s.I_Table_RowMaxSelect = 25;
         s.I_Table_MRowKind = 2;
         s.I_Table_MRowCount = 2;
         s.B_Table_AutoNo = true;
         s.B_Table_AutoNoPageClear = true;
         s.B_Table_AutoColNo = true;
         s.I_Table_AutoColNo = kNumberRowBoth;
         s.I_Table_DCellColor = 3;
         s.I_Table_DCellCol = 1;
       }},
      {"style-sheet page in UTF-8",
       [](ConversionSettings& s) {
         s.I_Page_Style = kPageStyleSheet;
         s.I_Page_Charset = kPageCharsetUtf8;
         s.I_Table_DCellColor = 2;
         s.I_Table_DCellRow = 2;
       }},
      {"style-sheet page with conditional formats", [](ConversionSettings& s) { s.I_Page_Style = kPageStyleSheet; }, true},
  };
  settings.S_Table_DCellColor1 = "#FFFFCC";
  settings.S_Table_DCellColor2 = "#CCFFFF";
  const ConversionSettings defaults = settings;
  int index = 0;
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.name);
    settings = defaults;
    c.set(settings);
    const std::string book = folder.at("book" + std::to_string(index) + ".xlsx");
    writeBook(book, c.conditional);
    const auto alone = pages(book, nullptr, "alone" + std::to_string(index));
    CoreShare cores(3);
    const auto banded = pages(book, &cores, "banded" + std::to_string(index));
    ++index;
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(banded, alone);
    EXPECT_EQ(cores.mostLent(), 3u);
  }
}

// Bands of long texts reach the page in parts, each in its place.
TEST_F(TableBands, LongTextsReachThePageInOrder) {
  const std::string book = folder.at("long.xlsx");
  lxw_workbook* workbook = workbook_new(book.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
  const std::string text(20000, 'x');
  for (int r = 0; r < 160; ++r)
    for (int c = 0; c < kColumns; ++c)
      worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                             (std::to_string(r) + "-" + std::to_string(c) + text).c_str(), nullptr);
  ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
  Application application;
  const std::unique_ptr<Workbook> opened = application.openWorkbook(book);
  HtmlWords words;
  Fnc_SetHtmlWords(words, settings.TagString);
  const auto convert = [&](CoreShare* cores, const std::string& into) {
    ConvertEnvironment environment{settings, words, ui};
    environment.cores = cores;
    environment.bandCells = 36 * kColumns;  // about 4.3 MB of text a band
    bool abort = false;
    const std::string page = folder.folder(into) + "/out.htm";
    EXPECT_TRUE(Fnc_ConvertSheet(environment, opened->sheet("Sheet1"), page, abort, "  "));
    return readBytes(page);
  };
  CoreShare cores(2);
  const std::string banded = convert(&cores, "banded");
  EXPECT_EQ(cores.mostLent(), 2u);
  EXPECT_EQ(banded, convert(nullptr, "alone"));
}

TEST_F(TableBands, ACancelStopsTheThreadsAndKeepsTheOldPage) {
  const std::string book = folder.at("book.xlsx");
  writeBook(book, false);
  const std::string page = folder.folder("out") + "/out.htm";
  testing::writeBytes(page, "old page");
  Application application;
  const std::unique_ptr<Workbook> workbook = application.openWorkbook(book);
  HtmlWords words;
  Fnc_SetHtmlWords(words, settings.TagString);
  CoreShare cores(3);
  ConvertEnvironment environment{settings, words, ui};
  environment.cores = &cores;
  environment.bandCells = 4 * kColumns;
  ui.cancelAtText = 10;
  bool abort = false;
  EXPECT_FALSE(Fnc_ConvertSheet(environment, workbook->sheet("Sheet1"), page, abort, "  "));
  EXPECT_TRUE(abort);
  EXPECT_EQ(cores.mostLent(), 3u);
  EXPECT_EQ(readBytes(page), "old page");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.at("out")), {}), 1);
}

// Bands, and the parts a band hands over before it is done, come in order
// whichever thread finishes first; what a band throws comes out at its turn,
// after the bands before it were written.
TEST(RowBands, WriteInOrderAndThrowAtTheFailedBandsTurn) {
  for (const std::size_t failing : {std::size_t{1000}, std::size_t{37}}) {
    RowBandWork work;
    work.build = [&](unsigned, std::size_t band, std::string& bytes, const RowBandWork::HandOver& handOver) {
      if (band == failing) throw std::runtime_error("band " + std::to_string(band));
      if (band % 5 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      // Some bands come in parts, handed over before they are done.
      for (std::size_t part = 0; part < band % 3; ++part) {
        bytes = std::to_string(band) + "." + std::to_string(part);
        handOver(bytes);
        EXPECT_TRUE(bytes.empty());
      }
      bytes = std::to_string(band);
    };
    std::vector<std::string> written;
    work.write = [&](std::size_t band, const std::string& bytes) {
      EXPECT_EQ(bytes.substr(0, bytes.find('.')), std::to_string(band));
      written.push_back(bytes);
    };
    work.waiting = [](std::size_t) {};
    std::vector<std::string> expected;
    for (std::size_t band = 0; band < std::min<std::size_t>(failing, 100); ++band) {
      for (std::size_t part = 0; part < band % 3; ++part)
        expected.push_back(std::to_string(band) + "." + std::to_string(part));
      expected.push_back(std::to_string(band));
    }
    if (failing < 100)
      EXPECT_THROW(buildRowBands({100, 4}, work), std::runtime_error);
    else
      buildRowBands({100, 4}, work);
    EXPECT_EQ(written, expected);
  }
}

}  // namespace
}  // namespace velmora
