// The look of a cell format as the style-sheet page writes it.

#include "convert/cell_look.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velmora
