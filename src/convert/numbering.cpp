#include "convert/numbering.h"

#include <charconv>

#include "convert/text_escape.h"

namespace velmora {

namespace {

constexpr std::string_view kBlank = "&nbsp;";

// Two's complement wrap: well defined, where plain signed overflow is not.
std::int32_t advanced(std::int32_t counter, std::int32_t step) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + static_cast<std::uint32_t>(step));
}

std::string numberText(std::int32_t counter, bool fixedDigits, int digits, bool zeroPad) {
  if (fixedDigits) return paddedNumber(counter, digits, zeroPad);
  return std::to_string(counter);
}

// Texts before and after the number, and the step; the same rule serves rows
// and columns.
std::string numberedText(std::int32_t& counter, bool fixedDigits, int digits, bool zeroPad, const std::string& before,
                         const std::string& after, std::int32_t step) {
  std::string text = Fnc_EscapeText(before);
  text += numberText(counter, fixedDigits, digits, zeroPad);
  text += Fnc_EscapeText(after);
  counter = advanced(counter, step);
  return text;
}

}  // namespace

std::string paddedNumber(std::int32_t counter, int digits, bool zeroPad) {
  if (digits < 1) return {};
  char buffer[16];
  const std::int64_t magnitude = counter < 0 ? -static_cast<std::int64_t>(counter) : counter;
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr;
  std::string_view number(buffer, static_cast<std::size_t>(end - buffer));
  const auto width = static_cast<std::size_t>(digits);
  if (number.size() > width) number.remove_prefix(number.size() - width);
  const std::size_t pad = width - number.size();

  std::string out;
  out.reserve(pad * kBlank.size() + number.size() + 1);
  if (zeroPad) {
    if (counter < 0) out += '-';
    out.append(pad, '0');
  } else {
    for (std::size_t i = 0; i < pad; ++i) out += kBlank;
    if (counter < 0) out += '-';
  }
  out += number;
  return out;
}

std::uint32_t numberColumn(const ConversionSettings& settings, std::uint32_t tableColumnCount) {
  if (!settings.B_Table_AutoNo) return 0;
  const int place = settings.I_Table_AutoNo;
  std::uint32_t column = 0;
  if (place == 0)
    column = 1;
  else if (place == 1)
    column = tableColumnCount;
  else if (place >= 2 && place <= 256)
    column = static_cast<std::uint32_t>(place - 1);
  return column <= tableColumnCount ? column : 0;
}

std::string rowNumberText(const ConversionSettings& settings, std::uint32_t rangeRow, std::int32_t& counter) {
  if (rangeRow == 1) return Fnc_EscapeText(settings.S_Table_AutoNo);
  const std::int32_t startRow = settings.I_Table_AutoNoStartRow;
  if (startRow != 0 && static_cast<std::int64_t>(rangeRow) < startRow) return std::string(kBlank);
  return numberedText(counter, settings.B_Table_AutoNoPlace, settings.I_Table_AutoNoPlace + 1,
                      settings.B_Table_AutoNoZero, settings.S_Table_AutoNoBeforeStr, settings.S_Table_AutoNoAfterStr,
                      settings.L_Table_AutoRowStep);
}

std::int32_t counterAfterRow(const ConversionSettings& settings, std::uint32_t rangeRow, std::int32_t counter) {
  const std::int32_t startRow = settings.I_Table_AutoNoStartRow;
  if (rangeRow == 1 || (startRow != 0 && static_cast<std::int64_t>(rangeRow) < startRow)) return counter;
  return advanced(counter, settings.L_Table_AutoRowStep);
}

std::string columnNumberText(const ConversionSettings& settings, std::uint32_t tableColumn, std::int32_t& counter) {
  std::string text;
  const std::int32_t startColumn = settings.I_Table_AutoColNoStartCol;
  if (tableColumn == 1)
    text = Fnc_EscapeText(settings.S_Table_AutoColNo);
  else if (startColumn != 0 && static_cast<std::int64_t>(tableColumn) < startColumn)
    text = kBlank;
  else
    text = numberedText(counter, settings.B_Table_AutoColNoPlace, settings.I_Table_AutoColNoPlace + 1,
                        settings.B_Table_AutoColNoZero, settings.S_Table_AutoColNoBeforeStr,
                        settings.S_Table_AutoColNoAfterStr, settings.L_Table_AutoColStep);
  if (text.empty()) text = kBlank;
  return text;
}

}  // namespace velmora
