#pragma once
// Control characters (C0 codes and DEL) are not text a page can show: HTML
// forbids them, and a NUL cuts the page for many readers.

#include <string>

namespace velmora {

// Each control character except CR and LF (line breaks are the caller's)
// becomes a blank, where the spreadsheet shows a gap. True when any changed.
bool blankControlCharacters(std::string& text);

}  // namespace velmora
