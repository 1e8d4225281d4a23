#include "convert/cell_frames.h"

namespace velmora {

const CellFrame& CellFrames::add(std::uint64_t key, std::string_view markup) {
  // Only closing tags follow the text, so its place is the last marker.
  const std::size_t at = markup.rfind(kMarker);
  CellFrame frame{std::string(markup.substr(0, at)), std::string(markup.substr(at + kMarker.size()))};
  return frames_.insert_or_assign(key, std::move(frame)).first->second;
}

}  // namespace velmora
