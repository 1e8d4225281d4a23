// A sheet's images: each kept once and all of them within the sheet's
// budget, a refusal remembered so an image is never read twice.

#include <gtest/gtest.h>

#include "spreadsheet/data/sheet_images.h"

namespace velmora {
namespace {

TEST(SheetImages, KeepsEachImageOnceWithinTheLimits) {
  SheetImages images(10, 25);  // one image, the sheet
  struct Offer {
    const char* key;
    std::size_t size;
    bool kept;
    std::uint64_t total;
  };
  for (const Offer& o : {Offer{"a", 10, true, 10}, Offer{"too large", 11, false, 10}, Offer{"empty", 0, false, 10},
                         Offer{"b", 10, true, 20}, Offer{"past the sheet's", 6, false, 20}, Offer{"c", 5, true, 25},
                         Offer{"d", 1, false, 25}}) {
    SCOPED_TRACE(o.key);
    const auto kept = images.offer(o.key, std::string(o.size, 'x'));
    EXPECT_EQ(kept != nullptr, o.kept);
    if (kept != nullptr) {
      EXPECT_EQ(kept->size(), o.size);
    }
    EXPECT_EQ(images.totalBytes(), o.total);
  }
  std::shared_ptr<const std::string> found;
  ASSERT_TRUE(images.seen("a", found));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, std::string(10, 'x'));
  EXPECT_TRUE(images.seen("too large", found));
  EXPECT_EQ(found, nullptr);
  EXPECT_FALSE(images.seen("never offered", found));
}

}  // namespace
}  // namespace velmora
