#pragma once
// Conversions between the program's text (UTF-8), UTF-16 byte arrays and the
// multi-byte code page of settings and HTML files: Shift_JIS with the Windows
// vendor extensions (CP932), through ICU.
//
// Characters CP932 lacks become its best-fit fallback (U+301C WAVE DASH
// becomes 81 60, U+00A5 YEN SIGN becomes 5C) or "?"; every character CP932
// carries comes through unchanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

using ByteArray = std::vector<std::uint8_t>;

// True when CP932 carries the character, exactly or by its best fit (it
// does not become "?").
bool ansiHolds(char32_t codePoint);

// The program's text to and from CP932 bytes.
std::string utf8ToAnsi(std::string_view utf8);
// The same appended to `out`.
void appendAsAnsi(std::string& out, std::string_view utf8);
std::string ansiToUtf8(std::string_view ansi);

// The text as it reads after a trip through CP932: characters the code page
// lacks become their best fit or "?".
std::string ansiRoundTrip(std::string_view utf8);

// The program's text as UTF-16 little-endian bytes.
ByteArray utf8ToWide(std::string_view utf8);

// One UTF-8 character: decoded (U+FFFD for a malformed one, advancing past
// it) or appended.
char32_t nextUtf8(std::string_view text, std::size_t& i);
void appendUtf8(std::string& out, char32_t codePoint);

// Number of bytes the text takes in CP932 (a full-width character counts 2).
std::size_t ansiByteLength(std::string_view utf8);

// Length of the longest prefix of CP932 bytes, at most `maxBytes` long, that
// does not end in the middle of a double-byte character.
std::size_t ansiPrefixLength(std::string_view ansi, std::size_t maxBytes);

}  // namespace velmora
