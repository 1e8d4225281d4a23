#pragma once
// Link targets that would run code when the reader clicks them.

#include <string_view>

namespace velmora {

// True for a javascript:, vbscript: or data: target, read as a browser reads
// it: letter case ignored, leading blanks and control characters skipped,
// tabs and line breaks inside the scheme ignored.
bool isScriptLink(std::string_view href);

}  // namespace velmora
