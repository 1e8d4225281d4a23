// Pictures of .xls sheets: the drawing group's picture store and each
// sheet's picture shapes, placed in pixels from the sheet's widths and
// heights; damaged drawing data leaves pictures out and the sheet readable.

#include <gtest/gtest.h>

#include "spreadsheet/model/open_workbook.h"
#include "spreadsheet/xls_drawing_fixture.h"
#include "support/pixel_png.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

using testing::Anchor;
using testing::biffRecord;
using testing::biffWorkbook;
using testing::Bytes;
using testing::Shape;

std::string baseStyles() {
  std::string out;
  for (int i = 0; i < 4; ++i)
    out += biffRecord(0x0031,
                      Bytes().u16(200).u16(0).u16(0x7FFF).u16(400).u16(0).u8(0).u8(0).u8(0).u8(0).string8("Arial"));
  for (int i = 0; i < 16; ++i)
    out += biffRecord(0x00E0, Bytes().u16(0).u16(0).u16(1).u8(0x20).u8(0).u8(0).u8(0).u32(0).u32(0).u16(64 | 65 << 7));
  return out;
}

// Column B 20 characters wide (140 px in 10-point Arial), others 64 px;
// row 3 30 points (40 px), row 4 hidden, others 12.75 points (17 px).
std::string sheetSizes() {
  return biffRecord(0x0055, Bytes().u16(8)) + biffRecord(0x0225, Bytes().u16(0).u16(255)) +
         biffRecord(0x007D, Bytes().u16(1).u16(1).u16(20 * 256).u16(15).u16(0).u16(0)) +
         biffRecord(0x0208, Bytes().u16(2).u16(0).u16(0).u16(600).u32(0).u16(0x0100 | 0x40).u16(15)) +
         biffRecord(0x0208, Bytes().u16(3).u16(0).u16(0).u16(255).u32(0).u16(0x0100 | 0x20).u16(15)) +
         testing::biffNumber(0, 0, 1);
}

// A picture 20 groups deep, each group the whole of the one around it.
std::string deeplyGrouped() {
  const testing::Box box{0, 0, 100, 100};
  std::string shapes = testing::childPictureRecords(1, box);
  std::vector<unsigned> kinds = {8};
  for (int depth = 0; depth < 19; ++depth) {
    shapes = testing::groupRecords(box, box, {shapes});
    kinds.insert(kinds.begin(), 0);
  }
  kinds.insert(kinds.begin(), 0);
  return testing::sheetDrawingRecords({testing::anchoredGroupRecords(box, Anchor{0, 0, 0, 0, 2, 0, 2, 0}, {shapes})},
                                      kinds);
}

class XlsPictures : public ::testing::Test {
 protected:
  std::unique_ptr<SheetData> read(const std::string& globals, const std::string& sheet) {
    const std::string stream = biffWorkbook(baseStyles() + globals, {{"S", sheetSizes() + sheet}});
    return openWorkbookFile(folder_.file("book.xls", testing::compoundFile({{"Workbook", stream}})))->readSheet(0);
  }
  testing::ScratchFolder folder_;
};

TEST_F(XlsPictures, PlacedAtTheirAnchorCellsWithTheirSize) {
  const std::string png = testing::onePixelPng();
  // The group split into CONTINUE records in the middle of the PNG.
  const std::string group = testing::drawingGroupRecords(
      testing::drawingGroup({testing::storeEntry(testing::pngPicture(png)),
                             testing::storeEntry(testing::dibPicture(testing::oneBitmapPixel()), 7),
                             testing::storeEntry(testing::emfPicture(), 2)}),
      100);
  const std::string drawing = testing::sheetDrawing({
      // B3 + half its width and a quarter of its height, to D5 (row 4 hidden).
      Shape{1, Anchor{1, 512, 2, 64, 3, 256, 4, 128}},
      // A1 to almost all of A, one row high.
      Shape{2, Anchor{0, 0, 0, 0, 0, 1023, 1, 0}}, Shape{1, Anchor{5, 0, 5, 0, 6, 0, 6, 0}, 5},  // a chart's shape
      Shape{3, Anchor{5, 0, 5, 0, 6, 0, 6, 0}},                                                  // a metafile
      Shape{9, Anchor{5, 0, 5, 0, 6, 0, 6, 0}},                                                  // past the store
      Shape{1, Anchor{5, 0, 5, 0, 5, 0, 6, 0}},                                                  // no width
  });
  const auto sheet = read(group, drawing);
  ASSERT_EQ(sheet->pictures.size(), 2u);
  const SheetPicture& first = sheet->pictures[0];
  EXPECT_EQ(
      std::vector<std::uint32_t>({first.row, first.column, first.offsetX, first.offsetY, first.width, first.height}),
      std::vector<std::uint32_t>({3, 2, 70, 10, 150, 39}));
  EXPECT_EQ(first.extension, "png");
  EXPECT_EQ(*first.bytes, png);
  const SheetPicture& second = sheet->pictures[1];
  EXPECT_EQ(std::vector<std::uint32_t>(
                {second.row, second.column, second.offsetX, second.offsetY, second.width, second.height}),
            std::vector<std::uint32_t>({1, 1, 0, 0, 64, 17}));
  // A bitmap becomes a bitmap file: its header says where the pixels start.
  EXPECT_EQ(second.extension, "bmp");
  EXPECT_EQ(*second.bytes, Bytes().raw("BM").u32(14 + 44).u32(0).u32(14 + 40).raw(testing::oneBitmapPixel()).str());
  EXPECT_EQ(sheet->shapeCount, 6u);
}

