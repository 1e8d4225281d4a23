#pragma once
// Turning colours as styles store them into the colour numbers the object
// model reports: red in the low byte (red + 256 × green + 65536 × blue).

#include <cstdint>
#include <optional>

#include "spreadsheet/data/workbook_data.h"

namespace velmora {

// The colour number of a style colour; nullopt when it names no colour
// (automatic, or an index the palette and theme do not have).
std::optional<std::int32_t> resolveColor(const StyleColor& color, const Styles& styles);

// 0xRRGGBB to a colour number.
std::int32_t rgbToColorNumber(std::uint32_t rgb);

// Lightens (tint > 0) or darkens (tint < 0) a colour the way the spreadsheet
// applies theme tints: in HLS space, luminance moved towards white or black.
std::uint32_t applyTint(std::uint32_t rgb, double tint);

// The colour index (1 to 56) of the palette entry nearest to a colour number.
std::int32_t nearestColorIndex(std::int32_t colorNumber, const Styles& styles);

}  // namespace velmora
