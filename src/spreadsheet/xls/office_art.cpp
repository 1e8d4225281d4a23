#include "spreadsheet/xls/office_art.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace velmora::xls {
namespace {

namespace kind {
inline constexpr std::uint16_t DrawingGroup = 0xF000, PictureStore = 0xF001, Drawing = 0xF002, Group = 0xF003,
                               Shape = 0xF004, StoreEntry = 0xF007, Properties = 0xF00B, CellAnchor = 0xF010,
                               ClientData = 0xF011, SecondProperties = 0xF121, ThirdProperties = 0xF122,
                               FirstPicture = 0xF018, LastPicture = 0xF117, Jpeg = 0xF01D, Png = 0xF01E, Dib = 0xF01F,
                               CmykJpeg = 0xF02A, ChildAnchor = 0xF00F, GroupBox = 0xF009;
}
constexpr std::uint16_t kPictureProperty = 0x0104;

std::uint16_t u16At(std::string_view data, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]) | static_cast<unsigned char>(data[at + 1]) << 8);
}
std::uint32_t u32At(std::string_view data, std::size_t at) {
  return u16At(data, at) | static_cast<std::uint32_t>(u16At(data, at + 2)) << 16;
}

struct Item {
  std::uint16_t instance = 0;
  std::uint16_t type = 0;
  std::string_view body;
};

// The records one after the other in `data`; a record longer than what is
// left ends the list.
std::vector<Item> items(std::string_view data) {
  std::vector<Item> out;
  std::size_t at = 0;
  while (data.size() - at >= 8) {
    const std::uint16_t versionAndInstance = u16At(data, at);
    const std::uint16_t type = u16At(data, at + 2);
    const std::uint32_t length = u32At(data, at + 4);
    if (length > data.size() - at - 8) break;
    out.push_back(Item{static_cast<std::uint16_t>(versionAndInstance >> 4), type, data.substr(at + 8, length)});
    at += 8 + std::size_t{length};
  }
  return out;
}

std::string_view firstOf(std::string_view data, std::uint16_t type) {
  for (const Item& item : items(data))
    if (item.type == type) return item.body;
  return {};
}

StoredPicture::Kind sniffed(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return StoredPicture::Kind::Png;
  if (bytes.starts_with("\xFF\xD8\xFF")) return StoredPicture::Kind::Jpeg;
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return StoredPicture::Kind::Gif;
  return StoredPicture::Kind::None;
}

// A picture record: one or two 16-byte identifiers (an odd instance has
// two), a tag byte, then the image file. Metafiles and TIFF are not kept.
StoredPicture pictureOf(const Item& item) {
  StoredPicture picture;
  const std::size_t header = (item.instance & 1 ? 32 : 16) + 1;
  if (item.body.size() <= header) return picture;
  const std::string_view file = item.body.substr(header);
  switch (item.type) {
    case kind::Png:
    case kind::Jpeg:
    case kind::CmykJpeg: picture.kind = sniffed(file); break;  // the bytes decide what the file is
    case kind::Dib: picture.kind = StoredPicture::Kind::Dib; break;
    default: return picture;
  }
  if (picture.kind != StoredPicture::Kind::None) picture.bytes = file;
  return picture;
}

// A store entry: 36 bytes of fields, the name, then the picture record
// when the workbook holds it.
StoredPicture entryPicture(std::string_view entry) {
  if (entry.size() < 36) return {};
  const std::size_t name = static_cast<unsigned char>(entry[33]);
  if (entry.size() - 36 < name) return {};
  const auto inner = items(entry.substr(36 + name));
  return inner.empty() ? StoredPicture{} : pictureOf(inner.front());
}

CellAnchor anchorOf(std::string_view body) {
  CellAnchor a;
  a.firstColumn = u16At(body, 2);
  a.firstColumnOffset = u16At(body, 4);
  a.firstRow = u16At(body, 6);
  a.firstRowOffset = u16At(body, 8);
  a.lastColumn = u16At(body, 10);
  a.lastColumnOffset = u16At(body, 12);
  a.lastRow = u16At(body, 14);
  a.lastRowOffset = u16At(body, 16);
  return a;
}

