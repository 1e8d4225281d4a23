#pragma once
// The text of a delimited file as UTF-8, by its byte-order mark: UTF-8,
// UTF-16 (either order) or, without one, CP932.

#include <string>
#include <string_view>

namespace velmora {

struct DecodedText {
  std::string text;
  bool unicode = false;  // UTF-16: the spreadsheet then splits at tabs
};

DecodedText decodeDelimitedText(std::string_view bytes);

}  // namespace velmora
