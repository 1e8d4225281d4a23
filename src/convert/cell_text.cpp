#include "convert/cell_text.h"

#include "html/html_entities.h"
#include "html/markup_escape.h"
#include "text/control_characters.h"

namespace velmora {

bool Fnc_GetEncodedCellText(const Range& cell, std::string& text) {
  const CellValue value = cell.value();
  if (readsAsEmpty(value)) {
    text.clear();
    return true;
  }
  if (value.type == CellValue::Type::Text) {
    std::string shown = value.text;
    blankControlCharacters(shown);
    return encodeTextValue(shown, text);
  }
  std::string shown = cell.text();
  blankControlCharacters(shown);
  text = encodeDisplayedText(markupText(shown));
  return true;
}

}  // namespace velmora
