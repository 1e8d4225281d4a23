/*
 * Appends to and looks up the shared string table, and tidies a sheet's column ranges.
 */
#include "spreadsheet/data/workbook_data.h"

#include <algorithm>

#include "spreadsheet/data/cell_text_limit.h"

namespace velmora {

// The binary search relies on add appending to rich_ in rising index order.
const std::vector<TextRun>* SharedStrings::runs(std::size_t index) const {
  const auto it = std::lower_bound(rich_.begin(), rich_.end(), index,
                                   [](const auto& entry, std::size_t key) { return entry.first < key; });
  return it != rich_.end() && it->first == index ? &it->second : nullptr;
}

void SharedStrings::add(std::string_view text, std::vector<TextRun> runs) {
  const std::size_t index = size();
  if (text.size() > kMaxCellTextUnits) {
    std::string cut(text.substr(0, kMaxCollectedText));
    cutToCellTextLimit(cut);
    // Runs that start at or past the cut would point outside the stored text.
    std::erase_if(runs, [&](const TextRun& run) { return run.start >= cut.size(); });
    text_.insert(text_.end(), cut.data(), cut.data() + cut.size());
  } else {
    text_.insert(text_.end(), text.data(), text.data() + text.size());
  }
  // The end of this text is also the start of the next, so offsets_ holds one entry more than
  // there are strings.
  offsets_.push_back(text_.size());
  if (!runs.empty()) rich_.emplace_back(static_cast<std::uint32_t>(index), std::move(runs));
}

void normalizeColumnRanges(std::vector<ColumnRange>& columns) {
  std::stable_sort(columns.begin(), columns.end(),
                   [](const ColumnRange& a, const ColumnRange& b) { return a.first < b.first; });
  std::vector<ColumnRange> out;
  out.reserve(columns.size());
  for (ColumnRange range : columns) {
    // 1-5 followed by 3-8 gives 1-5 and 6-8; a range wholly covered is dropped.
    if (!out.empty() && range.first <= out.back().last) {
      if (range.last <= out.back().last) continue;
      range.first = out.back().last + 1;
    }
    out.push_back(range);
  }
  columns = std::move(out);
}

}  // namespace velmora
