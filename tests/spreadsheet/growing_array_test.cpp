// The cell store against std::vector: the same edits give the same records,
// while the array grows from the heap into mapped pages and shrinks back.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "spreadsheet/data/growing_array.h"

namespace velmora {
namespace {

template <typename T>
void expectSame(const GrowingArray<T>& array, const std::vector<T>& model) {
  ASSERT_EQ(array.size(), model.size());
  ASSERT_TRUE(std::equal(model.begin(), model.end(), array.begin()));
}

TEST(GrowingArray, EditsMatchAVectorAcrossHeapAndMappedStorage) {
  std::mt19937 random(11);
  GrowingArray<std::uint32_t> array;
  std::vector<std::uint32_t> model;
  std::uint32_t next = 0;
  const auto pick = [&](std::size_t limit) { return std::uniform_int_distribution<std::size_t>(0, limit)(random); };
  // Grow well past the size where storage moves to mapped pages (256 KiB),
  // shrink back below it, grow again.
  for (const std::size_t target : {std::size_t{100000}, std::size_t{3000}, std::size_t{150000}}) {
    while (model.size() != target) {
      if (model.size() < target) {
        const std::size_t at = pick(model.size());
        switch (pick(3)) {
          case 0:
            array.push_back(next);
            model.push_back(next++);
            break;
          case 1:
            array.insert(array.begin() + at, next);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), next++);
            break;
          default: {  // a run of the array's own records, which may move while it is copied
            const std::size_t from = pick(model.size()), count = std::min(pick(400), model.size() - from);
            array.insert(array.begin() + at, array.begin() + from, array.begin() + from + count);
            const std::vector<std::uint32_t> run(model.begin() + static_cast<std::ptrdiff_t>(from),
                                                 model.begin() + static_cast<std::ptrdiff_t>(from + count));
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
          }
        }
        if (model.size() > target) {
          array.resize(target);
          model.resize(target);
        }
      } else {
        const std::size_t from = pick(model.size() - 1);
        const std::size_t count = std::min(model.size() - target, 1 + pick(5000));
        const std::size_t end = std::min(model.size(), from + count);
        array.erase(array.begin() + from, array.begin() + end);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(from), model.begin() + static_cast<std::ptrdiff_t>(end));
      }
    }
    expectSame(array, model);
    array.shrink_to_fit();
    expectSame(array, model);
    EXPECT_LT(array.capacity() * sizeof(std::uint32_t), model.size() * sizeof(std::uint32_t) + 4096);
  }

  GrowingArray<std::uint32_t> copy = array;
  copy[0] = 12345678;
  expectSame(array, model);
  GrowingArray<std::uint32_t> moved = std::move(array);
  expectSame(moved, model);
  EXPECT_TRUE(array.empty());  // NOLINT(bugprone-use-after-move): a moved-from array is empty
  EXPECT_THROW(moved.at(model.size()), std::out_of_range);
  moved.clear();
  moved.shrink_to_fit();
  EXPECT_EQ(moved.capacity(), 0u);
}

}  // namespace
}  // namespace velmora
