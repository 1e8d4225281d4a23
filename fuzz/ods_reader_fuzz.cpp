// libFuzzer target for the OpenDocument spreadsheet reader. An input starting
// with "PK" is a whole package; any other input is split at the first NUL
// byte into content.xml and styles.xml of a package, so the fuzzer mutates
// XML rather than deflate streams.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/ods/reader.h"
#include "sheet_checks.h"
#include "stored_zip.h"

namespace {

std::string packageOf(std::string_view input) {
  const auto nul = input.find('\0');
  const std::string_view content = input.substr(0, nul);
  const std::string_view styles = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  const std::pair<const char*, std::string_view> parts[] = {
      {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
      {"content.xml", content},
      {"styles.xml", styles},
  };
  return velmora::fuzzing::storedZip(parts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (input.rfind("PK", 0) != 0) input = packageOf(input);
  try {
    auto reader = velmora::openOdsBuffer(std::move(input));
    const velmora::WorkbookInfo& info = reader->info();
    const velmora::SharedStrings& strings = reader->sharedStrings();
    const auto& styles = info.styles;
    for (const velmora::CellFormat& format : styles.cellFormats)
      if (format.fontId >= styles.fonts.size() || format.fillId >= styles.fills.size() ||
          format.borderId >= styles.borders.size())
        __builtin_trap();
    for (std::size_t i = 0; i < strings.size(); ++i) {
      const std::string_view text = strings.at(i);
      if (const auto* runs = strings.runs(i))
        for (const velmora::TextRun& run : *runs)
          if (run.start > text.size()) __builtin_trap();
    }
    for (std::size_t i = 0; i < info.sheets.size(); ++i) {
      reader->probeSheet(i);
      auto sheet = reader->readSheet(i);
      velmora::fuzzing::checkSheet(*sheet, styles.cellFormats.size(), strings.size());
      for (const velmora::CellRect& merge : sheet->merges)
        if (merge.lastRow > velmora::kMaxRows || merge.lastColumn > velmora::kMaxColumns) __builtin_trap();
      for (const velmora::ConditionalFormat& format : sheet->conditionalFormats) {
        if (format.ranges.empty() || format.rules.empty()) __builtin_trap();
        for (const velmora::CellRect& range : format.ranges)
          if (range.firstRow > range.lastRow || range.firstColumn > range.lastColumn ||
              range.lastRow > velmora::kMaxRows || range.lastColumn > velmora::kMaxColumns)
            __builtin_trap();
        for (const velmora::ConditionalRule& rule : format.rules)
          if ((rule.format && *rule.format >= styles.differentialFormats.size()) ||
              (rule.type == velmora::ConditionalRule::Type::ColorScale && rule.stops.size() < 2))
            __builtin_trap();
      }
    }
  } catch (const velmora::WorkbookReadError&) {
  }
  return 0;
}
