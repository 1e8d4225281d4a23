#pragma once
// Drawing records for the legacy workbook fixtures: the drawing group's
// picture store and a sheet's shapes anchored to cells, each shape's records
// followed by its OBJ record as the application writes them.

#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/xls_fixture.h"

namespace velmora::testing {

// One drawing record: version, instance, type, body.
inline std::string artRecord(unsigned version, unsigned instance, unsigned type, const std::string& body) {
  return Bytes().u16(version | instance << 4).u16(type).u32(static_cast<std::uint32_t>(body.size())).raw(body);
}

// Picture records holding an image file (one identifier, then the tag byte).
inline std::string pngPicture(const std::string& png) {
  return artRecord(0, 0x6E0, 0xF01E, std::string(16, '\x11') + '\xFF' + png);
}
inline std::string dibPicture(const std::string& dib) {
  return artRecord(0, 0x7A8, 0xF01F, std::string(16, '\x22') + '\xFF' + dib);
}
inline std::string emfPicture() { return artRecord(0, 0x3D4, 0xF01A, std::string(16 + 34 + 20, '\x33')); }

// A 1 × 1 bitmap of 24 bits a pixel, without its file header.
inline std::string oneBitmapPixel() {
  return Bytes().u32(40).u32(1).u32(1).u16(1).u16(24).u32(0).u32(4).u32(2835).u32(2835).u32(0).u32(0).u32(0x00FF0000);
}

// A picture store entry holding the picture record.
inline std::string storeEntry(const std::string& picture, unsigned type = 6) {
  return artRecord(2, type, 0xF007,
                   Bytes()
                       .u8(type)
                       .u8(type)
                       .raw(std::string(16, '\x44'))
                       .u16(0xFF)
                       .u32(static_cast<std::uint32_t>(picture.size()))
                       .u32(1)
                       .u32(0)
                       .u32(0)
                       .raw(picture));
}

// The drawing group's data: its fields, then the picture store.
inline std::string drawingGroup(const std::vector<std::string>& entries) {
  std::string store;
  for (const std::string& entry : entries) store += entry;
  const std::string fields = Bytes().u32(2048).u32(2).u32(1).u32(1).u32(1).u32(1);
  return artRecord(
      0xF, 0, 0xF000,
      artRecord(0, 0, 0xF006, fields) + artRecord(0xF, static_cast<unsigned>(entries.size()), 0xF001, store));
}

// The drawing group in records of at most `size` bytes: the first, then CONTINUE records.
inline std::string drawingGroupRecords(const std::string& group, std::size_t size = 8224) {
  std::string out;
  for (std::size_t at = 0; at < group.size(); at += size)
    out += biffRecord(at == 0 ? 0x00EB : 0x003C, group.substr(at, size));
  return out;
}

struct Anchor {
  unsigned firstColumn = 0, firstColumnOffset = 0, firstRow = 0, firstRowOffset = 0;
  unsigned lastColumn = 0, lastColumnOffset = 0, lastRow = 0, lastRowOffset = 0;
};

struct Shape {
  unsigned picture = 1;  // 1-based in the store
  Anchor anchor;
  unsigned objectKind = 8;  // the OBJ record's kind: 8 picture, 5 chart
};

inline std::string shapeRecords(const Shape& shape, unsigned id) {
  const Anchor& a = shape.anchor;
  return artRecord(0xF, 0, 0xF004,
                   artRecord(2, 75, 0xF00A, Bytes().u32(1024 + id).u32(0x0A00)) +
                       artRecord(3, 2, 0xF00B, Bytes().u16(0x4104).u32(shape.picture).u16(0x00BF).u32(0x00010000)) +
                       artRecord(0, 0, 0xF010,
                                 Bytes()
                                     .u16(0)
                                     .u16(a.firstColumn)
                                     .u16(a.firstColumnOffset)
                                     .u16(a.firstRow)
                                     .u16(a.firstRowOffset)
                                     .u16(a.lastColumn)
                                     .u16(a.lastColumnOffset)
                                     .u16(a.lastRow)
                                     .u16(a.lastRowOffset)) +
                       artRecord(0, 0, 0xF011, ""));
}

inline std::string objectRecord(unsigned kind, unsigned id) {
  return biffRecord(0x005D, Bytes().u16(0x15).u16(0x12).u16(kind).u16(id).u16(0x6011).raw(std::string(12, '\0')).u32(0));
}

// A rectangle in a group's own coordinates.
struct Box {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
inline std::string boxBytes(Box box) {
  return Bytes()
      .u32(static_cast<std::uint32_t>(box.left))
      .u32(static_cast<std::uint32_t>(box.top))
      .u32(static_cast<std::uint32_t>(box.right))
      .u32(static_cast<std::uint32_t>(box.bottom));
}

// A picture shape placed in its group, and a group placed in the group
// around it: its own shape (its coordinates, its place), then its shapes.
inline std::string childPictureRecords(unsigned picture, Box place) {
  return artRecord(0xF, 0, 0xF004,
                   artRecord(2, 75, 0xF00A, Bytes().u32(2048).u32(0x0A02)) +
                       artRecord(3, 1, 0xF00B, Bytes().u16(0x4104).u32(picture)) +
                       artRecord(0, 0, 0xF00F, boxBytes(place)) + artRecord(0, 0, 0xF011, ""));
}
inline std::string groupRecords(Box coordinates, Box place, const std::vector<std::string>& shapes) {
  std::string all = artRecord(0xF, 0, 0xF004,
                              artRecord(1, 0, 0xF009, boxBytes(coordinates)) +
                                  artRecord(2, 0, 0xF00A, Bytes().u32(2047).u32(0x0203)) +
                                  artRecord(0, 0, 0xF00F, boxBytes(place)) + artRecord(0, 0, 0xF011, ""));
  for (const std::string& shape : shapes) all += shape;
  return artRecord(0xF, 0, 0xF003, all);
}
// The same for a group of the sheet's own, anchored to cells.
inline std::string anchoredGroupRecords(Box coordinates, const Anchor& a, const std::vector<std::string>& shapes) {
  std::string all = artRecord(0xF, 0, 0xF004,
                              artRecord(1, 0, 0xF009, boxBytes(coordinates)) +
                                  artRecord(2, 0, 0xF00A, Bytes().u32(2046).u32(0x0201)) +
                                  artRecord(0, 0, 0xF010,
                                            Bytes()
                                                .u16(0)
                                                .u16(a.firstColumn)
                                                .u16(a.firstColumnOffset)
                                                .u16(a.firstRow)
                                                .u16(a.firstRowOffset)
                                                .u16(a.lastColumn)
                                                .u16(a.lastColumnOffset)
                                                .u16(a.lastRow)
                                                .u16(a.lastRowOffset)) +
                                  artRecord(0, 0, 0xF011, ""));
  for (const std::string& shape : shapes) all += shape;
  return artRecord(0xF, 0, 0xF003, all);
}

// The sheet records of a drawing: the container with the group's own shape
// and `shapes` (records, to let tests damage them), split after each shape's
// client data into a drawing record and the shape's OBJ record of the kind
// `kinds` gives, in order.
inline std::string sheetDrawingRecords(const std::vector<std::string>& shapes, const std::vector<unsigned>& kinds) {
  const std::string own = artRecord(
      0xF, 0, 0xF004,
      artRecord(1, 0, 0xF009, std::string(16, '\0')) + artRecord(2, 0, 0xF00A, Bytes().u32(1024).u32(0x0005)));
  std::string all = own;
  for (const std::string& shape : shapes) all += shape;
  const std::string head =
      artRecord(0, 1, 0xF008, Bytes().u32(static_cast<std::uint32_t>(shapes.size() + 1)).u32(1024 + 64));
  const std::string drawing = artRecord(0xF, 0, 0xF002, head + artRecord(0xF, 0, 0xF003, all));
  const std::string clientData = artRecord(0, 0, 0xF011, "");
  std::string out;
  std::size_t from = 0;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const std::size_t end = drawing.find(clientData, from) + clientData.size();
    out += biffRecord(0x00EC, drawing.substr(from, end - from)) + objectRecord(kinds[i], static_cast<unsigned>(i + 1));
    from = end;
  }
  if (from < drawing.size()) out += biffRecord(0x00EC, drawing.substr(from));
  return out;
}

inline std::string sheetDrawing(const std::vector<Shape>& shapes) {
  std::vector<std::string> records;
  std::vector<unsigned> kinds;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    records.push_back(shapeRecords(shapes[i], static_cast<unsigned>(i + 1)));
    kinds.push_back(shapes[i].objectKind);
  }
  return sheetDrawingRecords(records, kinds);
}

}  // namespace velmora::testing
