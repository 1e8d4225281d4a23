#include "spreadsheet/csv/records.h"

#include <cstdint>

namespace velmora {

void splitDelimited(std::string_view text, char separator, std::uint32_t maxRows, std::uint32_t maxColumns,
                    const std::function<void(std::uint32_t, std::uint32_t, std::string&&)>& onField) {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  std::size_t i = 0;
  std::string field;
  const std::size_t size = text.size();
  while (i <= size && row < maxRows) {
    field.clear();
    if (i < size && text[i] == '"') {
      // Quoted: up to the closing quote; text after it, up to the separator,
      // is kept as the application keeps it.
      ++i;
      for (;;) {
        const std::size_t quote = text.find('"', i);
        if (quote == std::string_view::npos) {
          field.append(text.substr(i));
          i = size;
          break;
        }
        field.append(text.substr(i, quote - i));
        i = quote + 1;
        if (i < size && text[i] == '"') {
          field.push_back('"');
          ++i;
          continue;
        }
        break;
      }
    }
    std::size_t end = i;
    while (end < size && text[end] != separator && text[end] != '\n' && text[end] != '\r') ++end;
    field.append(text.substr(i, end - i));
    if (!field.empty() && column < maxColumns) onField(row, column, std::move(field));
    i = end;
    if (i >= size) break;
    if (text[i] == separator) {
      ++column;
      ++i;
      continue;
    }
    // A line break ends the record; CR LF counts once.
    if (text[i] == '\r' && i + 1 < size && text[i + 1] == '\n') ++i;
    ++i;
    ++row;
    column = 0;
    if (i >= size) break;
  }
}

}  // namespace velmora
