#include "text/control_characters.h"

namespace velmora {

bool blankControlCharacters(std::string& text) {
  bool changed = false;
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 || byte == 0x7F) && c != '\r' && c != '\n') {
      c = ' ';
      changed = true;
    }
  }
  return changed;
}

}  // namespace velmora
