#include "spreadsheet/csv/decode.h"

#include "text/code_page.h"

namespace velmora {
namespace {

// Malformed sequences become U+FFFD, so the rest of the program sees valid UTF-8.
std::string validUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
    } else {
      appendUtf8(out, nextUtf8(bytes, i));
    }
  }
  return out;
}

std::string fromUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t at) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[at]);
    const auto b = static_cast<unsigned char>(bytes[at + 1]);
    return bigEndian ? (char32_t{a} << 8 | b) : (char32_t{b} << 8 | a);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t code = unit(i);
    if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        code = 0xFFFD;
      }
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    appendUtf8(out, code);
  }
  return out;
}

}  // namespace

DecodedText decodeDelimitedText(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return {validUtf8(bytes.substr(3)), false};
  if (bytes.substr(0, 2) == "\xFF\xFE") return {fromUtf16(bytes.substr(2), false), true};
  if (bytes.substr(0, 2) == "\xFE\xFF") return {fromUtf16(bytes.substr(2), true), true};
  return {validUtf8(ansiToUtf8(bytes)), false};
}

}  // namespace velmora
