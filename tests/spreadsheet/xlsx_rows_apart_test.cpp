// A large sheet's rows parsed apart on several threads read as the same
// sheet, or fail with the same reason, as when parsed in one go; rows the
// cut could change are parsed in one go.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "spreadsheet/data/core_share.h"
#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/xlsx/package.h"
#include "spreadsheet/xlsx/sheet.h"
#include "spreadsheet/xlsx_fixture.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

// Everything a reader of the sheet sees, as text to compare.
std::string describe(const SheetData& sheet) {
  std::string out;
  // The fold writes each value followed by a space and then ends the line, so add(3, 7) gives "3 7
  // " on its own line. std::to_string rounds a double to six decimals, so two values that differ
  // only further down look equal here.
  const auto add = [&out](auto... values) {
    ((out += std::to_string(values) + ' '), ...);
    out += '\n';
  };
  for (const RowRecord& row : sheet.rows)
    add(row.row, row.firstCell, row.cellCount, row.style, row.hasStyle, row.hidden);
  for (const CellRecord& cell : sheet.cells) {
    // The number's eight bytes go in as an integer, because six decimals of text would hide a
    // small difference between the two reads. Two cells match only when their numbers are the same
    // bit for bit.
    std::uint64_t value = 0;
    std::memcpy(&value, &cell.number, sizeof value);
    add(cell.column, cell.style, static_cast<int>(cell.type), cell.flags, value);
  }
  // Texts are listed in stored order, without sorting, so chunks joined in the wrong order show up
  // as a difference even when the same texts are present.
  for (const std::string& text : sheet.localText) out += "text " + text + '\n';
  for (const auto& [row, height] : sheet.rowHeights) add(row, height);
  for (const FormulaCell& f : sheet.formulas)
    add(f.row, f.column, f.text, f.anchorRow, f.anchorColumn, f.array, f.arrayArea.firstRow, f.arrayArea.lastRow);
  for (const std::string& text : sheet.formulaTexts) out += "formula " + text + '\n';
  for (const ColumnRange& c : sheet.columns) add(c.first, c.last, c.width, c.style);
  for (const CellRect& m : sheet.merges) add(m.firstRow, m.firstColumn, m.lastRow, m.lastColumn);
  for (const Hyperlink& link : sheet.hyperlinks) out += "link " + link.subAddress + '\n';
  // Only the number of conditional formats is compared, not what they hold.
  add(sheet.conditionalFormats.size(), sheet.defaultRowHeight, sheet.defaultColumnWidth);
  return out;
}

// Row n's cells, of every kind a sheet holds; `p` is the elements' prefix.
std::string cellsOf(std::uint32_t n, const std::string& p = "") {
  const std::string r = std::to_string(n);
  // Appends the row number to the column letter: ref "A" in row 12 gives r="A12". The attributes
  // string must bring its own leading space.
  const auto c = [&](const std::string& ref, const std::string& attributes, const std::string& content) {
    return "<" + p + "c r=\"" + ref + r + "\"" + attributes + ">" + content + "</" + p + "c>";
  };
  const auto v = [&](const std::string& value) { return "<" + p + "v>" + value + "</" + p + "v>"; };
  // Values vary with n so that a row landing in the wrong place is noticed: row 20 holds 140 % 101
  // = 39, written as 39.25. The shared string index n % 9 stays within the nine strings of
  // nineStrings(), and styles 2 and 3 stay below the styleCount of 4. Column D alternates between
  // a boolean and an error, F is styled but empty, and G's formula has no stored value in every
  // third row.
  return c("A", "", v(std::to_string(n * 7 % 101) + ".25")) + c("B", " t=\"s\"", v(std::to_string(n % 9))) +
         c("C", " t=\"inlineStr\" s=\"2\"",
           "<" + p + "is><" + p + "t>a&amp;b " + r + "</" + p + "t><" + p + "rPh><" + p + "t>x</" + p + "t></" + p +
               "rPh></" + p + "is>") +
         c("D", n % 2 ? " t=\"b\"" : " t=\"e\"", v(n % 2 ? "1" : "#N/A")) + c("E", " t=\"d\"", v("2024-03-01T12:00:00")) +
         c("F", " s=\"3\"", "") + c("G", "", "<" + p + "f>A" + r + "*2</" + p + "f>" + (n % 3 ? v("1") : ""));
}

