#pragma once
// The indexed colours both workbook formats start from.

#include <cstdint>
#include <vector>

namespace velmora {

// The standard 64-colour indexed palette.
const std::vector<std::uint32_t>& standardPalette();

}  // namespace velmora