// Pictures in a group take their part of the group's anchor, through groups
// within groups; a group's own OBJ record is not a picture's.
TEST_F(XlsPictures, InGroupsTheyTakeTheirPartOfTheGroupsAnchor) {
  using testing::Box;
  const std::string group = testing::drawingGroupRecords(
      testing::drawingGroup({testing::storeEntry(testing::pngPicture(testing::onePixelPng()))}));
  // F7 to H9: 128 by 34 pixels from (396, 108).
  const std::string drawing = testing::sheetDrawingRecords(
      {testing::anchoredGroupRecords(Box{0, 0, 1000, 1000}, Anchor{5, 0, 6, 0, 7, 0, 8, 0},
                                     {testing::childPictureRecords(1, Box{0, 0, 500, 500}),
                                      testing::groupRecords(Box{0, 0, 10, 10}, Box{500, 500, 1000, 1000},
                                                            {testing::childPictureRecords(1, Box{5, 0, 10, 10})})})},
      {0, 8, 0, 8});
  const auto sheet = read(group, drawing);
  std::vector<std::vector<std::uint32_t>> placed;
  for (const SheetPicture& p : sheet->pictures)
    placed.push_back({p.row, p.column, p.offsetX, p.offsetY, p.width, p.height});
  EXPECT_EQ(placed, (std::vector<std::vector<std::uint32_t>>{{7, 6, 0, 0, 64, 17}, {8, 7, 32, 0, 32, 17}}));
  // Both show the store's one image: its file is made once.
  EXPECT_EQ(sheet->pictures[0].bytes.get(), sheet->pictures[1].bytes.get());
}

TEST_F(XlsPictures, DamagedDrawingDataLeavesPicturesOut) {
  const std::string png = testing::onePixelPng();
  const auto entry = testing::storeEntry(testing::pngPicture(png));
  const auto group = [](const std::string& data) { return testing::drawingGroupRecords(data); };
  const Shape shape{1, Anchor{0, 0, 0, 0, 2, 0, 2, 0}};
  const std::string shapeRecords = testing::shapeRecords(shape, 1);
  const auto drawing = [](const std::string& records) { return testing::sheetDrawingRecords({records}, {8}); };
  const std::string withoutObject = drawing(shapeRecords);
  const auto patched = [](std::string bytes, std::size_t at, const std::string& with) {
    return bytes.replace(at, with.size(), with);
  };
  struct Case {
    const char* name;
    std::string globals, sheet;
  };
  const Case cases[] = {
      {"store entry longer than the store", group(testing::drawingGroup({patched(entry, 4, Bytes().u32(1u << 30))})),
       drawing(shapeRecords)},
      {"picture longer than its entry", group(testing::drawingGroup({patched(entry, 8 + 36 + 4, Bytes().u32(99999))})),
       drawing(shapeRecords)},
      {"entry shorter than its fields", group(testing::drawingGroup({testing::artRecord(2, 6, 0xF007, "\x06\x06")})),
       drawing(shapeRecords)},
      {"name longer than its entry", group(testing::drawingGroup({patched(entry, 8 + 33, "\xFF")})),
       drawing(shapeRecords)},
      {"image that is no PNG",
       group(testing::drawingGroup({testing::storeEntry(testing::pngPicture("not a picture"))})), drawing(shapeRecords)},
      {"bitmap whose colour table runs past it",
       group(testing::drawingGroup({testing::storeEntry(testing::dibPicture(
           patched(testing::oneBitmapPixel(), 14, Bytes().u16(8).u32(0).u32(0).u32(0).u32(0).u32(200))))})),
       drawing(shapeRecords)},
      {"no drawing group", "", drawing(shapeRecords)},
      {"shape longer than the drawing", group(testing::drawingGroup({entry})),
       drawing(patched(shapeRecords, 4, Bytes().u32(1u << 31)))},
      {"property table counting more than it holds", group(testing::drawingGroup({entry})),
       drawing(patched(shapeRecords, 8 + 16, Bytes().u16(3 | 0xFFF << 4)))},
      {"anchor cut short", group(testing::drawingGroup({entry})),
       drawing(patched(shapeRecords, 8 + 16 + 8 + 12 + 4, Bytes().u32(4)))},
      {"picture deeper in groups than groups go", group(testing::drawingGroup({entry})), deeplyGrouped()},
      {"group without coordinates", group(testing::drawingGroup({entry})),
       testing::sheetDrawingRecords({testing::anchoredGroupRecords(testing::Box{0, 0, 0, 0}, shape.anchor,
                                                                   {testing::childPictureRecords(1, {0, 0, 1, 1})})},
                                    {0, 8})},
      {"OBJ record of no known layout", group(testing::drawingGroup({entry})),
       withoutObject.substr(0, withoutObject.size() - testing::objectRecord(8, 1).size()) + biffRecord(0x005D, "\x01")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SheetData> sheet;
    ASSERT_NO_THROW(sheet = read(c.globals, c.sheet));
    EXPECT_TRUE(sheet->pictures.empty());
    EXPECT_EQ(sheet->cells.size(), 1u);
  }
  // Undamaged, the same records give the picture, so each case fails for its own fault.
  EXPECT_EQ(read(group(testing::drawingGroup({entry})), drawing(shapeRecords))->pictures.size(), 1u);
}

}  // namespace
}  // namespace velmora