// Rows 1..count, row n written by `row` (its cells and attributes).
std::string rows(std::uint32_t count, const std::function<std::string(std::uint32_t)>& row) {
  std::string out;
  for (std::uint32_t n = 1; n <= count; ++n) out += row(n);
  return out;
}

std::string plainRow(std::uint32_t n) {
  // The test for 5 comes first, so row 35, which both 5 and 7 divide, gets a height and a style
  // but is not hidden.
  const std::string attributes = n % 5 == 0   ? " ht=\"20.5\" customFormat=\"1\" s=\"1\""
                                 : n % 7 == 0 ? " hidden=\"1\""
                                              : "";
  return "<row r=\"" + std::to_string(n) + "\"" + attributes + ">" + cellsOf(n) + "</row>";
}

// Row n with `cells` in place of its own from row `at` on... only at row `at`.
std::function<std::string(std::uint32_t)> plainRowsWith(std::uint32_t at, const std::string& cells) {
  // Row number and cells are captured by copy, so the returned function does not depend on the
  // caller's string. The cells go in unescaped, which lets a case plant broken markup, and the
  // replaced row loses the height or hidden attribute plainRow would give it.
  return [at, cells](std::uint32_t n) {
    return n == at ? "<row r=\"" + std::to_string(n) + "\">" + cells + "</row>" : plainRow(n);
  };
}

// Stands ahead of the rows in the sheets built by sheet(), so a read in chunks must still pick up
// the default height and the columns. The dimension is fixed and does not follow cases that write
// beyond it, such as the one with a cell in H5.
const std::string kBefore =
    "<dimension ref=\"A1:G120\"/><sheetFormatPr defaultRowHeight=\"15\"/>"
    "<cols><col min=\"1\" max=\"2\" width=\"12\" style=\"1\"/></cols>";
// Comes after the rows, so a read that loses its place at the end of the table misses the merge,
// the conditional format or the link, and describe() differs.
const std::string kAfter =
    "<mergeCells><mergeCell ref=\"A1:B2\"/></mergeCells>"
    "<conditionalFormatting sqref=\"A1:A9\"><cfRule type=\"expression\" priority=\"1\">"
    "<formula>A1&gt;2</formula></cfRule></conditionalFormatting>"
    "<hyperlinks><hyperlink ref=\"C3\" location=\"Sheet1!A1\"/></hyperlinks>";

std::string sheet(const std::string& rowsXml, const std::string& prolog = "") {
  std::string xml = testing::worksheet(rowsXml, kAfter, kBefore);
  // Swaps everything up to and including the first "?>" for the given prolog. This needs the
  // worksheet text to begin with an XML declaration.
  if (!prolog.empty()) xml.replace(0, xml.find("?>") + 2, prolog);
  return xml;
}

// What one read gave. When the read throws, sheet stays empty and error holds the reason.
struct Outcome {
  std::string sheet;
  std::string error;
  bool apart = false;
};

const SharedStrings& nineStrings() {
  // Built once on first use and kept until the program ends, so the reference handed to the reader
  // stays valid however late it asks.
  static const SharedStrings strings = [] {
    SharedStrings nine;
    for (int i = 0; i < 9; ++i) nine.add("text " + std::to_string(i));
    return nine;
  }();
  return strings;
}

// The first sheet of the package, its rows read on `threads` threads in chunks of a few rows.
XlsxSheetSource sourceOf(XlsxPackage& package, unsigned threads) {
  XlsxSheetSource source;
  // Only the address is kept, so the package must outlive the source.
  source.package = &package;
  source.part = "xl/worksheets/sheet1.xml";
  source.styleCount = 4;
  source.sharedStrings = []() -> const SharedStrings& { return nineStrings(); };
  source.rowThreads = threads;
  source.rowsApartFrom = 0;
  // A plain row takes around 300 bytes, so 700 bytes hold two or three rows and a table of 120
  // rows is cut into dozens of chunks.
  source.rowChunkBytes = 700;
  return source;
}

