// libFuzzer target for the .xls reader. An input starting with the compound
// file signature is a whole file; any other input is taken as the bare
// workbook stream, so the fuzzer mutates records rather than sector tables.

#include <cstddef>
#include <cstdint>
#include <string>

#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/xls/compound_file.h"
#include "spreadsheet/xls/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  try {
    auto reader = velmora::CompoundFile::hasSignature(input) ? velmora::openXlsBuffer(std::move(input))
                                                             : velmora::openXlsWorkbookStream(std::move(input));
    const velmora::WorkbookInfo& info = reader->info();
    const velmora::Styles& styles = info.styles;
    for (const velmora::CellFormat& format : styles.cellFormats)
      if (format.fontId >= styles.fonts.size() || format.fillId >= styles.fills.size() ||
          format.borderId >= styles.borders.size())
        __builtin_trap();
    const velmora::SharedStrings& strings = reader->sharedStrings();
    for (std::size_t i = 0; i < strings.size(); ++i) (void)strings.at(i);
    for (std::size_t i = 0; i < info.sheets.size(); ++i) {
      reader->probeSheet(i);
      auto sheet = reader->readSheet(i);
      // What the object model relies on: indices inside the tables, rows and
      // cells in ascending order.
      std::uint32_t previousRow = 0;
      for (const velmora::RowRecord& row : sheet->rows) {
        if (row.row <= previousRow || std::size_t{row.firstCell} + row.cellCount > sheet->cells.size())
          __builtin_trap();
        previousRow = row.row;
        for (std::uint32_t c = 1; c < row.cellCount; ++c)
          if (sheet->cells[row.firstCell + c].column <= sheet->cells[row.firstCell + c - 1].column) __builtin_trap();
      }
      // A picture the page shows has its image and room on the page.
      for (const velmora::SheetPicture& picture : sheet->pictures)
        if (picture.bytes == nullptr || picture.bytes->empty() || picture.extension.empty() || picture.width == 0 ||
            picture.height == 0 || picture.row == 0 || picture.column == 0 || picture.column > velmora::kMaxColumns)
          __builtin_trap();
      // Conditional formats: ranges inside the sheet, rules each with what
      // it needs (formulas for comparisons, two or three points for a scale).
      for (const velmora::ConditionalFormat& format : sheet->conditionalFormats) {
        if (format.ranges.empty() || format.rules.empty()) __builtin_trap();
        for (const velmora::CellRect& rect : format.ranges)
          if (rect.firstRow < 1 || rect.firstRow > rect.lastRow || rect.lastRow > velmora::kMaxRows ||
              rect.firstColumn < 1 || rect.firstColumn > rect.lastColumn || rect.lastColumn > velmora::kMaxColumns)
            __builtin_trap();
        for (const velmora::ConditionalRule& rule : format.rules) {
          if (rule.type == velmora::ConditionalRule::Type::ColorScale && (rule.stops.size() < 2 || rule.stops.size() > 3))
            __builtin_trap();
          if (rule.type == velmora::ConditionalRule::Type::CellIs && rule.formulas.size() > 2) __builtin_trap();
        }
      }
      for (const velmora::CellRecord& cell : sheet->cells) {
        if (cell.style >= styles.cellFormats.size()) __builtin_trap();
        if (cell.type == velmora::CellType::Text) {
          const std::size_t limit = (cell.flags & velmora::CellRecord::kLocalText) ? sheet->localText.size()
                                                                                   : strings.size();
          if (cell.text >= limit) __builtin_trap();
        }
      }
    }
  } catch (const velmora::WorkbookReadError&) {
  }
  return 0;
}
