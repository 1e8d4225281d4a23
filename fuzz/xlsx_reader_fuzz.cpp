// libFuzzer target for the workbook reader. An input starting with "PK" is a
// whole package; any other input is split at NUL bytes into the parts of a
// one-sheet workbook (sheet, shared strings, styles, drawing, comments), so
// the fuzzer mutates XML rather than deflate streams.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/data/workbook_data.h"
#include "sheet_checks.h"
#include "spreadsheet/xlsx/package.h"
#include "spreadsheet/xlsx/reader.h"
#include "spreadsheet/xlsx/sheet.h"
#include "stored_zip.h"

namespace {

const char* kWorkbook =
    "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
    "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"C\" sheetId=\"2\" r:id=\"rId2\"/></sheets>"
    "<definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">S!$A$1</definedName></definedNames>"
    "</workbook>";
const char* kRoot =
    "<Relationships><Relationship Id=\"rId1\" Type=\"x/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
const char* kWorkbookRels =
    "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"x/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>"
    "<Relationship Id=\"rId4\" Type=\"x/styles\" Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId5\" Type=\"x/theme\" Target=\"theme/theme1.xml\"/></Relationships>";
const char* kSheetRels =
    "<Relationships><Relationship Id=\"rId1\" Type=\"x/drawing\" Target=\"../drawings/drawing1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"x/comments\" Target=\"../comments1.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"x/hyperlink\" Target=\"http://a.example/\" TargetMode=\"External\"/>"
    "<Relationship Id=\"rId4\" Type=\"x/vmlDrawing\" Target=\"../drawings/vmlDrawing1.vml\"/>"
    "</Relationships>";

std::string packageOf(std::string_view input) {
  std::vector<std::string_view> pieces;
  while (pieces.size() < 5) {
    const auto nul = input.find('\0');
    pieces.push_back(input.substr(0, nul));
    if (nul == std::string_view::npos) break;
    input.remove_prefix(nul + 1);
  }
  pieces.resize(5);
  const std::pair<const char*, std::string_view> parts[] = {
      {"_rels/.rels", kRoot},
      {"xl/workbook.xml", kWorkbook},
      {"xl/_rels/workbook.xml.rels", kWorkbookRels},
      {"xl/worksheets/sheet1.xml", pieces[0]},
      {"xl/worksheets/_rels/sheet1.xml.rels", kSheetRels},
      {"xl/chartsheets/sheet1.xml", "<chartsheet/>"},
      {"xl/sharedStrings.xml", pieces[1]},
      {"xl/styles.xml", pieces[2]},
      {"xl/theme/theme1.xml", pieces[2]},
      {"xl/drawings/drawing1.xml", pieces[3]},
      {"xl/drawings/vmlDrawing1.vml", pieces[3]},
      {"xl/comments1.xml", pieces[4]},
  };
  return velmora::fuzzing::storedZip(parts);
}

// The rows and what they hold, as text to compare.
std::string rowsOf(const velmora::SheetData& sheet) {
  std::string out;
  const auto add = [&out](const void* record, std::size_t size) { out.append(static_cast<const char*>(record), size); };
  for (const velmora::RowRecord& row : sheet.rows) {
    const std::uint32_t fields[] = {row.row, row.firstCell, row.cellCount, row.style, row.hasStyle, row.hidden};
    add(fields, sizeof fields);
  }
  for (const velmora::CellRecord& cell : sheet.cells) {
    const std::uint32_t fields[] = {cell.column, cell.style, static_cast<std::uint32_t>(cell.type), cell.flags};
    add(fields, sizeof fields);
    add(&cell.number, sizeof cell.number);
  }
  for (const std::string& text : sheet.localText) out += text + '\0';
  for (const auto& height : sheet.rowHeights) add(&height, sizeof height);
  for (const velmora::FormulaCell& f : sheet.formulas) {
    const std::uint32_t fields[] = {f.row,
                                    f.column,
                                    f.text,
                                    f.anchorRow,
                                    f.anchorColumn,
                                    f.array,
                                    f.arrayArea.firstRow,
                                    f.arrayArea.firstColumn,
                                    f.arrayArea.lastRow,
                                    f.arrayArea.lastColumn};
    add(fields, sizeof fields);
  }
  for (const std::string& text : sheet.formulaTexts) out += text + '\0';
  // What the rest of the part, parsed after the rows, gives.
  for (const velmora::CellRect& merge : sheet.merges) add(&merge, sizeof merge);
  for (const velmora::Hyperlink& link : sheet.hyperlinks) {
    add(&link.ref, sizeof link.ref);
    out += link.address + '\0' + link.subAddress + '\0' + link.display + '\0';
  }
  const std::size_t counts[] = {sheet.columns.size(), sheet.conditionalFormats.size(), sheet.shapeCount,
                                sheet.pictures.size()};
  add(counts, sizeof counts);
  add(&sheet.defaultRowHeight, sizeof sheet.defaultRowHeight);
  return out;
}

// Each worksheet's rows parsed apart in chunks of a few bytes on several
// threads read as in one go, with the rest of the part, or fail with the
// same reason.
void checkRowsApart(const std::string& bytes, const velmora::WorkbookInfo& info, const velmora::SharedStrings& strings) {
  auto package = velmora::XlsxPackage::openBuffer(bytes);
  for (const velmora::SheetInfo& sheet : info.sheets) {
    if (sheet.kind != velmora::SheetKind::Worksheet) continue;
    const auto read = [&](unsigned threads) {
      velmora::XlsxSheetSource source;
      source.package = package.get();
      source.part = sheet.part;
      source.date1904 = info.date1904;
      source.fullCalcOnLoad = info.fullCalcOnLoad;
      source.styleCount = info.styles.cellFormats.size();
      source.sharedStrings = [&strings]() -> const velmora::SharedStrings& { return strings; };
      source.rowThreads = threads;
      source.rowsApartFrom = 0;
      source.rowChunkBytes = 16 + bytes.size() % 113;  // cuts fall at other places for other inputs
      try {
        return rowsOf(*velmora::readXlsxSheet(source));
      } catch (const velmora::WorkbookReadError& error) {
        return std::string("error: ") + error.what();
      }
    };
    if (read(1) != read(3)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (input.rfind("PK", 0) != 0) input = packageOf(input);
  try {
    auto reader = velmora::openXlsxBuffer(input);
    const velmora::WorkbookInfo& info = reader->info();
    const velmora::SharedStrings& strings = reader->sharedStrings();
    for (std::size_t i = 0; i < strings.size(); ++i) (void)strings.at(i);
    for (std::size_t i = 0; i < info.sheets.size(); ++i) {
      reader->probeSheet(i);
      auto sheet = reader->readSheet(i);
      // What the object model relies on: rows and cells in order, indices
      // that stay inside the tables, formulas in cell order.
      velmora::fuzzing::checkSheet(*sheet, info.styles.cellFormats.size(), strings.size());
      for (std::size_t f = 1; f < sheet->formulas.size(); ++f) {
        const velmora::FormulaCell& a = sheet->formulas[f - 1];
        const velmora::FormulaCell& b = sheet->formulas[f];
        if (a.row > b.row || (a.row == b.row && a.column >= b.column)) __builtin_trap();
      }
    }
    checkRowsApart(input, info, strings);
  } catch (const velmora::WorkbookReadError&) {
  }
  return 0;
}
