#pragma once
// Numbers in the Japanese numeral styles of [DBNum1], [DBNum2] and [DBNum3].

#include <string>
#include <string_view>

namespace velmora::numfmt {

// A whole number (its decimal digits) with the units 十百千 and 万億兆京:
// 123 is 百二十三 in style 1, 壱百弐拾参 in style 2, １百２十３ in style 3.
void appendWithUnits(std::string& out, std::string_view digits, int style);

// Digit for digit, as years and decimals are written: 2024 is 二〇二四.
void appendDigitByDigit(std::string& out, std::string_view digits, int style);

// The rendered text of a number with its digit runs rewritten: runs after a
// decimal point digit for digit, the others (grouping commas dropped) with
// units.
std::string rewriteDigits(std::string_view rendered, int style);

}  // namespace velmora::numfmt
