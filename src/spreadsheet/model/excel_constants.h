#pragma once
// The constants the spreadsheet's object model uses for directions,
// alignments, line styles and underlines.

namespace velmora::xl {

inline constexpr int None = -4142;
inline constexpr int Up = -4162;
inline constexpr int Down = -4121;
inline constexpr int ToLeft = -4159;
inline constexpr int ToRight = -4161;

// Horizontal and vertical alignment.
inline constexpr int General = 1;
inline constexpr int Left = -4131;
inline constexpr int Right = -4152;
inline constexpr int Justify = -4130;
inline constexpr int Center = -4108;
inline constexpr int Top = -4160;
inline constexpr int Bottom = -4107;
inline constexpr int Fill = 5;
inline constexpr int CenterAcrossSelection = 7;
inline constexpr int Distributed = -4117;

// Border line styles.
inline constexpr int Continuous = 1;
inline constexpr int Dash = -4115;
inline constexpr int DashDot = 4;
inline constexpr int DashDotDot = 5;
inline constexpr int Dot = -4118;
inline constexpr int Double = -4119;
inline constexpr int SlantDashDot = 13;

// Underline styles.
inline constexpr int UnderlineSingle = 2;
inline constexpr int UnderlineDouble = -4119;
inline constexpr int UnderlineSingleAccounting = 4;
inline constexpr int UnderlineDoubleAccounting = 5;

}  // namespace velmora::xl
