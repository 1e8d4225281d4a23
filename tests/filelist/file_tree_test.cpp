// The node model and the propagation of the user's check marks.

#include <gtest/gtest.h>

#include "filelist/check_marks.h"
#include "filelist/file_tree.h"

namespace velmora {
namespace {

// Root, two workbooks with two sheets each.
class Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    root = *tree.add(std::nullopt, std::string(kRootKey), std::string(kRootText), "");
    for (const char* book : {"a.xls", "b.xls"}) {
      const std::string key = childKey(kRootKey, book);
      const std::size_t index = *tree.add(root, key, book, "XLS");
      tree.setTag(index, std::string("/d/") + book + "|xls");
      tree.add(index, childKey(key, "S1"), "S1", "SHEET");
      tree.add(index, childKey(key, "S2"), "S2", "SHEET");
    }
  }
  std::size_t at(const std::string& key) const { return *tree.find(key); }
  bool checked(const std::string& key) const { return tree.node(at(key)).checked; }

  FileTree tree;
  std::size_t root = 0;
};

TEST_F(Tree, KeepsOrderKeysAndLinks) {
  ASSERT_EQ(tree.count(), 7u);
  EXPECT_EQ(tree.node(4).key, "\\\\Root\\b.xls");
  EXPECT_EQ(tree.node(4).parent, root);
  EXPECT_EQ(tree.node(root).children, (std::vector<std::size_t>{1, 4}));
  EXPECT_EQ(tree.node(5).key, "\\\\Root\\b.xls\\S1");
  // A taken key, or a parent that does not exist, adds nothing.
  EXPECT_FALSE(tree.add(root, "\\\\Root\\a.xls", "again", "XLS"));
  EXPECT_FALSE(tree.add(99, "new", "new", ""));
  EXPECT_FALSE(tree.find("\\\\root\\A.XLS"));
  EXPECT_EQ(tree.count(), 7u);
}

TEST_F(Tree, RemovingASubtreeMovesLaterNodesUp) {
  // A sheet listed later sits after the other workbook's nodes.
  tree.add(at("\\\\Root\\a.xls"), childKey("\\\\Root\\a.xls", "S3"), "S3", "SHEET");
  ASSERT_TRUE(tree.remove(at("\\\\Root\\a.xls")));
  ASSERT_EQ(tree.count(), 4u);
  EXPECT_FALSE(tree.find("\\\\Root\\a.xls\\S2"));
  EXPECT_FALSE(tree.find("\\\\Root\\a.xls\\S3"));
  const std::size_t b = at("\\\\Root\\b.xls");
  EXPECT_EQ(b, 1u);
  EXPECT_EQ(tree.node(root).children, (std::vector<std::size_t>{1}));
  EXPECT_EQ(tree.node(b).children, (std::vector<std::size_t>{2, 3}));
  EXPECT_EQ(tree.node(3).parent, b);
  EXPECT_EQ(tree.node(3).text, "S2");
  EXPECT_FALSE(tree.remove(4));
  // The removed keys are free again.
  EXPECT_TRUE(tree.add(root, "\\\\Root\\a.xls", "a.xls", "XLS"));
}

TEST_F(Tree, UntickingTheLastTickedSheetUnticksItsBookAndTheRoot) {
  nodeCheckedByUser(tree, root, true);
  for (std::size_t i = 0; i < tree.count(); ++i) EXPECT_TRUE(tree.node(i).checked) << i;

  nodeCheckedByUser(tree, at("\\\\Root\\b.xls"), false);
  EXPECT_FALSE(checked("\\\\Root\\b.xls\\S2"));
  EXPECT_TRUE(checked("\\\\Root")) << "a.xls is still ticked";

  nodeCheckedByUser(tree, at("\\\\Root\\a.xls\\S1"), false);
  EXPECT_TRUE(checked("\\\\Root\\a.xls")) << "S2 is still ticked";
  nodeCheckedByUser(tree, at("\\\\Root\\a.xls\\S2"), false);
  EXPECT_FALSE(checked("\\\\Root\\a.xls"));
  EXPECT_FALSE(checked("\\\\Root"));

  nodeCheckedByUser(tree, at("\\\\Root\\b.xls\\S1"), true);
  EXPECT_TRUE(checked("\\\\Root\\b.xls"));
  EXPECT_TRUE(checked("\\\\Root"));
  EXPECT_FALSE(checked("\\\\Root\\b.xls\\S2"));
}

}  // namespace
}  // namespace velmora
