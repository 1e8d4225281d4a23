#pragma once
// Column widths as the spreadsheet measures them. A stored width counts
// characters of the default font's maximum digit width (MDW) including the
// cell padding; the pixel width follows from it, and points are 3/4 of a
// pixel at 96 dpi.
//
// Auto-fit estimate, for when no font can be measured (fonts/text_measurer.h
// measures the real glyphs otherwise). A half-width character (ASCII,
// half-width kana) counts as one digit width of the cell's font, a
// full-width character (kanji, kana, full-width forms) as the font's em
// width (size × 96 / 72 pixels).
// The widest line of the cell's displayed text plus the 5-pixel padding,
// expressed in the default font's digit widths, becomes the column width.

#include <cstdint>
#include <string_view>

namespace velmora {

// Pixels of a column that text does not use: margins and the grid line.
constexpr int kCellPaddingPixels = 5;

// Maximum digit width in pixels of a font at 96 dpi; known faces from a
// table, others estimated from the size.
int maxDigitWidth(std::string_view fontName, double size);

// Pixels of a column stored as `width` characters.
int columnPixels(double width, int mdw);

// Pixels of the default width when a sheet gives only its base width in
// characters: the spreadsheet rounds it up to a multiple of 8 pixels.
int defaultColumnPixels(std::uint32_t baseColumnWidth, int mdw);

// The stored width (characters) that shows `pixels` of text plus padding.
double widthForTextPixels(int pixels, int mdw);

// Estimated pixel width of the widest line of a text in a font, without
// the padding.
int estimateTextPixels(std::string_view text, std::string_view fontName, double size);

inline double pixelsToPoints(int pixels) { return pixels * 0.75; }

}  // namespace velmora
