/*
 * Checks that binary workbooks come out of the reader with the expected cells, styles, names,
 * links and errors. Most tests build a package from records, write it as a zip into a scratch
 * folder through the fixture's `open`, and compare what `info`, `readSheet`, `probeSheet` or
 * `sharedStrings` returns. Records hold 0-based rows and columns while results are 1-based, so
 * expected positions are one higher than those built. The formula token test skips the file and
 * calls the translator directly; two others hand the reader to a `Workbook` and let its engine
 * settle before looking at values. The helpers between the tests encode single formula tokens.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/model/open_workbook.h"
#include "spreadsheet/model/formula_engine.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/worksheet.h"
#include "spreadsheet/xlsb/formula_tokens.h"
#include "spreadsheet/xlsb/reader.h"
#include "spreadsheet/xlsb_fixture.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

namespace b = testing::xlsb;
using testing::Parts;

class XlsbReaderTest : public ::testing::Test {
 protected:
  // The parts become a real file because `openWorkbookFile` takes a path. `path_` stays set
  // afterwards, since some tests pass it to `Workbook` or read the file's bytes again. A second
  // call with the same name in one test writes to the same path.
  std::unique_ptr<WorkbookReader> open(const Parts& parts, const std::string& name = "book.xlsb") {
    path_ = scratch_.at(name);
    testing::writeZip(path_, parts);
    return openWorkbookFile(path_);
  }
  // Builds a one-sheet book and returns that sheet. The reader is kept in `reader_` so that a test
  // can still look up shared strings after this returns. The shared string part is added only when
  // strings are given.
  std::unique_ptr<SheetData> sheetOf(const std::string& cells, const std::string& after = "",
                                     const std::vector<std::string>& strings = {}) {
    Parts parts = b::workbook({{"Sheet1", b::sheet(cells, after)}});
    if (!strings.empty()) b::addPart(parts, "rId9", "sharedStrings", "xl/sharedStrings.bin", b::sharedStrings(strings));
    reader_ = open(parts);
    return reader_->readSheet(0);
  }
  // Takes 1-based positions, as the reader reports them. A row owns the slice of `data.cells` that
  // starts at `firstCell` and runs for `cellCount` entries, so the column is searched within that
  // slice. The reference points into `data`, which must outlive it. A missing cell throws, which
  // fails the test rather than comparing some other cell.
  static const CellRecord& cellAt(const SheetData& data, std::uint32_t row, std::uint32_t column) {
    for (const RowRecord& r : data.rows)
      if (r.row == row)
        for (std::uint32_t i = 0; i < r.cellCount; ++i)
          if (data.cells[r.firstCell + i].column == column) return data.cells[r.firstCell + i];
    throw std::out_of_range("no such cell");
  }
  // Opens the book and reads all its sheets, because damage in the workbook part shows on opening
  // but damage in a sheet may show only when it is read. Returns "" when nothing was refused.
  // Exceptions of other types pass through and fail the test.
  std::string reasonOf(const Parts& parts) {
    try {
      auto reader = open(parts);
      for (std::size_t i = 0; i < reader->info().sheets.size(); ++i) reader->readSheet(i);
    } catch (const WorkbookReadError& error) {
      return error.what();
    }
    return "";
  }

  // Members are destroyed in reverse order, so the reader goes before the folder that holds its
  // file.
  testing::ScratchFolder scratch_;
  std::string path_;
  std::unique_ptr<WorkbookReader> reader_;
};

TEST_F(XlsbReaderTest, ReadsEveryKindOfValueAndKeepsFormulasStoredValues) {
  // The two low bits of an RK value are flags: 0x02 means the upper 30 bits are an integer, 0x01
  // means divide by 100. So 1234 << 2 | 3 reads as 1234 / 100 = 12.34. With both bits clear the
  // value is the upper half of a double: 0x3FF80000 followed by 32 zero bits is 1.5.
  const std::string cells = b::row(0) + b::record(2, b::cellHead(0) + b::u32(42u << 2 | 0x02)) +  // RK integer
                            b::record(2, b::cellHead(1) + b::u32(1234u << 2 | 0x03)) +            // RK integer / 100
                            b::record(2, b::cellHead(2) + b::u32(0x3FF80000)) +                   // RK double 1.5
                            b::number(3, -0.125) + b::record(4, b::cellHead(4) + b::u8(1)) +      // real, TRUE
                            b::record(3, b::cellHead(5) + b::u8(0x07)) +                          // #DIV/0!
                            b::record(6, b::cellHead(6) + b::wide(u"日本語")) +
                            b::sharedString(7, 1) +  // inline text, shared
                            b::row(2) + b::record(9, b::cellHead(0) + b::f64(7) + b::u16(0) + b::u32(0) + b::u32(0)) +
                            b::record(8, b::cellHead(1) + b::wide("ok") + b::u16(0) + b::u32(0) + b::u32(0)) +
                            b::record(11, b::cellHead(2) + b::u8(0x2A) + b::u16(0) + b::u32(0) + b::u32(0)) +
                            b::record(1, b::cellHead(16383));  // a blank cell without a format is no cell
  const auto data = sheetOf(cells, "", {"zero", "one"});
  ASSERT_EQ(data->rows.size(), 2u);
  // Stored rows 0 and 2 are reported as 1 and 3; the gap produces no row record.
  EXPECT_EQ(data->rows[0].row, 1u);
  EXPECT_EQ(data->rows[1].row, 3u);
  EXPECT_EQ(cellAt(*data, 1, 1).number, 42);
  EXPECT_DOUBLE_EQ(cellAt(*data, 1, 2).number, 12.34);
  EXPECT_EQ(cellAt(*data, 1, 3).number, 1.5);
  EXPECT_EQ(cellAt(*data, 1, 4).number, -0.125);
  EXPECT_EQ(cellAt(*data, 1, 5).type, CellType::Boolean);
  EXPECT_TRUE(cellAt(*data, 1, 5).boolean);
  EXPECT_EQ(cellAt(*data, 1, 6).error, CellError::Div0);
  const CellRecord& local = cellAt(*data, 1, 7);
  // The flag tells which table `text` indexes: `localText` of this sheet when set, the workbook's
  // shared strings when not.
  ASSERT_TRUE(local.flags & CellRecord::kLocalText);
  EXPECT_EQ(data->localText[local.text], "日本語");
  EXPECT_EQ(cellAt(*data, 1, 8).text, 1u);
  EXPECT_EQ(reader_->sharedStrings().at(1), "one");
  const CellRecord& formula = cellAt(*data, 3, 1);
  EXPECT_EQ(formula.number, 7);
  EXPECT_TRUE(formula.flags & CellRecord::kFormula);
  // Nothing here asks for calculation: the book has no full-calculation flag and the cell's own
  // flag word is 0. The stored 7 therefore stands, although the cell is still marked as a formula.
  EXPECT_FALSE(formula.flags & CellRecord::kCompute);
  EXPECT_EQ(data->localText[cellAt(*data, 3, 2).text], "ok");
  EXPECT_EQ(cellAt(*data, 3, 3).error, CellError::NA);
  // Three formula cells count; the unformatted blank in column 16383 leaves no entry.
  EXPECT_EQ(data->rows[1].cellCount, 3u);
  EXPECT_TRUE(data->formulas.empty());
}

// Tokens of the formulas below (rows and columns 0-based; 0xC000 marks a
// relative row and column).
std::string ref(std::uint32_t row, unsigned column, unsigned flags = 0xC000) {
  // The top two bits of the column word mark relative parts: 0x4000 the column, 0x8000 the row. So
  // `ref(9, 27, 0x4000)` is AB$10, with a relative column and an absolute row.
  return b::u8(0x24) + b::u32(row) + b::u16(column | flags);
}
std::string area(std::uint32_t row, std::uint32_t lastRow, unsigned column, unsigned lastColumn, unsigned flags = 0) {
  // Unlike `ref`, the default flags are 0, which gives an absolute area such as $A$1:$B$10. The
  // same flags go on both corners.
  return b::u8(0x25) + b::u32(row) + b::u32(lastRow) + b::u16(column | flags) + b::u16(lastColumn | flags);
}
std::string integer(unsigned value) { return b::u8(0x1E) + b::u16(value); }
// This token carries its argument count. Functions with a fixed number of arguments use token 0x21
// or 0x41, which holds just the function number.
std::string call(unsigned function, unsigned arguments) { return b::u8(0x22) + b::u8(arguments) + b::u16(function); }
std::string text(const std::string& ascii) {
  // The count is 16 bits here, unlike the 32-bit count that `wide` writes in records, so the two
  // are not interchangeable.
  std::string out = b::u8(0x17) + b::u16(static_cast<unsigned>(ascii.size()));
  // The cast to unsigned char keeps a character above 0x7F from being sign-extended, which would
  // put 0xFF in the upper byte.
  for (const char c : ascii) out += b::u16(static_cast<unsigned char>(c));
  return out;
}
// A formula cell with its stored number, flags and tokens.
std::string formulaCell(std::uint32_t column, double stored, const std::string& tokens, unsigned flags = 0) {
  // The token length must match the token bytes exactly, as the 32-bit zero after them is a field
  // of its own. Flag 0x02 marks the cell as due for computing on load.
  return b::record(9, b::cellHead(column) + b::f64(stored) + b::u16(flags) +
                          b::u32(static_cast<std::uint32_t>(tokens.size())) + tokens + b::u32(0));
}

TEST(XlsbFormulaTokens, TranslateIntoTheTextTheEngineParses) {
  const std::vector<std::string> sheets = {"Data", "It's"};
  // Pairs of first and last sheet, picked by the 16-bit index in a sheet reference token. Index 2
  // has no sheets and stands for another workbook, which the translator must report as a problem.
  const std::vector<xlsb::SheetReference> references = {{0, 0}, {1, 1}, {std::nullopt, std::nullopt}};
  // Name tokens count from 1: number 1 is "Rate", and number 3 lies past the end of this list.
  const std::vector<std::string> names = {"Rate", "_xlnm.Print_Area"};
  // The base cell is 0-based, row 4 and column 3. It matters for tokens 0x2C and 0x2D, which hold
  // offsets: row 0xFFFFFFFF is -1 and column 0x3FFE is -2 in 14 bits, so D5 leads to B4. Token
  // 0x24 stores the position itself and ignores the base.
  xlsb::FormulaContext context{&sheets, &references, &names, 4, 3};  // from D5
  struct Case {
    const char* what;
    std::string tokens;
    std::string text;  // "" when the problem holds the expected words
    std::string problem;
  };
  // Tokens are in postfix order and need not store parentheses, so the translator adds them from
  // operator strength. A1 B1 + 3 * must become (A1+B1)*3, because the sum is weaker than the
  // product that takes it. 1 2 3 - - must become 1-(2-3), as an equally strong right operand would
  // otherwise regroup. The CHOOSE attribute has a length that depends on its count: count 1 is
  // followed by two 16-bit entries, and skipping too few bytes would read the rest of the table as
  // tokens.
  const Case cases[] = {
      {"operators keep their order",
       ref(0, 0) + ref(0, 1) + integer(2) + integer(2) + b::u8(0x07) + b::u8(0x05) + b::u8(0x03), "A1+B1*2^2", ""},
      {"weaker operands get parentheses", ref(0, 0) + ref(0, 1) + b::u8(0x03) + integer(3) + b::u8(0x05), "(A1+B1)*3",
       ""},
      {"right operands of the same strength too", integer(1) + integer(2) + integer(3) + b::u8(0x04) + b::u8(0x04),
       "1-(2-3)", ""},
      {"stored parentheses", integer(1) + b::u8(0x15) + b::u8(0x13) + b::u8(0x14), "-(1)%", ""},
      {"absolute parts", ref(9, 27, 0x4000), "AB$10", ""},
      {"texts double their quotes", text("say \"hi\"") + text("!") + b::u8(0x08), "\"say \"\"hi\"\"\"&\"!\"", ""},
      {"constants", b::u8(0x1D) + b::u8(1) + b::u8(0x1C) + b::u8(0x07) + b::u8(0x1F) + b::f64(-2.5) + call(1, 3),
       "IF(TRUE,#DIV/0!,-2.5)", ""},
      {"an argument left out", ref(0, 0) + b::u8(0x16) + integer(1) + call(1, 3), "IF(A1,,1)", ""},
      {"attributes are skipped, a one-argument SUM kept",
       b::u8(0x19) + b::u8(0x40) + b::u16(0x0100) + area(0, 9, 0, 1) + b::u8(0x19) + b::u8(0x10) + b::u16(0),
       "SUM($A$1:$B$10)", ""},
      {"CHOOSE's jump table",
       integer(2) + b::u8(0x19) + b::u8(0x04) + b::u16(1) + b::u16(0) + b::u16(0) + integer(5) + integer(6) + call(100, 3),
       "CHOOSE(2,5,6)", ""},
      {"fixed-argument functions",
       b::u8(0x41) + b::u16(221) + ref(0, 0) + integer(0) + b::u8(0x21) + b::u16(27) + b::u8(0x03),
       "TODAY()+ROUND(A1,0)", ""},
      {"sheets, quoted",
       b::u8(0x3B) + b::u16(1) + b::u32(0) + b::u32(1) + b::u16(0) + b::u16(0) + b::u8(0x5A) + b::u16(0) + b::u32(2) +
           b::u16(0xC002) + call(4, 2),
       "SUM('It''s'!$A$1:$A$2,'Data'!C3)", ""},
      {"unions stay one argument", ref(0, 0) + ref(1, 1) + b::u8(0x10) + b::u8(0x15) + call(4, 1), "SUM((A1,B2))", ""},
      {"shared formulas count from their cell",
       b::u8(0x2C) + b::u32(0xFFFFFFFF) + b::u16(0x3FFE | 0xC000) + b::u8(0x2D) + b::u32(0) + b::u32(2) +
           b::u16(0 | 0x4000) + b::u16(1 | 0x4000) + b::u8(0x03),
       "B4+D$1:E$3", ""},
      {"names", b::u8(0x23) + b::u32(1) + integer(2) + b::u8(0x05), "Rate*2", ""},
      {"deleted references", b::u8(0x3C) + b::u16(0) + b::u32(0) + b::u16(0), "#REF!", ""},
      {"unknown functions", integer(1) + call(9999, 1), "", "function number 9999"},
      {"other workbooks", b::u8(0x3A) + b::u16(2) + b::u32(0) + b::u16(0), "", "another workbook"},
      {"missing names", b::u8(0x23) + b::u32(3), "", "name"},
      {"array constants", b::u8(0x40) + std::string(14, '\0'), "", "array"},
      {"cut short", b::u8(0x24) + b::u32(0), "", "damaged"},
      {"operators without operands", b::u8(0x03), "", "damaged"},
  };
  for (const Case& c : cases) {
    const xlsb::FormulaText result = xlsb::formulaText(c.tokens, context);
    // A case expects either exact text with no problem or a problem holding the given words. In
    // the second branch the text is not checked.
    if (c.problem.empty()) {
      EXPECT_EQ(result.text, c.text) << c.what;
      EXPECT_EQ(result.problem, "") << c.what;
    } else {
      EXPECT_NE(result.problem.find(c.problem), std::string::npos) << c.what << ": " << result.problem;
    }
  }
}

TEST_F(XlsbReaderTest, FormulasDueForComputingAreComputedFromTheirTokens) {
  // A full calculation on load: every formula is computed, shared ones
  // from their first cell, array ones over their area; one the engine
  // cannot read keeps its value.
  const std::string product = b::u8(0x2C) + b::u32(0) + b::u16(0x3FFE | 0xC000) + b::u8(0x2C) + b::u32(0) +
                              b::u16(0x3FFF | 0xC000) + b::u8(0x05);
  // Covers C2:C3. The product's offsets are two and one columns to the left in the same row, so C2
  // gives A2*B2 = 4*5 = 20 and C3 gives A3*B3 = 6*7 = 42.
  const std::string shared =
      b::record(427, b::rect(1, 2, 2, 2) + b::u32(static_cast<std::uint32_t>(product.size())) + product + b::u32(0));
  // {=A2:A3+B2:B3} over D2:D3.
  const std::string sums = area(1, 2, 0, 0, 0xC000) + area(1, 2, 1, 1, 0xC000) + b::u8(0x03);
  // Covers D2:D3, with one more byte between the range and the token length than a shared formula
  // has. Each cell takes its own element of the sum: 4+5 = 9 in D2 and 6+7 = 13 in D3.
  const std::string array = b::record(
      426, b::rect(1, 2, 3, 3) + b::u8(0) + b::u32(static_cast<std::uint32_t>(sums.size())) + sums + b::u32(0));
  // A cell whose tokens are just this pointer takes its formula from a shared or array record. The
  // cells in column D carry the same bytes as those in column C, yet the array's sums are expected
  // there; the shared product applied at D2 would give B2*C2 = 100 instead of 9.
  const std::string exp = b::u8(0x01) + b::u32(1) + b::u16(2);
  // Each shared or array record directly follows the formula cell that is first in its range. The
  // formulas store 0, so a result that was not computed stands out, except D1, whose stored 42
  // must survive an unknown function.
  const std::string cells = b::row(0) + b::number(0, 2) + b::number(1, 3) +
                            formulaCell(2, 0, ref(0, 0) + ref(0, 1) + b::u8(0x05) + integer(1) + b::u8(0x03)) +
                            formulaCell(3, 42, integer(1) + call(9999, 1)) + b::row(1) + b::number(0, 4) +
                            b::number(1, 5) + formulaCell(2, 0, exp) + shared + formulaCell(3, 0, exp) + array +
                            b::row(2) + b::number(0, 6) + b::number(1, 7) + formulaCell(2, 0, exp) +
                            formulaCell(3, 0, exp);
  // The lowest bit of the 16-bit word after 24 bytes asks for a full calculation on load. The
  // formula cells themselves have flag word 0, so this record alone makes them due.
  Parts parts = b::workbook({{"Sheet1", b::sheet(cells)}}, b::record(157, std::string(24, '\0') + b::u16(1)));
  auto reader = open(parts);
  ASSERT_TRUE(reader->info().fullCalcOnLoad);
  // The book takes over the reader; `reader` is null from here on, so whatever is needed from it
  // directly must be checked before this.
  Workbook book(path_, std::move(reader));
  // Must run before the cells are compared, as computed results replace the stored zeros only
  // through the engine.
  book.formulaEngine().settleAll();
  const SheetData& data = book.sheetAt(0).data();
  EXPECT_EQ(cellAt(data, 1, 3).number, 7);
  EXPECT_EQ(cellAt(data, 2, 3).number, 20);
  EXPECT_EQ(cellAt(data, 3, 3).number, 42);
  EXPECT_EQ(cellAt(data, 1, 4).number, 42);  // the stored value
  EXPECT_EQ(cellAt(data, 2, 4).number, 9);
  EXPECT_EQ(cellAt(data, 3, 4).number, 13);
  const FormulaReport report = book.formulaReport();
  // The five are C1, C2, C3, D2 and D3; the one unsupported formula is D1.
  EXPECT_EQ(report.computed, 5u);
  EXPECT_EQ(report.unsupported, 1u) << report.firstProblem;
  EXPECT_NE(report.firstProblem.find("function number 9999"), std::string::npos) << report.firstProblem;
}

TEST_F(XlsbReaderTest, OnlyFormulasMarkedVolatileAreComputedOtherwise) {
  // The first cell is TODAY() with flag 0x02. The second is 2+2 with a deliberately wrong stored
  // 5, so computing it by mistake would show as 4.
  const std::string cells = b::row(0) + formulaCell(0, 1, b::u8(0x21) + b::u16(221), 0x02) +
                            formulaCell(1, 5, integer(2) + integer(2) + b::u8(0x03));
  Parts parts = b::workbook({{"Sheet1", b::sheet(cells)}});
  Workbook book(path_, open(parts));
  // A fixed clock, set before the engine runs, makes the result repeatable. TODAY drops the time
  // of day, so 45000.25 becomes 45000.
  book.setClock([] { return 45000.25; });
  book.formulaEngine().settleAll();
  const SheetData& data = book.sheetAt(0).data();
  EXPECT_EQ(cellAt(data, 1, 1).number, 45000);
  EXPECT_TRUE(cellAt(data, 1, 1).flags & CellRecord::kComputed);
  EXPECT_EQ(cellAt(data, 1, 2).number, 5);  // stored, not computed
  EXPECT_EQ(book.formulaReport().computed, 1u);
}

TEST_F(XlsbReaderTest, ReadsTheWorkbookPartSheetsStatesNamesAndDateSystem) {
  // Book-level references: this workbook, then sheet ranges in it.
  const std::string references = b::record(357, "") + b::record(362, b::u32(2) + b::u32(0) + b::u32(1) + b::u32(1) +
                                                                         b::u32(0) + b::u32(0) + b::u32(2));
  // `sheet` is the 0-based scope, with 0xFFFFFFFF for the whole book. Flag 0x20 marks a built-in
  // name, which is stored without its prefix and must come back as "_xlnm.Print_Area".
  const auto name = [](const std::string& text, std::uint32_t flags, std::uint32_t sheet, const std::string& rgce) {
    return b::record(39, b::u32(flags) + b::u8(0) + b::u32(sheet) + b::wide(text) +
                             b::u32(static_cast<std::uint32_t>(rgce.size())) + rgce + b::u32(0) + b::u32(0xFFFFFFFF));
  };
  const std::string area = b::u8(0x3B) + b::u16(0) + b::u32(0) + b::u32(9) + b::u16(0) + b::u16(3);  // Two!$A$1:$D$10
  // Two operands on sheet Two joined by the union operator 0x10. Column word 0x4002 has only the
  // column relative, hence C$5 beside the absolute $A$1:$A$1.
  const std::string unionOfTwo = b::u8(0x3B) + b::u16(0) + b::u32(0) + b::u32(0) + b::u16(0) + b::u16(0) + b::u8(0x3A) +
                                 b::u16(0) + b::u32(4) + b::u16(0x4002) + b::u8(0x10);
  const std::string function = b::u8(0x1E) + b::u16(1) + b::u8(0x41) + b::u16(74);  // NOW-like call
  // Five names go in and three are expected out. "Odd" is left out because it calls a function,
  // and "Lost" because its scope, sheet 7, is beyond the three sheets.
  const std::string names = references + name("Print_Area", 0x20, 1, area) + name("Spots", 0, 0xFFFFFFFF, unionOfTwo) +
                            name("Rate", 0, 0, b::u8(0x1F) + b::f64(0.25)) + name("Odd", 0, 0xFFFFFFFF, function) +
                            name("Lost", 0, 7, b::u8(0x1E) + b::u16(1));
  // The states 0, 1 and 2 cover the three visibilities. The last argument goes before the sheet
  // list; bit 0x01 of its first field selects the 1904 date system.
  Parts parts = b::workbook(
      {{"One", b::sheet(""), 0}, {"Two", b::sheet(b::row(0) + b::number(0, 1)), 1}, {"Three", b::sheet(""), 2}}, names,
      b::record(153, b::u32(0x01) + b::u32(0) + b::u32(0)));
  auto reader = open(parts);
  const WorkbookInfo& info = reader->info();
  ASSERT_EQ(info.sheets.size(), 3u);
  EXPECT_EQ(info.sheets[1].name, "Two");
  EXPECT_EQ(info.sheets[0].state, SheetState::Visible);
  EXPECT_EQ(info.sheets[1].state, SheetState::Hidden);
  EXPECT_EQ(info.sheets[2].state, SheetState::VeryHidden);
  EXPECT_TRUE(info.date1904);
  EXPECT_FALSE(info.fullCalcOnLoad);
  ASSERT_EQ(info.names.size(), 3u);
  EXPECT_EQ(info.names[0].name, "_xlnm.Print_Area");
  EXPECT_EQ(info.names[0].sheetIndex, 1u);
  // The sheet name is quoted even where the name itself would not need it.
  EXPECT_EQ(info.names[0].formula, "'Two'!$A$1:$D$10");
  EXPECT_EQ(info.names[1].name, "Spots");
  EXPECT_FALSE(info.names[1].sheetIndex);
  EXPECT_EQ(info.names[1].formula, "'Two'!$A$1:$A$1,'Two'!C$5");
  EXPECT_EQ(info.names[2].formula, "0.25");
  EXPECT_EQ(info.names[2].sheetIndex, 0u);
}

TEST_F(XlsbReaderTest, ReadsFontsFillsBordersAlignmentAndNumberFormats) {
  // Font heights are in twentieths of a point, so 280 is 14 points; flags 0x0A combine italic
  // (0x02) and strike (0x08), and weight 700 is bold. Border lines follow in the order top,
  // bottom, left, right, diagonal, which the distinct kinds 1, 6, 2 and 13 tell apart. In the
  // alignment word the low three bits are horizontal, the next three vertical and 0x40 is
  // wrapping: 0x02 | 0x40 is centred, top and wrapped, while 0x10 is vertical 2, bottom.
  const std::string styles =
      b::record(278, "") + b::record(615, b::u32(1)) + b::record(44, b::u16(164) + b::wide("0.000\"kg\"")) +
      b::record(616, "") + b::record(611, b::u32(2)) + b::font(u"Calibri", 220, 0, 400, 0, b::color(0), 2) +
      b::font(u"ＭＳ ゴシック", 280, 0x0A, 700, 0x22, b::color(2, 0, 0xFF0000), 1) + b::record(612, "") +
      b::record(603, b::u32(2)) + b::record(45, b::u32(0) + b::color(1, 64) + b::color(1, 65) + std::string(52, '\0')) +
      b::record(45, b::u32(1) + b::color(3, 4) + b::color(1, 65) + std::string(52, '\0')) + b::record(604, "") +
      b::record(613, b::u32(1)) +
      b::record(46, b::u8(0) + b::u8(1) + b::u8(0) + b::color(0) + b::u8(6) + b::u8(0) + b::color(0) + b::u8(2) +
                        b::u8(0) + b::color(0) + b::u8(13) + b::u8(0) + b::color(0) + b::u8(0) + b::u8(0) + b::color(0)) +
      b::record(614, "") + b::record(626, b::u32(1)) + b::cellFormat(0, 1, 1, 0, 0x1010) + b::record(627, "") +
      b::record(617, b::u32(2)) + b::cellFormat(0, 0, 0, 0, 0x0010) +
      b::cellFormat(164, 1, 1, 0, 0x02 | 0x00 << 3 | 0x40) + b::record(618, "") + b::record(565, "") +
      b::record(475, b::u8(0x12) + b::u8(0x34) + b::u8(0x56) + b::u8(0)) + b::record(279, "");
  // Format 1 exists, while 9 lies past the table of two and tests the fallback.
  Parts parts = b::workbook({{"Sheet1", b::sheet(b::row(0) + b::number(0, 1, 1) + b::number(1, 2, 9))}});
  b::addPart(parts, "rId8", "styles", "xl/styles.bin", styles);
  auto reader = open(parts);
  const Styles& s = reader->info().styles;
  ASSERT_EQ(s.cellFormats.size(), 2u);  // cell style formats are not cell formats
  const CellFormat& format = s.cellFormats[1];
  EXPECT_EQ(format.numberFormatId, 164u);
  EXPECT_EQ(format.horizontal, HorizontalAlign::Center);
  EXPECT_EQ(format.vertical, VerticalAlign::Top);
  EXPECT_TRUE(format.wrapText);
  EXPECT_EQ(s.cellFormats[0].vertical, VerticalAlign::Bottom);
  ASSERT_EQ(s.numberFormats.size(), 1u);
  EXPECT_EQ(s.numberFormats[0].code, "0.000\"kg\"");
  const FontStyle& font = s.fonts.at(format.fontId);
  EXPECT_EQ(font.name, "ＭＳ ゴシック");
  EXPECT_EQ(font.scheme, FontScheme::Major);
  EXPECT_EQ(s.fonts.at(0).scheme, FontScheme::Minor);
  EXPECT_EQ(font.size, 14);
  EXPECT_TRUE(font.bold);
  EXPECT_TRUE(font.italic);
  EXPECT_TRUE(font.strike);
  EXPECT_EQ(font.underline, Underline::DoubleAccounting);
  EXPECT_EQ(font.color.kind, StyleColor::Kind::Rgb);
  EXPECT_EQ(font.color.rgb, 0xFF0000u);
  EXPECT_FALSE(s.fonts[0].bold);
  const FillStyle& fill = s.fills.at(format.fillId);
  EXPECT_EQ(fill.pattern, "solid");
  EXPECT_EQ(fill.foreground.kind, StyleColor::Kind::Theme);
  EXPECT_EQ(fill.foreground.index, 4u);
  EXPECT_EQ(s.fills[0].pattern, "none");
  const BorderStyle& border = s.borders.at(0);
  EXPECT_EQ(border.top, BorderLine::Thin);
  EXPECT_EQ(border.bottom, BorderLine::Double);
  EXPECT_EQ(border.left, BorderLine::Medium);
  EXPECT_EQ(border.right, BorderLine::SlantDashDot);
  // The palette record stores red first, so bytes 12 34 56 give 0x123456.
  EXPECT_EQ(s.palette.at(0), 0x123456u);
  // A cell's format beyond the table falls back to the first.
  const auto data = reader->readSheet(0);
  EXPECT_EQ(cellAt(*data, 1, 1).style, 1u);
  EXPECT_EQ(cellAt(*data, 1, 2).style, 0u);
}

TEST_F(XlsbReaderTest, SharedStringsKeepRichRunsAtTheirCharacters) {
  // Run starts count UTF-16 units, but results count UTF-8 bytes. The first character takes two
  // units and four bytes, so unit 3 is byte 4 + 1 = 5. The two ideographs take three bytes each,
  // so unit 6 is byte 5 + 6 + 1 = 12.
  const std::string rich = b::record(19, b::u8(0x01) + b::wide(u"𝑥 日本 ab") + b::u32(3) + b::u16(0) + b::u16(1) +
                                             b::u16(3) + b::u16(0) + b::u16(6) +
                                             b::u16(9));  // the third run names no font of the table
  // Font 0 is regular and font 1 bold, so `bold` shows which font a run resolved to.
  const std::string styles = b::record(278, "") + b::font(u"Arial", 200) + b::font(u"Arial", 200, 0, 700) +
                             b::record(617, "") + b::cellFormat(0, 0, 0, 0, 0x10) + b::record(618, "") +
                             b::record(279, "");
  Parts parts = b::workbook({{"Sheet1", b::sheet(b::row(0) + b::sharedString(0, 0))}});
  b::addPart(parts, "rId8", "styles", "xl/styles.bin", styles);
  // A second rich string counts its runs from its own first character.
  const std::string second =
      b::record(19, b::u8(0x01) + b::wide(u"xyz") + b::u32(2) + b::u16(0) + b::u16(0) + b::u16(2) + b::u16(1));
  // A third one's first run starts at its third character: the two before
  // it are in the cell's font, not the run's.
  const std::string third = b::record(19, b::u8(0x01) + b::wide(u"abcd") + b::u32(1) + b::u16(2) + b::u16(1));
  b::addPart(parts, "rId9", "sharedStrings", "xl/sharedStrings.bin",
             b::record(159, b::u32(3) + b::u32(3)) + rich + second + third);
  auto reader = open(parts);
  const SharedStrings& strings = reader->sharedStrings();
  ASSERT_EQ(strings.size(), 3u);
  const auto* thirdRuns = strings.runs(2);
  ASSERT_NE(thirdRuns, nullptr);
  // One stored run becomes two: a run without a font is put in front to cover the first two
  // characters.
  ASSERT_EQ(thirdRuns->size(), 2u);
  EXPECT_EQ((*thirdRuns)[0].start, 0u);
  EXPECT_FALSE((*thirdRuns)[0].font);
  EXPECT_EQ((*thirdRuns)[1].start, 2u);
  EXPECT_TRUE((*thirdRuns)[1].font->bold);
  const auto* secondRuns = strings.runs(1);
  ASSERT_NE(secondRuns, nullptr);
  ASSERT_EQ(secondRuns->size(), 2u);
  // Starts 0 and 2 show that positions begin afresh for this string and do not run on from the one
  // before.
  EXPECT_EQ((*secondRuns)[0].start, 0u);
  EXPECT_EQ((*secondRuns)[1].start, 2u);
  EXPECT_TRUE((*secondRuns)[1].font->bold);
  EXPECT_EQ(strings.at(0), "𝑥 日本 ab");
  const auto* runs = strings.runs(0);
  ASSERT_NE(runs, nullptr);
  ASSERT_EQ(runs->size(), 3u);
  EXPECT_EQ((*runs)[0].start, 0u);
  EXPECT_TRUE((*runs)[0].font->bold);
  EXPECT_EQ((*runs)[1].start, 5u);  // after the 4-byte character and the blank
  EXPECT_FALSE((*runs)[1].font->bold);
  EXPECT_EQ((*runs)[2].start, 12u);
  // Font 9 is beyond the two in the table. The run is kept, so the bold or regular font before it
  // does not extend over "ab", but it has no font of its own.
  EXPECT_FALSE((*runs)[2].font);
}

TEST_F(XlsbReaderTest, ReadsColumnsMergesLinksAndHiddenRows) {
  // Widths are in 1/256 of a character: 12 * 256 reads as 12 and 2560 as 10. Column spans are
  // 0-based and inclusive, so 1 to 3 is reported as 2 to 4. The low flag bit hides a column.
  const std::string before =
      b::record(485, b::u32(12 * 256) + b::u16(9) + b::u16(300) + b::u32(0)) + b::record(390, "") +
      b::record(60, b::u32(1) + b::u32(3) + b::u32(2560) + b::u32(0) + b::u16(0)) +
      b::record(60, b::u32(5) + b::u32(5) + b::u32(3000) + b::u32(0) + b::u16(1)) + b::record(391, "");
  // A link holds its range, relationship id, place in the book, tip and display text. The second
  // has 0xFFFFFFFF in place of a string length, meaning no relationship id, so it has a
  // sub-address and an empty address.
  const std::string after =
      b::record(177, b::u32(1)) + b::record(176, b::rect(0, 1, 0, 2)) + b::record(178, "") +
      b::record(494, b::rect(0, 0, 0, 0) + b::wide("rId1") + b::wide("") + b::wide("tip") + b::wide("site")) +
      b::record(494, b::rect(3, 3, 1, 1) + b::u32(0xFFFFFFFF) + b::wide("'Sheet1'!A1") + b::wide("") + b::wide(""));
  // Row flag 0x10 hides the row. The relationship rId1 is what turns the first link's id into its
  // address.
  Parts parts =
      b::workbook({{"Sheet1", b::sheet(b::row(0) + b::number(0, 1) + b::row(3, 0x10) + b::number(1, 2), after, before),
                    0, testing::relationship("rId1", "hyperlink", "https://example.com/a?b=1", true)}});
  auto reader = open(parts);
  const auto data = reader->readSheet(0);
  EXPECT_EQ(data->defaultColumnWidth, 12);
  EXPECT_EQ(data->baseColumnWidth, 9u);
  ASSERT_EQ(data->columns.size(), 2u);
  EXPECT_EQ(data->columns[0].first, 2u);
  EXPECT_EQ(data->columns[0].last, 4u);
  EXPECT_EQ(data->columns[0].width, 10);
  EXPECT_FALSE(data->columns[0].hidden);
  EXPECT_TRUE(data->columns[1].hidden);
  ASSERT_EQ(data->merges.size(), 1u);
  // The record lists first and last row, then first and last column; `CellRect` goes corner by
  // corner. Rows 0 to 1 and columns 0 to 2 thus become {1, 1, 2, 3}.
  EXPECT_EQ(data->merges[0], (CellRect{1, 1, 2, 3}));
  ASSERT_EQ(data->hyperlinks.size(), 2u);
  EXPECT_EQ(data->hyperlinks[0].address, "https://example.com/a?b=1");
  EXPECT_EQ(data->hyperlinks[0].display, "site");
  EXPECT_EQ(data->hyperlinks[1].address, "");
  EXPECT_EQ(data->hyperlinks[1].subAddress, "'Sheet1'!A1");
  EXPECT_EQ(data->hyperlinks[1].ref, (CellRect{4, 2, 4, 2}));
  ASSERT_EQ(data->rows.size(), 2u);
  EXPECT_TRUE(data->rows[1].hidden);
  EXPECT_FALSE(data->rows[0].hidden);
}

TEST_F(XlsbReaderTest, RecordsSpanningInflatedChunksReadWhole) {
  // Strings of many lengths put record edges at every place of the 256 KiB
  // chunks the part is inflated in; the part is large enough to be
  // inflated on the second thread.
  std::string cells;
  std::vector<std::string> expected;
  // 397 and 26 share no factor, so a pair of length and letter first repeats after 10322 rows.
  // Within 6000 rows the non-empty texts are all different, and a text read into the wrong row is
  // noticed. Lengths above 57 also push the record past 127 bytes, so both one-byte and two-byte
  // size fields occur.
  for (std::uint32_t r = 0; r < 6000; ++r) {
    cells += b::row(r);
    std::string text(r % 397, static_cast<char>('a' + r % 26));
    cells += b::record(6, b::cellHead(0) + b::wide(text)) + b::number(1, r);
    // Moved only after the record was built from it, since the move may leave `text` empty.
    expected.push_back(std::move(text));
  }
  const auto data = sheetOf(cells);
  ASSERT_EQ(data->rows.size(), 6000u);
  // `cellAt` searches the rows from the start, so this loop grows with the square of the row
  // count.
  for (std::uint32_t r = 0; r < 6000; ++r) {
    const CellRecord& text = cellAt(*data, r + 1, 1);
    ASSERT_EQ(data->localText[text.text], expected[r]) << r;
    ASSERT_EQ(cellAt(*data, r + 1, 2).number, r);
  }
}

TEST_F(XlsbReaderTest, ProbeTellsEmptySheetsFromSheetsWithContent) {
  // A cell with an empty text does not count as content, whether the text is inline or shared. In
  // the second sheet the probe has to look up index 0, which is the empty string, to find that
  // out. The third has its first cell in D6, so looking at the first row alone would not do.
  Parts parts = b::workbook({{"Empty", b::sheet(b::row(0) + b::record(6, b::cellHead(0) + b::wide("")))},
                             {"Blank A1", b::sheet(b::row(0) + b::sharedString(0, 0))},
                             {"Later", b::sheet(b::row(5) + b::number(3, 1))}});
  b::addPart(parts, "rId9", "sharedStrings", "xl/sharedStrings.bin", b::sharedStrings({"", "x"}));
  auto reader = open(parts);
  EXPECT_TRUE(reader->probeSheet(0).empty);
  EXPECT_TRUE(reader->probeSheet(1).empty);
  EXPECT_FALSE(reader->probeSheet(2).empty);
}

TEST_F(XlsbReaderTest, DrawingsAndCommentsCountAsShapes) {
  // Targets are relative to xl/worksheets, where the sheet part lies, so "../comments1.bin" is
  // xl/comments1.bin.
  const std::string rels = testing::relationship("rId2", "drawing", "../drawings/drawing1.xml") +
                           testing::relationship("rId3", "comments", "../comments1.bin");
  // The drawing is also named by a record in the sheet, while the comments are reached through
  // their relationship alone.
  Parts parts =
      b::workbook({{"Shapes", b::sheet("", b::record(550, b::wide("rId2"))), 0, rels}, {"Plain", b::sheet("")}});
  parts["xl/drawings/drawing1.xml"] =
      "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\">"
      "<xdr:twoCellAnchor/><xdr:oneCellAnchor/></xdr:wsDr>";
  parts["xl/comments1.bin"] = b::record(628, "") + b::record(635, std::string(36, '\0')) + b::record(636, "") +
                              b::record(635, std::string(36, '\0')) + b::record(636, "") + b::record(629, "");
  auto reader = open(parts);
  // Two anchors in the drawing and two comment records make four. The sheet has no cells, so the
  // probe below finds it non-empty because of these shapes.
  EXPECT_EQ(reader->readSheet(0)->shapeCount, 4u);
  EXPECT_FALSE(reader->probeSheet(0).empty);
  EXPECT_EQ(reader->readSheet(1)->shapeCount, 0u);
  EXPECT_TRUE(reader->probeSheet(1).empty);
}

TEST_F(XlsbReaderTest, IsRecognisedByContentWhateverItsName) {
  Parts parts = b::workbook({{"Sheet1", b::sheet(b::row(0) + b::number(0, 3))}});
  // The name says .xlsx while the parts are binary, so choosing the reader by extension would fail
  // here.
  auto reader = open(parts, "renamed.xlsx");
  EXPECT_EQ(reader->readSheet(0)->cells[0].number, 3);
  // From bytes in memory, as a decrypted package arrives.
  std::string bytes;
  {
    std::ifstream in(path_, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Takes the bytes by move and works without a path, so `bytes` must not be used afterwards.
  auto fromBuffer = openXlsbBuffer(std::move(bytes));
  EXPECT_EQ(fromBuffer->info().sheets.at(0).name, "Sheet1");
}

TEST_F(XlsbReaderTest, DamagedRecordsAreRefusedWithTheirReason) {
  const std::string sheetPart = "xl/worksheets/sheet1.bin";
  struct Case {
    const char* what;
    std::string cells;
    const char* reason;
  };
  // Limits are tested at the first bad value: row 1048576 and column 16384 are one past the last
  // 0-based index. The cut record keeps 10 of its 18 bytes, so its header promises 16 bytes of
  // data and 8 follow. In the huge size, four size bytes in a row have the continuation bit set,
  // so the size does not end within the four it may use. The merge starts at row 3 and ends at row
  // 1.
  const Case cases[] = {
      {"cut short", b::row(0) + b::number(0, 1).substr(0, 10), "a record cut short"},
      {"short cell", b::row(0) + b::record(5, b::cellHead(0) + b::u32(0)), "a cell too short"},
      {"no row", b::number(0, 1), "a cell outside a row"},
      {"row beyond", b::row(1048576), "a row beyond the sheet"},
      {"rows back", b::row(4) + b::row(2), "rows out of order"},
      {"column beyond", b::row(0) + b::number(16384, 1), "a cell beyond the sheet"},
      {"error code", b::row(0) + b::record(3, b::cellHead(0) + b::u8(0x99)), "an error value"},
      {"truth value", b::row(0) + b::record(4, b::cellHead(0) + b::u8(2)), "a truth value"},
      {"shared index", b::row(0) + b::sharedString(0, 5), "a shared string index"},
      {"huge size", b::row(0) + std::string("\x05\xFF\xFF\xFF\xFF", 5), "a record size"},
      {"merge", b::row(0) + b::record(176, b::rect(3, 1, 0, 0)), "a merged range"},
  };
  for (const Case& c : cases) {
    // Built without `sheet`, so no closing records follow and the bad record is the last thing in
    // the part.
    Parts parts = b::workbook({{"Sheet1", b::record(129, "") + c.cells}});
    b::addPart(parts, "rId9", "sharedStrings", "xl/sharedStrings.bin", b::sharedStrings({"a"}));
    // The whole message is compared, so a change to its wording or to the part name in it has to
    // be made here too.
    EXPECT_EQ(reasonOf(parts), "the workbook's part " + sheetPart + " is malformed: " + c.reason) << c.what;
  }
  Parts noWorkbook = b::workbook({{"Sheet1", b::sheet("")}});
  noWorkbook.erase("xl/workbook.bin");
  noWorkbook["xl/other.bin"] = "x";  // still a package
  // `reasonOf` returns "" when the book opens, so this asks for a refusal without fixing its
  // wording.
  EXPECT_NE(reasonOf(noWorkbook), "");
  // The body ends after the flags, one byte and the scope, before the name's length. The fault
  // lies in the workbook part, so the message names that part and not a sheet.
  Parts badName = b::workbook({{"Sheet1", b::sheet("")}}, b::record(39, b::u32(0) + b::u8(0) + b::u32(0)));
  EXPECT_EQ(reasonOf(badName), "the workbook's part xl/workbook.bin is malformed: a defined name too short");
}

}  // namespace
}  // namespace velmora
