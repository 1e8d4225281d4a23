#pragma once
// The drawing records of a BIFF8 workbook (OfficeArt): the picture store the
// workbook globals hold, and the shapes of a sheet with their anchors. Damaged
// data ends the walk of its container: what came before it is kept.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::xls {

// One entry of the picture store. `bytes` point into the drawing group's
// data; an entry without an image a browser shows has none.
struct StoredPicture {
  enum class Kind : std::uint8_t { None, Png, Jpeg, Gif, Dib };
  Kind kind = Kind::None;
  std::string_view bytes;  // a DIB is a bitmap without its file header
};

// The entries of the drawing group's picture store, in order (shapes name
// them from 1).
std::vector<StoredPicture> readPictureStore(std::string_view drawingGroup);

// The file extension and bytes of a stored picture; empty bytes when it has
// none (a bitmap whose header does not fit its data).
std::string pictureExtension(StoredPicture::Kind kind);
std::string pictureFileBytes(const StoredPicture& picture);

// The cell anchor of a shape: 0-based cells, offsets in 1/1024 of the
// column's width and 1/256 of the row's height.
struct CellAnchor {
  std::uint16_t firstColumn = 0, firstColumnOffset = 0, firstRow = 0, firstRowOffset = 0;
  std::uint16_t lastColumn = 0, lastColumnOffset = 0, lastRow = 0, lastRowOffset = 0;
};

// A rectangle in a group's own coordinates.
struct Box {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// A part of an anchor's rectangle, in fractions of its width and height: a
// shape inside a group takes its part of the group's anchor.
struct Frame {
  double left = 0, top = 0, right = 1, bottom = 1;
};

// A shape of the sheet's drawing, or of a group in it, that shows a picture
// of the store.
struct DrawnPicture {
  std::uint32_t picture = 0;  // 1-based in the store
  CellAnchor anchor;          // the shape's, or its outermost group's
  Frame frame;
  // Where the shape's client data ends in the drawing data: the OBJ record
  // describing the shape follows the drawing record that ends there.
  std::size_t objectAt = 0;
};

std::vector<DrawnPicture> readDrawnPictures(std::string_view drawing);

}  // namespace velmora::xls
