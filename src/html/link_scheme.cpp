#include "html/link_scheme.h"

#include <string>

namespace velmora {

bool isScriptLink(std::string_view href) {
  std::size_t at = 0;
  while (at < href.size() && static_cast<unsigned char>(href[at]) <= 0x20) ++at;
  std::string scheme;
  for (; at < href.size() && scheme.size() < 16; ++at) {
    const char c = href[at];
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (c == ':') break;
    scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  if (at >= href.size() || href[at] != ':') return false;
  return scheme == "javascript" || scheme == "vbscript" || scheme == "data";
}

}  // namespace velmora
