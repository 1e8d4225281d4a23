#include "spreadsheet/data/sheet_images.h"

namespace velmora {

bool SheetImages::seen(const std::string& key, std::shared_ptr<const std::string>& found) const {
  const auto it = images_.find(key);
  if (it == images_.end()) return false;
  found = it->second;
  return true;
}

std::shared_ptr<const std::string> SheetImages::offer(const std::string& key, std::string bytes) {
  std::shared_ptr<const std::string> kept;
  if (!bytes.empty() && bytes.size() <= maxImage_ && bytes.size() <= maxSheet_ - total_) {
    total_ += bytes.size();
    kept = std::make_shared<const std::string>(std::move(bytes));
  }
  images_[key] = kept;
  return kept;
}

}  // namespace velmora
