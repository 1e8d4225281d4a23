#pragma once
// Colour values (red in the low byte, as the spreadsheet and the colour
// dialog report them) and colour texts "#RRGGBB" (red first, as pages hold them).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// "#RRGGBB" in upper-case hexadecimal.
std::string Fnc_ColorToHtml(std::int32_t color);

// The value of "#RRGGBB" (the "#" may be missing, letters in either case,
// anything after the sixth digit ignored); -1 when it cannot be read.
std::int32_t Fnc_HtmlToColor(std::string_view text);

struct HtmlColorName {
  std::string_view name;
  std::int32_t value;
};

// The sixteen HTML colour names in the order the option dialogs list them.
inline constexpr std::array<HtmlColorName, 16> kHtmlColorNames{{
    {"Black", 0},
    {"White", 16777215},
    {"Gray", 8421504},
    {"Silver", 12632256},
    {"Red", 255},
    {"Green", 32768},
    {"Blue", 16711680},
    {"Yellow", 65535},
    {"Purple", 8388736},
    {"Olive", 32896},
    {"Navy", 8388608},
    {"Aqua", 16776960},
    {"Lime", 65280},
    {"Maroon", 128},
    {"Teal", 8421376},
    {"Fuchsia", 16711935},
}};

}  // namespace velmora
