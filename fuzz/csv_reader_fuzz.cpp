// libFuzzer target for the delimited text reader. The first byte picks the
// separator (odd: a tab, as for .txt files; even: a comma); the rest is the
// file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "spreadsheet/csv/reader.h"
#include "spreadsheet/data/workbook_data.h"
#include "sheet_checks.h"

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
    velmora::fuzzing::checkSheet(*sheet, info.styles.cellFormats.size(), 0);
  } catch (const velmora::WorkbookReadError&) {
  }
  return 0;
}
