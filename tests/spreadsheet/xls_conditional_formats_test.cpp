// Conditional formats of .xls workbooks, from records written here: the
// Excel 97 records (a header with its ranges, then cell value and formula
// rules with their looks) and those Excel 2007 added (colour scales, rules
// with priorities of their own), as the model keeps them, as the rules show
// on cells and on a style-sheet page; damaged records are left out.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "convert/sheet_converter.h"
#include "settings/settings_file.h"
#include "spreadsheet/model/conditional_looks.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/worksheet.h"
#include "spreadsheet/xls_fixture.h"
#include "spreadsheet/xlsb/formula_tokens.h"
#include "support/scratch_folder.h"
#include "support/scripted_ui.h"

namespace velmora {
namespace {

using testing::biffNumber;
using testing::biffRecord;
using testing::biffWorkbook;
using testing::Bytes;

// One font and the 16 cell formats every workbook has.
std::string styles() {
  std::string out;
  for (int i = 0; i < 5; ++i)
    out += biffRecord(0x0031, Bytes().u16(200).u16(0).u16(0x7FFF).u16(400).u16(0).u32(0).string8("Arial"));
  for (int i = 0; i < 16; ++i)
    out += biffRecord(0x00E0, Bytes().u16(0).u16(0).u16(0x0001).u16(0x20).u16(0).u32(0).u32(0).u16(64 | 65 << 7));
  return out;
}

// A range, 0-based as records store it.
Bytes& rect(Bytes& out, unsigned firstRow, unsigned lastRow, unsigned firstColumn, unsigned lastColumn) {
  return out.u16(firstRow).u16(lastRow).u16(firstColumn).u16(lastColumn);
}

// A header over one range; `future` for the record Excel 2007 added.
std::string header(unsigned id, unsigned firstRow, unsigned lastRow, unsigned column, bool future = false) {
  Bytes data;
  if (future) rect(data.u16(0x0879).u16(0), 0, 0, 0, 0);
  data.u16(1).u16(id << 1);
  rect(data, firstRow, lastRow, column, column);
  rect(data.u16(1), firstRow, lastRow, column, column);
  return biffRecord(future ? 0x0879 : 0x01B0, data);
}

// A look: a fill's background colour and a font colour (palette indexes),
// bold; an empty field changes nothing.
struct Look {
  int fill = -1, fontColor = -1, bold = -1;
};

std::string lookBytes(const Look& look) {
  std::uint32_t flags = 0x003FFFFF;  // every alignment, border and pattern part left as it is
  if (look.fontColor >= 0 || look.bold >= 0) flags |= 1u << 26;
  if (look.fill >= 0) flags = (flags | 1u << 29) & ~(1u << 18);
  Bytes out;
  out.u32(flags).u16(0);
  if (flags & 1u << 26) {
    out.raw(std::string(64, '\0')).u32(0xFFFFFFFF).u32(0).u16(look.bold == 1 ? 700 : 400).raw(std::string(6, '\0'));
    out.u32(look.fontColor >= 0 ? static_cast<std::uint32_t>(look.fontColor) : 0xFFFFFFFF).u32(0);
    out.u32(0x02).raw(std::string(8, '\0')).u32(look.bold >= 0 ? 0 : 1).raw(std::string(14, '\0'));
  }
  if (flags & 1u << 29) out.u16(1 << 10).u16(64 | static_cast<unsigned>(look.fill) << 7);
  return out;
}

std::string rule(unsigned type, unsigned comparison, const std::string& first, const Look& look,
                 const std::string& second = "") {
  return biffRecord(0x01B1, Bytes()
                                .u8(type)
                                .u8(comparison)
                                .u16(static_cast<unsigned>(first.size()))
                                .u16(static_cast<unsigned>(second.size()))
                                .raw(lookBytes(look))
                                .raw(first)
                                .raw(second));
}

// A three-colour scale from the lowest number through the 50th percentile
// to the highest, as the later rule record stores it.
std::string colorScale(unsigned priority, unsigned points = 3) {
  Bytes data;
  rect(data.u16(0x087A).u16(0), 0, 0, 0, 0);
  data.u8(3).u8(0).u16(0).u16(0).u32(0).u16(0);  // no formulas, no look
  data.u16(0).u8(0).u16(priority).u16(0).u8(16).raw(std::string(16, '\0'));
  data.u16(0).u8(0).u8(points).u8(points).u8(0);
  const unsigned kinds[] = {2, 5, 3};
  for (unsigned i = 0; i < points; ++i) {
    data.u8(kinds[i % 3]).u16(0);
    if (kinds[i % 3] == 5) data.f64(50);
    data.f64(i / 2.0);
  }
  const std::uint32_t colors[] = {0x6B69F8, 0x84EBFF, 0x7BBE63};  // red, green, blue bytes
  for (unsigned i = 0; i < points; ++i) data.f64(i / 2.0).u32(2).u32(colors[i % 3]).f64(0);
  return biffRecord(0x087A, data);
}

const std::string kInt30 = Bytes().u8(0x1E).u16(30);
// $B in the rule's own row, equal to 2.
const std::string kColumnBIsTwo = Bytes().u8(0x4C).u16(0).u16(0x8001).u8(0x1E).u16(2).u8(0x0B);

// A1:A5 10..50, B1:B5 0 2 0 0 2, C1:C5 1..5, and the given records after the cells.
std::string book(const std::string& formats) {
  std::string cells;
  const int b[] = {0, 2, 0, 0, 2};
  for (unsigned r = 0; r < 5; ++r)
    cells += biffNumber(r, 0, 10.0 * (r + 1)) + biffNumber(r, 1, b[r]) + biffNumber(r, 2, r + 1.0);
  return biffWorkbook(styles(), {{"S", cells + formats}});
}

// On A2:A5: over 30 filled red; $B=2 bold in blue; a rule with a token
// formulas here do not hold (an array), left out. On C1:C5 a colour scale.
const std::string kFormats =
    header(1, 1, 4, 0) + rule(1, 5, kInt30, Look{10, -1, -1}) + rule(2, 0, kColumnBIsTwo, Look{-1, 12, 1}) +
    rule(2, 0, Bytes().u8(0x20).raw(std::string(7, '\0')), Look{13, -1, -1}) + header(0, 0, 4, 2, true) + colorScale(7);

class XlsConditionalFormats : public ::testing::Test {
 protected:
  std::unique_ptr<Workbook> open(const std::string& stream) {
    return application_.openWorkbook(folder_.file("book.xls", testing::compoundFile({{"Workbook", stream}})));
  }
  testing::ScratchFolder folder_;
  Application application_;
};

TEST_F(XlsConditionalFormats, RulesAndScalesAsTheModelKeepsThem) {
  auto workbook = open(book(kFormats));
  const std::vector<ConditionalFormat>& formats = workbook->sheet("S").data().conditionalFormats;
  ASSERT_EQ(formats.size(), 2u);
  EXPECT_EQ(formats[0].ranges, (std::vector<CellRect>{{2, 1, 5, 1}}));
  ASSERT_EQ(formats[0].rules.size(), 2u);
  const ConditionalRule& over = formats[0].rules[0];
  EXPECT_EQ(over.type, ConditionalRule::Type::CellIs);
  EXPECT_EQ(over.comparison, "greaterThan");
  EXPECT_EQ(over.formulas, std::vector<std::string>{"30"});
  ASSERT_TRUE(over.look);
  EXPECT_EQ(over.look->fill, (StyleColor{StyleColor::Kind::Indexed, 0, 10}));
  EXPECT_FALSE(over.look->fontColor);
  const ConditionalRule& formula = formats[0].rules[1];
  EXPECT_EQ(formula.type, ConditionalRule::Type::Expression);
  EXPECT_EQ(formula.formulas, std::vector<std::string>{"$B2=2"});  // the range starts on row 2
  EXPECT_EQ(formula.look->fontColor, (StyleColor{StyleColor::Kind::Indexed, 0, 12}));
  EXPECT_EQ(formula.look->bold, true);
  EXPECT_FALSE(formula.look->italic);
  EXPECT_FALSE(formula.look->fill);
  EXPECT_LT(over.priority, formula.priority);

  const ConditionalRule& scale = formats[1].rules.at(0);
  EXPECT_EQ(scale.type, ConditionalRule::Type::ColorScale);
  EXPECT_EQ(scale.priority, 7);
  ASSERT_EQ(scale.stops.size(), 3u);
  EXPECT_EQ(scale.stops[0].kind, ColorScaleStop::Kind::Min);
  EXPECT_EQ(scale.stops[1].kind, ColorScaleStop::Kind::Percentile);
  EXPECT_EQ(scale.stops[1].value, 50);
  EXPECT_EQ(scale.stops[2].kind, ColorScaleStop::Kind::Max);
  EXPECT_EQ(scale.stops[0].color, (StyleColor{StyleColor::Kind::Rgb, 0xF8696B, 0}));
  EXPECT_EQ(scale.stops[2].color, (StyleColor{StyleColor::Kind::Rgb, 0x63BE7B, 0}));
}

TEST_F(XlsConditionalFormats, CellsShowTheLooksAndThePageCarriesThem) {
  auto workbook = open(book(kFormats));
  Worksheet& sheet = workbook->sheet("S");
  ConditionalLooks looks(sheet);
  const std::int32_t red = 0x0000FF, blue = 0xFF0000;  // colour numbers: red in the low byte
  struct Expected {
    std::uint32_t row;
    std::optional<std::int32_t> fill, fontColor;
    std::optional<bool> bold;
  };
  for (const Expected& e : {Expected{1, {}, {}, {}},          // outside the range
                            Expected{2, {}, blue, true},      // B2 is 2
                            Expected{3, {}, {}, {}},          // 30 is not over 30
                            Expected{4, red, {}, {}},         // 40
                            Expected{5, red, blue, true}}) {  // 50, and B5 is 2
    SCOPED_TRACE(e.row);
    const ConditionalLook look = looks.at(e.row, 1);
    EXPECT_EQ(look.fill, e.fill);
    EXPECT_EQ(look.fontColor, e.fontColor);
    EXPECT_EQ(look.bold, e.bold);
  }
  EXPECT_EQ(looks.at(1, 3).fill, 0x6B69F8);  // the scale's ends
  EXPECT_EQ(looks.at(5, 3).fill, 0x7BBE63);

  ConversionSettings settings;
  ASSERT_TRUE(Fnc_LoadSettings(settings, folder_.at("defaults.ini"), nullptr));
  settings.I_Page_Style = kPageStyleSheet;
  HtmlWords words;
  Fnc_SetHtmlWords(words, settings.TagString);
  testing::ScriptedUi ui;
  ConvertEnvironment environment{settings, words, ui};
  bool abort = false;
  ASSERT_TRUE(Fnc_ConvertSheet(environment, sheet, folder_.at("page.htm"), abort, "  "));
  const std::string page = testing::readBytes(folder_.at("page.htm"));
  for (const char* declaration : {"background-color:#FF0000;", "color:#0000FF;", "font-weight:bold;",
                                  "background-color:#F8696B;", "background-color:#63BE7B;"})
    EXPECT_NE(page.find(declaration), std::string::npos) << declaration;
}

// A look as the later records store it: its size, the look, then the
// exact background colour (red, green, blue bytes) beside its palette entry
// and a text colour of the theme (which an .xls reader cannot resolve).
std::string exactLook(const Look& look, std::uint32_t background) {
  const std::string colour = Bytes().u16(5).u16(20).u16(2).u16(0).u32(background).raw(std::string(8, '\0'));
  const std::string theme = Bytes().u16(0x0D).u16(20).u16(3).u16(0).u32(4).raw(std::string(8, '\0'));
  const std::string bytes = lookBytes(look) + Bytes().u16(0).u16(0xFFFF).u16(0).u16(2).raw(colour + theme).str();
  return Bytes().u32(static_cast<std::uint32_t>(bytes.size())).raw(bytes);
}

// Excel 2007's records: a rule of the older records given another priority
// and its exact colour, and a cell value rule of the later records that
// stops the rules after it.
TEST_F(XlsConditionalFormats, LaterRecordsGiveExactColoursAndPriorities) {
  Bytes extension;
  rect(extension.u16(0x087B).u16(1), 0, 4, 0, 0).u32(0).u16(1).u16(0).u8(5).u16(0).u16(9).u8(0).u8(1);
  extension.raw(exactLook(Look{10, 12, -1}, 0x563412));
  Bytes later;
  rect(later.u16(0x087A).u16(0), 0, 0, 0, 0).u8(1).u8(6).u16(3).u16(0).raw(exactLook(Look{13, -1, -1}, 0xEFCDAB));
  later.raw(kInt30).u16(0).u8(0x02).u16(2).u16(0).u8(16).raw(std::string(16, '\0'));
  auto workbook = open(book(header(1, 0, 4, 0) + rule(1, 5, kInt30, Look{10, -1, -1}) + biffRecord(0x087B, extension) +
                            header(2, 0, 4, 1, true) + biffRecord(0x087A, later)));
  const std::vector<ConditionalFormat>& formats = workbook->sheet("S").data().conditionalFormats;
  ASSERT_EQ(formats.size(), 2u);
  const ConditionalRule& older = formats[0].rules.at(0);
  EXPECT_EQ(older.priority, 9);
  EXPECT_EQ(older.look->fill, (StyleColor{StyleColor::Kind::Rgb, 0x123456, 0}));
  EXPECT_EQ(older.look->fontColor, (StyleColor{StyleColor::Kind::Indexed, 0, 12}));  // the palette's stands in
  const ConditionalRule& under = formats[1].rules.at(0);
  EXPECT_EQ(under.type, ConditionalRule::Type::CellIs);
  EXPECT_EQ(under.comparison, "lessThan");
  EXPECT_EQ(under.formulas, std::vector<std::string>{"30"});
  EXPECT_EQ(under.priority, 2);
  EXPECT_TRUE(under.stopIfTrue);
  EXPECT_EQ(under.look->fill, (StyleColor{StyleColor::Kind::Rgb, 0xABCDEF, 0}));
}

// What a damaged or out-of-place record does: it is left out, the sheet
// and the formats around it are read.
TEST_F(XlsConditionalFormats, DamagedRecordsAreLeftOut) {
  const std::string good = header(2, 0, 4, 0) + rule(1, 5, kInt30, Look{10, -1, -1});
  Bytes manyRanges;
  rect(manyRanges.u16(1).u16(2), 0, 4, 0, 0).u16(0xFFFF);
  rect(manyRanges, 0, 4, 0, 0);
  const std::string longFormula =
      biffRecord(0x01B1, Bytes().u8(1).u8(5).u16(0xFFFF).u16(0).raw(lookBytes(Look{10, -1, -1})).raw(kInt30));
  Bytes hugeNumberFormat;
  hugeNumberFormat.u8(1).u8(5).u16(3).u16(0).u32(0x003FFFFF | 1u << 25).u16(1).u16(0xFFF0);
  struct Case {
    const char* what;
    std::string records;
    std::size_t formats;
  };
  for (const Case& c : {
           Case{"more ranges than the header holds", biffRecord(0x01B0, manyRanges) + rule(1, 5, kInt30, {10}), 1},
           Case{"a formula longer than its record", header(1, 0, 4, 0) + longFormula, 1},
           Case{"a number format past the record", header(1, 0, 4, 0) + biffRecord(0x01B1, hugeNumberFormat), 1},
           Case{"a rule without its header", rule(1, 5, kInt30, {10}) + biffNumber(9, 0, 1), 1},
           Case{"a rule after another record", header(1, 0, 4, 0) + biffNumber(9, 0, 1) + rule(1, 5, kInt30, {10}), 1},
           Case{"a colour scale of 200 points", header(1, 0, 4, 2, true) + colorScale(1, 200), 1},
           Case{"a scale of one point", header(1, 0, 4, 2, true) + colorScale(1, 1), 1},
       }) {
    SCOPED_TRACE(c.what);
    auto workbook = open(book(c.records + good));
    Worksheet& sheet = workbook->sheet("S");
    EXPECT_EQ(sheet.data().conditionalFormats.size(), c.formats);
    EXPECT_EQ(sheet.range("A5").text(), "50");
    EXPECT_EQ(ConditionalLooks(sheet).at(5, 1).fill, 0x0000FF);
  }
}

// Tokens as .xls stores them: 16-bit rows, 8-bit columns, strings with a
// one-byte length; relative parts as offsets from the formula's cell.
TEST(XlsFormulaTokens, TranslateWithTheirOwnSizes) {
  const std::vector<std::string> names = {"Limit"};
  xlsb::FormulaContext context;
  context.biff8 = true;
  context.relativeOffsets = true;
  context.row = 4;  // C5
  context.column = 2;
  context.names = &names;
  struct Case {
    std::string tokens;
    const char* text;
  };
  for (const Case& c : {
           Case{Bytes().u8(0x24).u16(0xFFFF).u16(0xC0FF), "B4"},  // one up and one left, as a plain reference
           Case{Bytes().u8(0x2C).u16(2).u16(0x4000 | 3), "F$3"},  // only the column relative: C + 3
           Case{Bytes().u8(0x25).u16(0).u16(9).u16(0).u16(1), "$A$1:$B$10"},
           Case{Bytes().u8(0x2D).u16(0).u16(1).u16(0xC000).u16(0xC001).u8(0x22).u8(1).u16(4), "SUM(C5:D6)"},
           Case{Bytes().u8(0x17).u8(3).u8(0).latin("a\"b"), "\"a\"\"b\""},
           Case{Bytes().u8(0x17).u8(2).u8(1).utf16(u"日本"), "\"日本\""},
           Case{Bytes().u8(0x23).u16(1).u16(0), "Limit"},
           Case{Bytes().u8(0x2A).u32(0).u8(0x1E).u16(1).u8(0x03), "#REF!+1"},
       }) {
    SCOPED_TRACE(c.text);
    const xlsb::FormulaText text = xlsb::formulaText(c.tokens, context);
    EXPECT_EQ(text.problem, "");
    EXPECT_EQ(text.text, c.text);
  }
}

}  // namespace
}  // namespace velmora
