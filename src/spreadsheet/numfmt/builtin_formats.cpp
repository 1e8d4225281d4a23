// The codes of built-in number format ids.

#include "spreadsheet/numfmt/number_format.h"

namespace velmora {

namespace {

// The id is stored beside its code because the numbering has gaps, such as 23 to 26, so a position
// in the table cannot stand for an id.
struct BuiltinCode {
  std::uint32_t id;
  std::string_view code;
};

// Named because several ids share it: 27, 36, 50 and 57. The bracketed tag selects the Japanese
// locale, and changing the constant changes all four.
constexpr std::string_view kEraDate = "[$-411]ge.m.d";
// The escaped quotes are part of the code and mark the characters between them as literal text.
constexpr std::string_view kEraLongDate = "[$-411]ggge\"年\"m\"月\"d\"日\"";
constexpr std::string_view kYearMonth = "yyyy\"年\"m\"月\"";
constexpr std::string_view kMonthDay = "m\"月\"d\"日\"";

// The codes a Japanese-locale spreadsheet uses for ids that files do not spell out.
constexpr BuiltinCode kBuiltinCodes[] = {
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {5, "\"¥\"#,##0;\"¥\"\\-#,##0"},
    {6, "\"¥\"#,##0;[Red]\"¥\"\\-#,##0"},
    {7, "\"¥\"#,##0.00;\"¥\"\\-#,##0.00"},
    {8, "\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/?\?"},
    {14, "yyyy/m/d"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "yyyy/m/d h:mm"},
    {27, kEraDate},
    {28, kEraLongDate},
    {29, kEraLongDate},
    {30, "m/d/yy"},
    {31, "yyyy\"年\"m\"月\"d\"日\""},
    {32, "h\"時\"mm\"分\""},
    {33, "h\"時\"mm\"分\"ss\"秒\""},
    {34, kYearMonth},
    {35, kMonthDay},
    {36, kEraDate},
    {37, "#,##0;-#,##0"},
    {38, "#,##0;[Red]-#,##0"},
    {39, "#,##0.00;-#,##0.00"},
    {40, "#,##0.00;[Red]-#,##0.00"},
    {41, "_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ "},
    {42, "_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ "},
    {43, "_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ "},
    {44, "_ \"¥\"* #,##0.00_ ;_ \"¥\"* \\-#,##0.00_ ;_ \"¥\"* \"-\"??_ ;_ @_ "},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mm:ss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
    {50, kEraDate},
    {51, kEraLongDate},
    {52, kYearMonth},
    {53, kMonthDay},
    {54, kEraLongDate},
    {55, kYearMonth},
    {56, kMonthDay},
    {57, kEraDate},
    {58, kEraLongDate},
};

}  // namespace

// Returns the code of the first entry with this id. The view refers to a string literal, so it
// stays valid for the whole run and needs no copy.
std::string_view builtinNumberFormat(std::uint32_t id) {
  for (const BuiltinCode& b : kBuiltinCodes)
    if (b.id == id) return b.code;
  // An id without an entry, such as 0 or 23, gives an empty view, which callers must tell apart
  // from a real code.
  return {};
}

}  // namespace velmora