// The picture number a property table gives, 0 when none (or when the
// table counts more properties than it holds).
std::uint32_t pictureProperty(const Item& table) {
  const std::size_t count = table.instance;
  if (count > table.body.size() / 6) return 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t id = u16At(table.body, i * 6);
    const bool complex = (id & 0x8000) != 0;
    if ((id & 0x3FFF) == kPictureProperty && !complex) return u32At(table.body, i * 6 + 2);
  }
  return 0;
}

// What a shape's records say of it.
struct ShapeParts {
  std::uint32_t picture = 0;
  std::optional<CellAnchor> cellAnchor;
  std::optional<Box> childAnchor, groupBox;  // its place in its group; a group's own coordinates
  std::optional<std::size_t> objectAt;
};

Box boxOf(std::string_view body) {
  const auto at = [&](std::size_t i) { return static_cast<std::int32_t>(u32At(body, i)); };
  return Box{at(0), at(4), at(8), at(12)};
}

ShapeParts partsOf(std::string_view shape, std::string_view drawing) {
  ShapeParts parts;
  for (const Item& part : items(shape)) {
    switch (part.type) {
      case kind::Properties:
      case kind::SecondProperties:
      case kind::ThirdProperties:
        if (const std::uint32_t number = pictureProperty(part); number != 0) parts.picture = number;
        break;
      case kind::CellAnchor:
        if (part.body.size() >= 18) parts.cellAnchor = anchorOf(part.body);
        break;
      case kind::ChildAnchor:
        if (part.body.size() >= 16) parts.childAnchor = boxOf(part.body);
        break;
      case kind::GroupBox:
        if (part.body.size() >= 16) parts.groupBox = boxOf(part.body);
        break;
      case kind::ClientData:
        parts.objectAt = static_cast<std::size_t>(part.body.data() + part.body.size() - drawing.data());
        break;
      default: break;
    }
  }
  return parts;
}

// The part of `frame` a box of a group takes, in the group's own coordinates.
std::optional<Frame> within(const Frame& frame, const Box& group, const Box& box) {
  // In doubles: the coordinates are any 32-bit numbers, and so their differences.
  const auto from = [](std::int32_t value, std::int32_t origin) {
    return static_cast<double>(value) - static_cast<double>(origin);
  };
  const double width = from(group.right, group.left), height = from(group.bottom, group.top);
  if (!(width > 0) || !(height > 0)) return std::nullopt;
  const double w = frame.right - frame.left, h = frame.bottom - frame.top;
  return Frame{frame.left + from(box.left, group.left) / width * w, frame.top + from(box.top, group.top) / height * h,
               frame.left + from(box.right, group.left) / width * w,
               frame.top + from(box.bottom, group.top) / height * h};
}

// Groups nest no deeper than this; deeper shapes are left out.
constexpr int kMaxGroupDepth = 16;

// The pictures of a group's shapes: a shape of the sheet's own group is
// anchored to cells; one inside a group takes its part of the group's frame.
struct ShapeWalk {
  std::string_view drawing;
  std::vector<DrawnPicture>& found;

  // `anchor` and `box` are null for the sheet's own group.
  void group(std::string_view body, const CellAnchor* anchor, const Frame& frame, int depth, const Box* box = nullptr) {
    bool first = true;
    for (const Item& item : items(body)) {
      // The group's first shape is the group itself.
      if (std::exchange(first, false) || (item.type != kind::Shape && item.type != kind::Group)) continue;
      if (item.type == kind::Shape) {
        shape(partsOf(item.body, drawing), anchor, frame, box);
        continue;
      }
      const auto inner = items(item.body);
      if (depth + 1 >= kMaxGroupDepth || inner.empty() || inner.front().type != kind::Shape) continue;
      const ShapeParts own = partsOf(inner.front().body, drawing);
      if (!own.groupBox) continue;
      if (anchor == nullptr) {
        if (own.cellAnchor) group(item.body, &*own.cellAnchor, Frame{}, depth + 1, &*own.groupBox);
      } else if (own.childAnchor) {
        if (const auto part = within(frame, *box, *own.childAnchor))
          group(item.body, anchor, *part, depth + 1, &*own.groupBox);
      }
    }
  }

