#include "spreadsheet/workbook_data.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "spreadsheet/compound_file.h"
#include "spreadsheet/xls_reader.h"
#include "spreadsheet/xlsx_reader.h"

namespace velmora {

const std::vector<TextRun>* SharedStrings::runs(std::size_t index) const {
  const auto it = std::lower_bound(rich_.begin(), rich_.end(), index,
                                   [](const auto& entry, std::size_t key) { return entry.first < key; });
  return it != rich_.end() && it->first == index ? &it->second : nullptr;
}

void SharedStrings::add(std::string_view text, std::vector<TextRun> runs) {
  const std::size_t index = size();
  text_.append(text);
  offsets_.push_back(text_.size());
  if (!runs.empty()) rich_.emplace_back(static_cast<std::uint32_t>(index), std::move(runs));
}

void normalizeColumnRanges(std::vector<ColumnRange>& columns) {
  std::stable_sort(columns.begin(), columns.end(),
                   [](const ColumnRange& a, const ColumnRange& b) { return a.first < b.first; });
  std::vector<ColumnRange> out;
  out.reserve(columns.size());
  for (ColumnRange range : columns) {
    if (!out.empty() && range.first <= out.back().last) {
      if (range.last <= out.back().last) continue;
      range.first = out.back().last + 1;
    }
    out.push_back(range);
  }
  columns = std::move(out);
}

std::unique_ptr<WorkbookReader> openWorkbookFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw WorkbookReadError("the workbook file cannot be opened");
  char magic[8] = {};
  in.read(magic, sizeof magic);
  in.close();
  // A zip starts with a local file header, or with the end record when it is empty.
  if (std::memcmp(magic, "PK\x03\x04", 4) == 0 || std::memcmp(magic, "PK\x05\x06", 4) == 0)
    return openXlsxFile(path);
  if (CompoundFile::hasSignature(std::string_view(magic, sizeof magic))) return openXlsFile(path);
  // Excel 2.1 to 4.0 files are bare record streams starting with their
  // beginning-of-file record.
  if ((magic[0] == '\x09' && (magic[1] == '\x00' || magic[1] == '\x02' || magic[1] == '\x04')) && magic[3] == 0)
    throw WorkbookReadError("the workbook is in an Excel 4.0 or older format, which this program cannot read");
  throw WorkbookReadError("not a workbook this program can read");
}

}  // namespace velmora
