#include "convert/page_pictures.h"

#include <stdexcept>

#include "convert/styled_page.h"
#include "fs/replacing_file.h"
#include "html/markup_escape.h"

namespace velmora {

void PagePictures::write(const std::vector<SheetPicture>& pictures, const CellRect& area, const PageName& page,
                         const AnchorOf& anchorOf) {
  // Pictures that show the same image share its file, named for the first.
  std::unordered_map<const std::string*, std::string> written;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const SheetPicture& picture = pictures[i];
    if (picture.bytes == nullptr || !area.contains(picture.row, picture.column)) continue;
    auto file = written.find(picture.bytes.get());
    if (file == written.end()) {
      if (written.size() >= kMaxPageImageFiles) continue;
      const std::string name = page.base + ".img" + std::to_string(i + 1) + "." + picture.extension;
      ReplacingFile image(name);
      if (image.stream() == nullptr || !image.stream()->writeRaw(*picture.bytes) || !image.commit())
        throw std::runtime_error(image.error().empty() ? "the picture " + name + " could not be written" : image.error());
      const std::size_t slash = name.rfind('/');
      file = written
                 .emplace(picture.bytes.get(), percentEncoded(slash == std::string::npos ? name : name.substr(slash + 1)))
                 .first;
    }
    const PictureAnchor anchor = anchorOf ? anchorOf(picture)
                                          : PictureAnchor{picture.row, picture.column, picture.offsetX, picture.offsetY};
    placed_.emplace(key(anchor.row, anchor.column), Placed{&picture, anchor, file->second});
  }
}

bool PagePictures::at(std::uint32_t row, std::uint32_t column) const {
  return !placed_.empty() && placed_.count(key(row, column)) != 0;
}

std::string PagePictures::markup(std::uint32_t row, std::uint32_t column) const {
  std::string out;
  const auto [from, to] = placed_.equal_range(key(row, column));
  for (auto it = from; it != to; ++it) {
    const SheetPicture& picture = *it->second.picture;
    out += "<img src=\"";
    appendAttributeText(out, it->second.source);
    out += "\" alt=\"\" width=\"" + std::to_string(picture.width) + "\" height=\"" + std::to_string(picture.height) +
           "\" style=\"position:absolute;left:" + std::to_string(it->second.anchor.offsetX) +
           "px;top:" + std::to_string(it->second.anchor.offsetY) + "px\">";
  }
  return out;
}

}  // namespace velmora
