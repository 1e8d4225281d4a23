#include "spreadsheet/workbook_data.h"

#include <algorithm>
#include <cstring>
#include <fstream>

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

std::unique_ptr<WorkbookReader> openWorkbookFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw WorkbookReadError("the workbook file cannot be opened");
  char magic[4] = {};
  in.read(magic, sizeof magic);
  in.close();
  // A zip starts with a local file header, or with the end record when it is empty.
  if (std::memcmp(magic, "PK\x03\x04", 4) == 0 || std::memcmp(magic, "PK\x05\x06", 4) == 0)
    return openXlsxFile(path);
  throw WorkbookReadError("not a workbook this program can read");
}

}  // namespace velmora
