#include "html/code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace velmora {

namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr openCp932() {
  UErrorCode status = U_ZERO_ERROR;
  ConverterPtr converter(ucnv_open("windows-932", &status));
  if (U_FAILURE(status) || !converter) return nullptr;
  // Best-fit mappings as the platform's own conversion does them, and "?" in
  // place of ICU's default substitute for this code page (FC FC).
  ucnv_setFallback(converter.get(), true);
  ucnv_setSubstChars(converter.get(), "?", 1, &status);
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

// Opening an ICU converter is costly and every cell goes through here, so each
// thread keeps one. A converter keeps partial-character state, which is why it
// is not shared between threads.
UConverter* cp932() {
  thread_local ConverterPtr converter = openCp932();
  if (!converter) throw std::runtime_error("ICU converter windows-932 is not available");
  ucnv_reset(converter.get());
  return converter.get();
}

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out(utf8.size(), u'\0');  // never more UTF-16 units than UTF-8 bytes
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf8.data(),
                       static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string fromUtf16(std::u16string_view utf16) {
  std::string out(utf16.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf16.data(),
                     static_cast<int32_t>(utf16.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string icuToAnsi(std::u16string_view utf16) {
  UConverter* converter = cp932();
  std::string out(utf16.size() * 2 + 2, '\0');  // at most two bytes per unit
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = ucnv_fromUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                                         utf16.data(), static_cast<int32_t>(utf16.size()), &status);
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
    throw std::runtime_error("conversion to CP932 failed");
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::u16string icuToUtf16(std::string_view ansi) {
  UConverter* converter = cp932();
  std::u16string out(ansi.size() + 1, u'\0');  // at most one unit per byte
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                                       ansi.data(), static_cast<int32_t>(ansi.size()), &status);
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
    throw std::runtime_error("conversion from CP932 failed");
  out.resize(static_cast<std::size_t>(length));
  return out;
}

bool isLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// ASCII passes through unchanged and only the other runs go through ICU: its
// table for this code page swaps the control bytes 1A, 1C and 7F the IBM way,
// which the Windows code page does not. Most texts are mostly ASCII, so this
// is also the fast path.
std::string utf16ToAnsi(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 2);
  std::size_t i = 0;
  while (i < utf16.size()) {
    if (utf16[i] < 0x80) {
      out += static_cast<char>(utf16[i++]);
      continue;
    }
    const std::size_t start = i;
    while (i < utf16.size() && utf16[i] >= 0x80) ++i;
    out += icuToAnsi(utf16.substr(start, i - start));
  }
  return out;
}

std::u16string ansiToUtf16(std::string_view ansi) {
  std::u16string out;
  out.reserve(ansi.size());
  std::size_t i = 0;
  while (i < ansi.size()) {
    if (static_cast<unsigned char>(ansi[i]) < 0x80) {
      out += static_cast<char16_t>(ansi[i++]);
      continue;
    }
    // A run of non-ASCII characters; a trail byte may be in the ASCII range.
    const std::size_t start = i;
    while (i < ansi.size() && static_cast<unsigned char>(ansi[i]) >= 0x80)
      i += (isLeadByte(static_cast<unsigned char>(ansi[i])) && i + 1 < ansi.size()) ? 2 : 1;
    i = std::min(i, ansi.size());
    out += icuToUtf16(ansi.substr(start, i - start));
  }
  return out;
}

std::u16string wideBytesToUtf16(const std::uint8_t* bytes, std::size_t size) {
  std::u16string out(size / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return out;
}

ByteArray utf16ToWideBytes(std::u16string_view utf16) {
  ByteArray out(utf16.size() * 2);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    out[2 * i] = static_cast<std::uint8_t>(utf16[i] & 0xFF);
    out[2 * i + 1] = static_cast<std::uint8_t>(utf16[i] >> 8);
  }
  return out;
}

}  // namespace

bool Fnc_WideToAnsi(const ByteArray& in, ByteArray& out, long& count, int /*byteOrder*/) {
  try {
    long inCount = 0, upper = 0, lower = 0;
    Fnc_ArrayBounds(in, inCount, upper, lower);
    if (inCount == 0) return false;
    std::size_t start = 0;
    if (in.size() >= 2 && ((in[0] == 0xFF && in[1] == 0xFE) || (in[0] == 0xFE && in[1] == 0xFF)))
      start = 2;
    const std::string ansi = utf16ToAnsi(wideBytesToUtf16(in.data() + start, in.size() - start));
    out.assign(ansi.begin(), ansi.end());
    count = static_cast<long>(out.size());
    return true;
  } catch (...) {
    return false;
  }
}

bool Fnc_AnsiToWide(const ByteArray& in, ByteArray& out, long& count) {
  try {
    if (in.empty()) return false;
    const std::u16string utf16 =
        ansiToUtf16(std::string_view(reinterpret_cast<const char*>(in.data()), in.size()));
    out = utf16ToWideBytes(utf16);
    count = static_cast<long>(out.size());
    return true;
  } catch (...) {
    return false;
  }
}

bool Fnc_ArrayBounds(const ByteArray& bytes, long& count, long& upperBound, long& lowerBound,
                     int dimension) {
  if (dimension <= 0) dimension = 1;
  if (dimension != 1 || bytes.empty()) {
    count = upperBound = lowerBound = 0;
    return true;
  }
  count = static_cast<long>(bytes.size());
  lowerBound = 0;
  upperBound = count - 1;
  return true;
}

std::string utf8ToAnsi(std::string_view utf8) { return utf16ToAnsi(toUtf16(utf8)); }

std::string ansiToUtf8(std::string_view ansi) { return fromUtf16(ansiToUtf16(ansi)); }

ByteArray utf8ToWide(std::string_view utf8) { return utf16ToWideBytes(toUtf16(utf8)); }

std::string wideToUtf8(const ByteArray& wide) {
  return fromUtf16(wideBytesToUtf16(wide.data(), wide.size()));
}

std::size_t ansiByteLength(std::string_view utf8) { return utf8ToAnsi(utf8).size(); }

std::size_t ansiPrefixLength(std::string_view ansi, std::size_t maxBytes) {
  std::size_t i = 0;
  while (i < ansi.size()) {
    const bool doubleByte = isLeadByte(static_cast<unsigned char>(ansi[i]));
    const std::size_t width = (doubleByte && i + 1 < ansi.size()) ? 2 : 1;
    if (i + width > maxBytes) break;
    i += width;
  }
  return i;
}

}  // namespace velmora
