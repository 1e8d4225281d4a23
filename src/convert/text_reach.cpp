#include "convert/text_reach.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmora {

Spill spillOf(const CellFormat& format, CellType type) {
  if (type != CellType::Text || format.wrapText || format.shrinkToFit) return Spill::None;
  switch (format.horizontal) {
    case HorizontalAlign::General:
    case HorizontalAlign::Left: return Spill::Right;
    case HorizontalAlign::Right: return Spill::Left;
    case HorizontalAlign::Center: return Spill::Both;
    case HorizontalAlign::Fill:
    case HorizontalAlign::Justify:
    case HorizontalAlign::CenterContinuous:
    case HorizontalAlign::Distributed: break;
  }
  return Spill::None;
}

std::optional<double> shrunkFontSize(double points, int textPixels, int roomPixels) {
  if (textPixels <= roomPixels || textPixels <= 0 || points <= kLeastFontPoints) return std::nullopt;
  const double size = std::floor(points * std::max(roomPixels, 0) / textPixels * 10) / 10;
  return std::max(size, kLeastFontPoints);
}

std::string reachDeclarations(const TextReach& reach) {
  std::string out;
  if (reach.shrunkSize) {
    char size[32];
    std::snprintf(size, sizeof size, "font-size:%gpt;", *reach.shrunkSize);
    out += size;
  }
  if (reach.spills()) out += "overflow:visible;";
  return out;
}

std::string spillBoxOpen(const TextReach& reach, int cellPixels, bool scaled) {
  if (!reach.spills()) return {};
  // A block as wide as the cell and its empty neighbours, moved left over
  // those on the left: the text keeps its alignment inside it and is cut
  // where the first neighbour with a value begins.
  const int cell = std::max(cellPixels, 0);
  const auto length = [&](int pixels) {
    if (!scaled || cell == 0) return std::to_string(pixels) + "px";
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.2f%%", 100.0 * pixels / cell);
    return std::string(percent);
  };
  std::string out = "<span style=\"display:block;overflow-x:clip;";
  if (reach.leftPixels > 0) out += "margin-left:-" + length(reach.leftPixels) + ";";
  out += "width:" + length(cell + reach.leftPixels + reach.rightPixels) + "\">";
  return out;
}

}  // namespace velmora