  void shape(const ShapeParts& parts, const CellAnchor* anchor, const Frame& frame, const Box* box) {
    if (parts.picture == 0 || !parts.objectAt) return;
    DrawnPicture picture;
    picture.picture = parts.picture;
    picture.objectAt = *parts.objectAt;
    if (anchor == nullptr) {
      if (!parts.cellAnchor) return;
      picture.anchor = *parts.cellAnchor;
    } else {
      const auto part = parts.childAnchor ? within(frame, *box, *parts.childAnchor) : std::nullopt;
      if (!part) return;
      picture.anchor = *anchor;
      picture.frame = *part;
    }
    found.push_back(picture);
  }
};

}  // namespace

std::vector<StoredPicture> readPictureStore(std::string_view drawingGroup) {
  std::vector<StoredPicture> store;
  for (const Item& entry : items(firstOf(firstOf(drawingGroup, kind::DrawingGroup), kind::PictureStore))) {
    if (entry.type == kind::StoreEntry)
      store.push_back(entryPicture(entry.body));
    else if (entry.type >= kind::FirstPicture && entry.type <= kind::LastPicture)
      store.push_back(pictureOf(entry));
    else
      break;  // the store holds nothing else
  }
  return store;
}

std::string pictureExtension(StoredPicture::Kind kind) {
  switch (kind) {
    case StoredPicture::Kind::Png: return "png";
    case StoredPicture::Kind::Jpeg: return "jpeg";
    case StoredPicture::Kind::Gif: return "gif";
    case StoredPicture::Kind::Dib: return "bmp";
    case StoredPicture::Kind::None: break;
  }
  return "";
}

std::string pictureFileBytes(const StoredPicture& picture) {
  if (picture.kind != StoredPicture::Kind::Dib) return std::string(picture.bytes);
  // A bitmap file is the bitmap after a 14-byte header saying where its
  // pixels start: after the bitmap's header, colour table and bit masks.
  const std::string_view dib = picture.bytes;
  if (dib.size() < 12) return "";
  const std::uint32_t headerSize = u32At(dib, 0);
  std::uint64_t pixelsAt = 0;
  if (headerSize == 12) {
    const std::uint16_t bits = u16At(dib, 10);
    pixelsAt = 12 + (bits <= 8 ? std::uint64_t{3} << bits : 0);
  } else if (headerSize >= 40 && headerSize <= dib.size()) {
    const std::uint16_t bits = u16At(dib, 14);
    const std::uint32_t compression = u32At(dib, 16), colours = u32At(dib, 32);
    const std::uint64_t tableEntries = colours != 0 ? colours : (bits <= 8 ? std::uint64_t{1} << bits : 0);
    const std::uint64_t masks = headerSize != 40 ? 0 : compression == 3 ? 12 : compression == 6 ? 16 : 0;
    pixelsAt = headerSize + tableEntries * 4 + masks;
  } else {
    return "";
  }
  if (pixelsAt > dib.size()) return "";
  const auto le32 = [](std::string& out, std::uint64_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  std::string file = "BM";
  le32(file, 14 + dib.size());
  le32(file, 0);
  le32(file, 14 + pixelsAt);
  file += dib;
  return file;
}

std::vector<DrawnPicture> readDrawnPictures(std::string_view drawing) {
  std::vector<DrawnPicture> found;
  ShapeWalk walk{drawing, found};
  walk.group(firstOf(firstOf(drawing, kind::Drawing), kind::Group), nullptr, Frame{}, 0);
  return found;
}

}  // namespace velmora::xls
