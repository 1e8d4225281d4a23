// The look of a cell format as the style-sheet page writes it.

#include "convert/cell_look.h"
#include "convert/text_reach.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/worksheet.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

TEST(CellLook, FontFamilyListsReachTheThemesFacesAndTheirStandIns) {
  Styles styles;
  styles.minorFont = {"Calibri", "", "ＭＳ Ｐゴシック"};
  styles.majorFont = {"Times New Roman", "Meiryo", "ＭＳ 明朝"};
  struct Case {
    const char* name;
    std::optional<FontScheme> scheme;
    const char* family;
  };
  const Case cases[] = {
      // A font of its own: its name, the stand-in, the Japanese face.
      {"ＭＳ Ｐゴシック", std::nullopt, "\"ＭＳ Ｐゴシック\",\"IPAPGothic\",sans-serif"},
      {"Calibri", FontScheme::None, "\"Calibri\",\"Carlito\",\"IPAPGothic\",sans-serif"},
      // The body font: Latin and Japanese faces before the stand-ins.
      {"Calibri", FontScheme::Minor, "\"Calibri\",\"ＭＳ Ｐゴシック\",\"Carlito\",\"IPAPGothic\",sans-serif"},
      // A workbook saved where the Japanese face is the body font leads with it.
      {"ＭＳ Ｐゴシック", FontScheme::Minor, "\"ＭＳ Ｐゴシック\",\"Calibri\",\"IPAPGothic\",\"Carlito\",sans-serif"},
      // The headings' font; a stored name the theme no longer has comes last.
      {"Arial", FontScheme::Major,
       "\"Times New Roman\",\"Meiryo\",\"ＭＳ 明朝\",\"Arial\",\"Liberation Serif\",\"IPAMincho\",\"Liberation "
       "Sans\",\"IPAPGothic\",serif"},
      // Runs that differ in name but share the theme font.
      {"", FontScheme::Minor, "\"Calibri\",\"ＭＳ Ｐゴシック\",\"Carlito\",\"IPAPGothic\",sans-serif"},
  };
  for (const Case& c : cases) {
    CellFont font;
    if (*c.name != '\0') font.name = c.name;
    font.scheme = c.scheme;
    EXPECT_EQ(fontDeclarations(font, styles), "font-family:" + std::string(c.family) + ";") << c.name;
  }
  // Without a theme's faces a theme font keeps its stored name.
  CellFont font;
  font.name = "Calibri";
  font.scheme = FontScheme::Minor;
  EXPECT_EQ(fontDeclarations(font, Styles{}), "font-family:\"Calibri\",\"Carlito\",\"IPAPGothic\",sans-serif;");
}

TEST(CellLook, PatternFillsShowTheColourThatCoversMostOfTheCell) {
  struct Case {
    std::uint8_t pattern;
    const char* shown;
  };
  const Case cases[] = {
      {LXW_PATTERN_DARK_TRELLIS, "#003366"},    {LXW_PATTERN_MEDIUM_GRAY, "#7F5973"},  // half and half: the mean
      {LXW_PATTERN_DARK_HORIZONTAL, "#7F5973"}, {LXW_PATTERN_LIGHT_GRID, "#FF8080"},   // mostly background
      {LXW_PATTERN_GRAY_125, "#FF8080"},
  };
  testing::ScratchFolder folder;
  const std::string path = folder.at("fills.xlsx");
  lxw_workbook* written = workbook_new(path.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(written, "Fills");
  for (lxw_row_t row = 0; row < std::size(cases); ++row) {
    lxw_format* fill = workbook_add_format(written);
    format_set_pattern(fill, cases[row].pattern);
    format_set_fg_color(fill, 0x003366);
    format_set_bg_color(fill, 0xFF8080);
    worksheet_write_string(sheet, row, 0, "網", fill);
  }
  ASSERT_EQ(workbook_close(written), LXW_NO_ERROR);
  Application application;
  auto book = application.openWorkbook(path);
  Worksheet& fills = book->sheet("Fills");
  for (std::uint32_t row = 0; row < std::size(cases); ++row) {
    const std::string declarations = formatDeclarations(*book, fills.styleAt(row + 1, 1));
    EXPECT_NE(declarations.find("background-color:" + std::string(cases[row].shown) + ";"), std::string::npos)
        << "pattern " << int{cases[row].pattern} << ": " << declarations;
  }
}

TEST(TextReach, OnlyTextsThatNeitherWrapNorShrinkRunOverTheirNeighbours) {
  const auto format = [](HorizontalAlign align, bool wrap = false, bool shrink = false) {
    CellFormat f;
    f.horizontal = align;
    f.wrapText = wrap;
    f.shrinkToFit = shrink;
    return f;
  };
  struct Case {
    CellFormat format;
    CellType type;
    Spill spill;
  };
  const Case cases[] = {
      {format(HorizontalAlign::General), CellType::Text, Spill::Right},
      {format(HorizontalAlign::Left), CellType::Text, Spill::Right},
      {format(HorizontalAlign::Right), CellType::Text, Spill::Left},
      {format(HorizontalAlign::Center), CellType::Text, Spill::Both},
      {format(HorizontalAlign::General), CellType::Number, Spill::None},
      {format(HorizontalAlign::Center), CellType::Boolean, Spill::None},
      {format(HorizontalAlign::Left, true), CellType::Text, Spill::None},
      {format(HorizontalAlign::Left, false, true), CellType::Text, Spill::None},
      {format(HorizontalAlign::Fill), CellType::Text, Spill::None},
      {format(HorizontalAlign::Distributed), CellType::Text, Spill::None},
      {format(HorizontalAlign::CenterContinuous), CellType::Text, Spill::None},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(spillOf(cases[i].format, cases[i].type), cases[i].spill) << "case " << i;
}

TEST(TextReach, ShrinkingKeepsTheProportionDownToTheLeastSize) {
  struct Case {
    double points;
    int text, room;
    std::optional<double> size;
  };
  const Case cases[] = {
      {11, 70, 70, std::nullopt},  // fits as it is
      {11, 140, 70, 5.5},          // half as wide
      {11, 100, 70, 7.7},          // to a tenth of a point, down
      {11, 2000, 70, kLeastFontPoints},
      {11, 100, -4, kLeastFontPoints},  // a hidden column
  };
  for (const Case& c : cases) EXPECT_EQ(shrunkFontSize(c.points, c.text, c.room), c.size) << c.text << "/" << c.room;
}

TEST(TextReach, TheSpillBoxCoversTheCellAndTheNeighboursItRunsOver) {
  TextReach reach;
  EXPECT_EQ(spillBoxOpen(reach, 71), "");
  EXPECT_EQ(reachDeclarations(reach), "");
  reach.leftPixels = 75;
  reach.rightPixels = 150;
  EXPECT_EQ(spillBoxOpen(reach, 71), "<span style=\"display:block;overflow-x:clip;margin-left:-75px;width:296px\">");
  // Scaled columns: in percent of the cell, so the box scales with them.
  EXPECT_EQ(spillBoxOpen(reach, 75, true),
            "<span style=\"display:block;overflow-x:clip;margin-left:-100.00%;width:400.00%\">");
  reach.shrunkSize = 7.5;
  EXPECT_EQ(reachDeclarations(reach), "font-size:7.5pt;overflow:visible;");
}

}  // namespace
}  // namespace velmora
