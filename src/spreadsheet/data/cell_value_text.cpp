#include "spreadsheet/data/cell_value.h"

#include "text/value_text.h"

namespace velmora {

std::string valueText(const CellValue& value) {
  switch (value.type) {
    case CellValue::Type::Empty: return {};
    case CellValue::Type::Number: return numberText(value.number);
    case CellValue::Type::Text: return value.text;
    case CellValue::Type::Boolean: return truthText(value.boolean);
    case CellValue::Type::Error: return "Error " + std::to_string(static_cast<int>(value.error));
  }
  return {};
}

}  // namespace velmora
