#include "settings/stored_lists.h"

#include <algorithm>
#include <cstdio>

#include "html/value_text.h"
#include "settings/ini_access.h"
#include "settings/ini_document.h"

namespace velmora {

std::string storedListKey(const StoredList& list, std::size_t index) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%04zu", index);
  return std::string(list.keyPrefix) + digits;
}

bool writeStoredList(const std::string& file, const StoredList& list,
                     const std::vector<std::string>& entries) {
  try {
    if (entries.empty()) return true;
    if (!createFileIfMissing(file)) return false;
    auto document = IniDocument::open(file);
    if (!document) return false;
    bool all = true;
    const std::size_t count = std::min(entries.size(), kMaxStoredListEntries);
    for (std::size_t i = 0; i < count; ++i)
      all = document->write(list.section, storedListKey(list, i), entries[i]) && all;
    return document->save() && all && count == entries.size();
  } catch (...) {
    return false;
  }
}

std::vector<std::string> readStoredList(const std::string& file, const StoredList& list) {
  std::vector<std::string> entries;
  try {
    auto document = IniDocument::open(file);
    if (!document) return entries;
    for (std::size_t i = 0; i < kMaxStoredListEntries; ++i) {
      std::string value;
      // The default is empty, so a missing entry is never written back.
      if (!readSetting(*document, list.section, storedListKey(list, i), value, "",
                       SettingCheck::Text) ||
          value.empty())
        break;
      entries.push_back(std::move(value));
    }
  } catch (...) {
  }
  return entries;
}

FolderSelectionEntry splitFolderSelectionEntry(std::string_view entry) {
  const std::size_t first = entry.find('#');
  if (first == std::string_view::npos) return {std::string(entry), {}};
  const std::size_t second = entry.find('#', first + 1);
  const std::size_t sheetLength = second == std::string_view::npos ? std::string_view::npos
                                                                   : second - first - 1;
  return {std::string(entry.substr(0, first)), std::string(entry.substr(first + 1, sheetLength))};
}

std::optional<SpecifiedFileEntry> splitSpecifiedFileEntry(std::string_view entry) {
  const std::size_t first = entry.find('|');
  SpecifiedFileEntry result{std::string(entry.substr(0, first)), std::nullopt};
  if (first == std::string_view::npos) return result;
  const std::size_t second = entry.find('|', first + 1);
  const std::string_view flag = entry.substr(
      first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
  if (flag.empty()) return result;
  result.flag = parseTruth(flag);
  if (!result.flag) return std::nullopt;
  return result;
}

}  // namespace velmora
