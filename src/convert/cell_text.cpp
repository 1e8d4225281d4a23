#include "convert/cell_text.h"

#include "html/html_entities.h"
#include "html/markup_escape.h"

namespace velmora {

bool Fnc_GetEncodedCellText(const Range& cell, std::string& text) {
  try {
    const CellValue value = cell.value();
    if (valueText(value).empty()) {
      text.clear();
      return true;
    }
    if (value.type == CellValue::Type::Text) return encodeTextValue(value.text, text);
    text = markupText(cell.text());
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace velmora