Outcome read(const std::string& path, unsigned threads) {
  auto package = XlsxPackage::openFile(path);
  XlsxSheetSource source = sourceOf(*package, threads);
  Outcome outcome;
  // Points into the local outcome, which is alive for the whole read.
  source.rowsReadApart = &outcome.apart;
  // Only WorkbookReadError becomes an outcome to compare; an exception of an unrelated type leaves
  // this function and fails the test.
  try {
    outcome.sheet = describe(*readXlsxSheet(source));
  } catch (const WorkbookReadError& error) {
    outcome.error = error.what();
  }
  return outcome;
}

TEST(XlsxRowsApart, ReadAsInOneGoOrInOneGo) {
  const std::string x = "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  // Both x and y are bound to the same namespace, so y:row means the same element as x:row to an
  // XML parser although its tag is spelled differently.
  const auto prefixed = [&x](const std::string& rowPrefix) {
    std::string body;
    for (std::uint32_t n = 1; n <= 120; ++n)
      body += "<" + rowPrefix + "row r=\"" + std::to_string(n) + "\">" + cellsOf(n, "x:") + "</" + rowPrefix + "row>";
    return "<x:worksheet " + x + " xmlns:y=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + kBefore +
           "<x:sheetData>" + body + "</x:sheetData></x:worksheet>";
  };
  // Row 1 anchors two shared formulas, and rows 2 to 120 refer to them only by index, so later
  // chunks depend on something read in the first one.
  const auto sharedCopies = [](std::uint32_t n) {
    const std::string r = std::to_string(n);
    if (n == 1)
      return std::string(
          "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A120\" si=\"0\">B1*2</f><v>2</v></c>"
          "<c r=\"B1\"><f t=\"shared\" ref=\"B1:B120\" si=\"1\">NOW()</f><v>4</v></c></row>");
    // Without a value a copy is computed; a copy of a volatile anchor always is.
    return "<row r=\"" + r + "\"><c r=\"A" + r + "\"><f t=\"shared\" si=\"0\"/>" + (n % 2 ? "<v>3</v>" : "") +
           "</c><c r=\"B" + r + "\"><f t=\"shared\" si=\"1\"/><v>5</v></c><c r=\"C" + r + "\"><v>" + r +
           "</v></c></row>";
  };
  // The cut finds no row in the table's prefix here.
  const std::string otherPrefix = prefixed("y:");
  // The whole sheet cut off inside row 100, as a damaged part ends.
  const std::string whole = sheet(rows(120, plainRow));
  // The searched text is 12 characters long and ht="20.5" with its space takes 10 more, so 30
  // characters end in the middle of the name customFormat, inside the row's opening tag.
  const std::string cutOff = whole.substr(0, whole.find("<row r=\"100\"") + 30);
  std::string wideRow;  // far wider than a chunk
  // Column names run from AA (column 1: 0 and 0) to HR (column 200: 199 / 26 = 7, 199 % 26 = 17).
  // At 24 bytes or more per cell the row passes 4800 bytes, against a chunk of 700.
  for (int column = 1; column <= 200; ++column)
    wideRow += "<c r=\"" + std::string(1, static_cast<char>('A' + (column - 1) / 26)) +
               static_cast<char>('A' + (column - 1) % 26) + "40\"><v>" + std::to_string(column) + "</v></c>";
  struct Case {
    const char* name;
    std::string xml;
    // Whether the read on three threads must report its rows as read apart. Every case that
    // expects an error has false here.
    bool apart;
    const char* error;  // what the reason holds, "" when the sheet reads
  };
  // Several cases come in pairs that mark the border: an array formula over C60:E60 stays in its
  // row and allows reading apart, while one over H5:H100 reaches later rows and does not. An
  // escaped row tag in a text is harmless, while a comment, processing instruction or CDATA
  // section forces one go. In "rows out of order" row 20 appears a second time, between 99 and
  // 101.
  const Case cases[] = {
      {"every kind of cell", sheet(rows(120, plainRow)), true, ""},
      {"prefixed elements", prefixed("x:"), true, ""},
      {"rows in another prefix", otherPrefix, false, ""},
      {"shared formulas anchored chunks before", sheet(rows(120, sharedCopies)), true, ""},
      {"an array formula within its row",
       sheet(rows(120, plainRowsWith(60, "<c r=\"C60\"><f t=\"array\" ref=\"C60:E60\">A1:C1</f></c>"))), true, ""},
      {"cells out of order", sheet(rows(120, plainRowsWith(90, "<c r=\"C90\"><v>1</v></c><c r=\"A90\"><v>2</v></c>"))),
       true, ""},
      {"a malformed number in a late chunk", sheet(rows(120, plainRowsWith(110, "<c r=\"A110\"><v>12x</v></c>"))),
       false, "malformed: a number"},
      {"a cell outside its row in a late chunk", sheet(rows(120, plainRowsWith(110, "<c r=\"A111\"><v>1</v></c>"))),
       false, "a cell outside its row"},
      {"unclosed element in a late chunk", sheet(rows(120, plainRowsWith(110, "<c r=\"A110\"><v>1</v>"))), false,
       "not well-formed"},
      {"a row inside a row", sheet(rows(120, plainRowsWith(80, "<row r=\"200\"/>"))), false, "a row inside a row"},
      {"a document type", sheet(rows(120, plainRow), "<?xml version=\"1.0\"?><!DOCTYPE worksheet []>"), false,
       "declares a document type"},
      {"a comment among the rows", sheet(rows(120, plainRowsWith(70, "<!-- <row r=\"3\"> -->"))), false, ""},
      {"a processing instruction", sheet(rows(120, plainRowsWith(70, "<?keep <row?>"))), false, ""},
      {"the table's end inside CDATA",
       sheet(rows(120, plainRowsWith(70, "<c r=\"A70\" t=\"inlineStr\"><is><t><![CDATA[</sheetData>]]></t></is></c>"))),
       false, ""},
      {"rows without numbers",
       sheet(rows(120, [](std::uint32_t n) { return "<row><c><v>" + std::to_string(n) + "</v></c></row>"; })), false,
       ""},
      {"rows out of order", sheet(rows(120, [](std::uint32_t n) { return plainRow(n == 100 ? 20 : n); })), false, ""},
      {"an array formula over later rows",
       sheet(rows(120, plainRowsWith(5, "<c r=\"H5\"><f t=\"array\" ref=\"H5:H100\">A1:A96</f></c>"))), false, ""},
      {"a shared copy in a row whose cells were sorted",
       sheet(rows(
           120,
           [&sharedCopies](std::uint32_t n) {
             // C90 before A90 makes the cells need sorting, and A90 is a shared copy without a
             // value, so both conditions meet in one row.
             return n == 90 ? "<row r=\"90\"><c r=\"C90\"><v>1</v></c><c r=\"A90\"><f t=\"shared\" si=\"0\"/></c></row>"
                            : sharedCopies(n);
           })),
       false, ""},
      {"another encoding",
       sheet(rows(120, plainRowsWith(50, "<c r=\"A50\" t=\"inlineStr\"><is><t>caf\xe9</t></is></c>")),
             "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
       false, ""},
      {"a text holding a row tag's name",
       sheet(rows(120, plainRowsWith(60, "<c r=\"A60\" t=\"inlineStr\"><is><t>&lt;row r=\"61\"&gt;</t></is></c>"))),
       true, ""},
      {"white space inside the row tags",
       sheet(rows(
           120, [](std::uint32_t n) { return "<row\n\tr=\"" + std::to_string(n) + "\"\r\n>" + cellsOf(n) + "</row\n>"; })),
       true, ""},
      {"a row far wider than a chunk", sheet(rows(120, plainRowsWith(40, wideRow))), true, ""},
      {"a row of another namespace",
       sheet(rows(120,
                  [](std::uint32_t n) {
                    // The foreign row says r="9" between rows 59 and 60. Counted as a real row it
                    // would break the ascending order, so reading apart succeeds only if it is
                    // ignored.
                    return (n == 60 ? "<row xmlns=\"urn:other\" r=\"9\"><c r=\"A9\"><v>1</v></c></row>" : "") +
                           plainRow(n);
                  })),
       true, ""},
      {"a part cut off among the rows", cutOff, false, "not well-formed"},
      {"an empty table",
       testing::worksheet("", kAfter, kBefore)
           .replace(testing::worksheet("", kAfter, kBefore).find("<sheetData></sheetData>"), 23, "<sheetData/>"),
       false, ""},
  };
  testing::ScratchFolder scratch;
  for (const Case& c : cases) {
    const std::string path = scratch.at("rows.xlsx");
    testing::writeZip(path, testing::workbookParts({{1, {"Sheet1", c.xml}}}));
    // One thread gives the reference that the read on three threads is held against.
    const Outcome inOneGo = read(path, 1);
    const Outcome apart = read(path, 3);
    EXPECT_EQ(apart.sheet, inOneGo.sheet) << c.name;
    // The whole message must match, not just the part named in the case.
    EXPECT_EQ(apart.error, inOneGo.error) << c.name;
    EXPECT_EQ(apart.apart, c.apart) << c.name;
    EXPECT_FALSE(inOneGo.apart) << c.name;
    // Agreement alone would also hold if both reads failed alike, so the reference itself is
    // checked against what the case expects.
    if (*c.error == '\0')
      EXPECT_EQ(inOneGo.error, "") << c.name;
    else
      EXPECT_NE(inOneGo.error.find(c.error), std::string::npos) << c.name << ": " << inOneGo.error;
  }
}

// Sheets in work hold their cores; a reader borrows only what they leave,
// and gets it back to lend again once done.
TEST(CoreShare, LendsOnlyWhatNoSheetHolds) {
  CoreShare cores(4);
  // The leases are named objects because a temporary would give its core back at the end of the
  // statement. Two of the four cores stay taken until the test ends.
  const CoreLease firstSheet(&cores, 1);
  const CoreLease secondSheet(&cores, 1);
  {
    // Asks for three and gets the two that are left, so the next lease gets none instead of
    // waiting.
    const CoreLease reader(&cores, 3);
    EXPECT_EQ(reader.count(), 2u);
    const CoreLease another(&cores, 3);
    EXPECT_EQ(another.count(), 0u);
  }
  // Both inner leases have ended with their block, so the two cores can be lent again. Without a
  // share to borrow from, as in the next check, the count is 0.
  EXPECT_EQ(CoreLease(&cores, 3).count(), 2u);
  EXPECT_EQ(CoreLease(nullptr, 3).count(), 0u);
}

TEST(XlsxRowsApart, AStopAskedDuringTheReadEndsIt) {
  testing::ScratchFolder scratch;
  const std::string path = scratch.at("stop.xlsx");
  testing::writeZip(path, testing::oneSheet(rows(20000, plainRow)));
  // One package serves all the reads below, so a stopped read must leave it fit for the next one.
  auto package = XlsxPackage::openFile(path);
  for (const unsigned threads : {1u, 4u}) {
    XlsxSheetSource source = sourceOf(*package, threads);
    // A plain int, so the count relies on stop not being called from two threads at once.
    int asks = 0;
    source.stop = [&asks] {
      ++asks;
      return false;
    };
    ASSERT_EQ(readXlsxSheet(source)->rows.size(), 20000u) << threads;
    const int asksOfAWholeRead = asks;
    // With more than two asks in a whole read, the stop at the second one falls before the last
    // ask.
    EXPECT_GT(asksOfAWholeRead, 2) << threads;
    // Stopped at the second ask: the read throws there, asked no more.
    asks = 0;
    // True only at exactly the second ask. A further ask would return false but raise the count to
    // 3, which the last check catches.
    source.stop = [&asks] { return ++asks == 2; };
    EXPECT_THROW(readXlsxSheet(source), ReadStopped) << threads;
    EXPECT_EQ(asks, 2) << threads;
  }
}

}  // namespace
}  // namespace velmora
