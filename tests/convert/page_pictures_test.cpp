// The files beside a style-sheet page: an image shown by several pictures
// is written once and every picture refers to it; a page writes no more
// than kMaxPageImageFiles of them.

#include "convert/page_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "support/scratch_folder.h"

namespace velmora {
namespace {

// Checks which image files a page writes and which of them each cell's markup names. Each test
// builds pictures that differ only in row and bytes, passes them to one write call over a cell
// range, then compares the scratch folder's listing with what the placed pictures report. The
// column keeps its default, and the lookups use column 1.
SheetPicture picture(std::uint32_t row, std::shared_ptr<const std::string> bytes) {
  SheetPicture p;
  p.row = row;
  p.width = 10;
  p.height = 10;
  p.extension = "png";
  p.bytes = std::move(bytes);
  return p;
}

// Sorted because a directory iterator gives its entries in no set order.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Takes the text between the first src=" (five characters, hence the + 5) and the next quote, so
// the markup must hold an image.
std::string source(const std::string& markup) {
  const std::size_t from = markup.find("src=\"") + 5;
  return markup.substr(from, markup.find('"', from) - from);
}

TEST(PagePictures, AnImageShownTwiceIsWrittenOnce) {
  testing::ScratchFolder folder;
  const auto logo = std::make_shared<const std::string>("logo bytes");
  const auto stamp = std::make_shared<const std::string>("stamp bytes");
  // The first picture of the logo lies outside the page's range.
  const std::vector<SheetPicture> pictures{picture(20, logo), picture(1, logo), picture(2, stamp), picture(3, logo)};
  PagePictures placed;
  placed.write(pictures, CellRect{1, 1, 10, 5}, PageName{folder.at("out"), ".htm"});
  // The numbers match places in the list: the logo first falls inside rows 1 to 10 at place 2, the
  // stamp at place 3, and the fourth picture reuses the logo's file.
  EXPECT_EQ(filesIn(folder.path()), (std::vector<std::string>{"out.img2.png", "out.img3.png"}));
  std::ifstream in(folder.at("out.img2.png"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), *logo);
  EXPECT_EQ(source(placed.markup(1, 1)), "out.img2.png");
  EXPECT_EQ(source(placed.markup(2, 1)), "out.img3.png");
  EXPECT_EQ(source(placed.markup(3, 1)), "out.img2.png");
  EXPECT_FALSE(placed.at(20, 1));
}

TEST(PagePictures, PicturesPastTheFileLimitAreLeftOff) {
  testing::ScratchFolder folder;
  std::vector<SheetPicture> pictures;
  // Each row number serves as the bytes, so no two of these pictures share an image and the last
  // is one file too many.
  for (std::uint32_t row = 1; row <= kMaxPageImageFiles + 1; ++row)
    pictures.push_back(picture(row, std::make_shared<const std::string>(std::to_string(row))));
  pictures.push_back(picture(kMaxPageImageFiles + 2, pictures.front().bytes));  // its file is written already
  PagePictures placed;
  // The range takes in every row used, so only the file limit can leave a picture off.
  placed.write(pictures, CellRect{1, 1, kMaxPageImageFiles + 2, 1}, PageName{folder.at("out"), ".htm"});
  EXPECT_EQ(filesIn(folder.path()).size(), kMaxPageImageFiles);
  EXPECT_TRUE(placed.at(kMaxPageImageFiles, 1));
  EXPECT_FALSE(placed.at(kMaxPageImageFiles + 1, 1));
  // Reaching the limit doesn't end placement: a later picture that needs no new file still shows.
  EXPECT_EQ(source(placed.markup(kMaxPageImageFiles + 2, 1)), "out.img1.png");
}

}  // namespace
}  // namespace velmora
