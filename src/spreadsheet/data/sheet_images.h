#pragma once
// The image bytes behind one sheet's pictures: each image is held once
// however many pictures show it, and a sheet's images together stay within
// a budget, so a drawing that shows one large image many times costs that
// image once.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace velmora {

// An image larger than this is left off the page, and so are a sheet's
// images beyond the second limit together.
inline constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{32} << 20;
inline constexpr std::uint64_t kMaxSheetPictureBytes = std::uint64_t{256} << 20;

class SheetImages {
 public:
  SheetImages() = default;
  SheetImages(std::uint64_t maxImageBytes, std::uint64_t maxSheetBytes)
      : maxImage_(maxImageBytes), maxSheet_(maxSheetBytes) {}

  // Whether the image named `key` (a part's path, a store's index) was
  // offered already; `found` is then what `offer` answered for it.
  bool seen(const std::string& key, std::shared_ptr<const std::string>& found) const;
  // Keeps `bytes` as the image named `key` and gives them back shared;
  // null when they are empty, over one image's limit or would take the
  // sheet past its own (by default kMaxPictureBytes, kMaxSheetPictureBytes). The answer is remembered either way.
  std::shared_ptr<const std::string> offer(const std::string& key, std::string bytes);
  std::uint64_t totalBytes() const { return total_; }

 private:
  std::unordered_map<std::string, std::shared_ptr<const std::string>> images_;
  std::uint64_t maxImage_ = kMaxPictureBytes;
  std::uint64_t maxSheet_ = kMaxSheetPictureBytes;
  std::uint64_t total_ = 0;
};

}  // namespace velmora
