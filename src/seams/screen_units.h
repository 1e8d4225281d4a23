#pragma once
// Window geometry and column widths are kept in twips: 1,440 to the inch, so
// 20 to the point and 15 to the pixel of a 96 dpi screen.

namespace velmora {

inline constexpr int kTwipsPerPoint = 20;
inline constexpr int kTwipsPerPixel = 15;

// The program's name in window and message-box captions.
inline constexpr const char* kApplicationTitle = "Velmora";

}  // namespace velmora
