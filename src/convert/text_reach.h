#pragma once
// How far a cell's text reaches on the style-sheet page: centred across the
// empty cells of its selection, run over empty neighbours when it is wider
// than its cell, or made smaller to fit it.

#include <cstdint>
#include <optional>
#include <string>

#include "spreadsheet/data/cell_value.h"
#include "spreadsheet/data/workbook_data.h"

namespace velmora {

// Which way a text wider than its cell runs over empty neighbours.
enum class Spill : std::uint8_t { None, Right, Left, Both };

// Texts that neither wrap nor shrink run over their neighbours the way
// their alignment points: left (and General) to the right, right to the
// left, centred both ways. Numbers, dates, booleans and errors stay in
// their cell, as do filled, justified and distributed texts.
Spill spillOf(const CellFormat& format, CellType type);

// What one cell's text covers besides its own cell.
struct TextReach {
  std::uint32_t joined = 0;          // columns to the right that join the cell (centre across selection)
  int leftPixels = 0;                // the empty neighbours' width the text may run over, left
  int rightPixels = 0;               // and right
  std::optional<double> shrunkSize;  // points, for a text made smaller to fit

  bool spills() const { return leftPixels > 0 || rightPixels > 0; }
  bool any() const { return joined != 0 || spills() || shrunkSize.has_value(); }
};

// The smallest size the application shrinks text to.
inline constexpr double kLeastFontPoints = 1;

// The size (points) at which a text of `textPixels` at `points` fits in
// `roomPixels`: smaller in proportion, to a tenth of a point, at least
// kLeastFontPoints. Nothing when it fits at its own size.
std::optional<double> shrunkFontSize(double points, int textPixels, int roomPixels);

// The declarations the cell's own tag takes for the reach ("font-size:…;",
// "overflow:visible;").
std::string reachDeclarations(const TextReach& reach);

// The opening tag of the box that carries a spilling text over the
// neighbours; `cellPixels` is the cell's own width inside its padding.
// In a table whose columns are `scaled` from their pixel widths the box is
// sized in percent of the cell, so it scales with them. Empty when the text
// does not spill.
std::string spillBoxOpen(const TextReach& reach, int cellPixels, bool scaled = false);
inline constexpr const char* kSpillBoxClose = "</span>";

}  // namespace velmora
