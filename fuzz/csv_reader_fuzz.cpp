// libFuzzer target for the delimited text reader. The first byte picks the
// separator (odd: a tab, as for .txt files; even: a comma); the rest is the
// file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "spreadsheet/csv/reader.h"
#include "spreadsheet/data/workbook_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  velmora::CsvOptions options;
  options.separator = (data[0] & 1) != 0 ? '\t' : ',';
  options.currentYear = 2024;
  std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    auto reader = velmora::openCsvBuffer(std::move(input), options);
    const velmora::WorkbookInfo& info = reader->info();
    reader->probeSheet(0);
    auto sheet = reader->readSheet(0);
    std::uint32_t previousRow = 0;
    for (const velmora::RowRecord& row : sheet->rows) {
      if (std::size_t{row.firstCell} + row.cellCount > sheet->cells.size()) __builtin_trap();
      if (row.row <= previousRow || row.row > velmora::kMaxRows) __builtin_trap();
      previousRow = row.row;
      std::uint32_t previousColumn = 0;
      for (std::uint32_t i = row.firstCell; i < row.firstCell + row.cellCount; ++i) {
        const velmora::CellRecord& cell = sheet->cells[i];
        if (cell.column <= previousColumn || cell.column > velmora::kMaxColumns) __builtin_trap();
        previousColumn = cell.column;
        if (cell.style >= info.styles.cellFormats.size()) __builtin_trap();
        if (cell.type == velmora::CellType::Text && cell.text >= sheet->localText.size()) __builtin_trap();
      }
    }
  } catch (const velmora::WorkbookReadError&) {
  }
  return 0;
}
