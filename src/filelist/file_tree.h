#pragma once
// The model behind both check-box trees: nodes in the order they were added,
// each with key, text, image key, tag, check mark, expansion, parent and
// ordered children. The window's tree view shows it; the conversion run
// reads it. A node's index is its place in that order; removing nodes moves
// the later ones up.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora {

// Node layout shared by both trees. Keys use "\" between their parts.
inline constexpr char kKeySeparator = '\\';
inline constexpr std::string_view kRootKey = "\\\\Root";
inline constexpr std::string_view kRootText = "(すべてのファイル)";
inline constexpr std::string_view kDummyText = "[Dummy]";
inline constexpr std::string_view kBookImage = "XLS";
inline constexpr std::string_view kSheetImage = "SHEET";

struct TreeNode {
  std::string key;
  std::string text;
  std::string image;
  std::string tag;  // only workbook nodes have one: "path|extension|..."
  bool checked = false;
  bool expanded = false;
  std::optional<std::size_t> parent;
  std::vector<std::size_t> children;  // indexes, in the order added
};

class FileTree {
 public:
  std::size_t count() const { return nodes_.size(); }
  bool empty() const { return nodes_.empty(); }
  const TreeNode& node(std::size_t index) const { return nodes_.at(index); }

  // Adds a node as the last child of `parent` (none: a top-level node).
  // Nothing is added, and nullopt returned, when the key is already taken or
  // the parent does not exist.
  std::optional<std::size_t> add(std::optional<std::size_t> parent, std::string key, std::string text, std::string image);
  // Removes the node with everything below it. False when there is none.
  bool remove(std::size_t index);
  void clear();
  // Exact key, letter case included.
  std::optional<std::size_t> find(std::string_view key) const;

  void setChecked(std::size_t index, bool checked) { nodes_.at(index).checked = checked; }
  void setExpanded(std::size_t index, bool expanded) { nodes_.at(index).expanded = expanded; }
  void setTag(std::size_t index, std::string tag) { nodes_.at(index).tag = std::move(tag); }

 private:
  // Keys lead to a node's id, which stays while indexes move, so removing a
  // node renumbers integers instead of hashing every later key again.
  std::vector<TreeNode> nodes_;
  std::vector<std::size_t> ids_;                        // by index
  std::vector<std::size_t> indexOfId_;                  // by id; kGone once removed
  std::unordered_map<std::string, std::size_t> byKey_;  // key -> id
};

// key of `parent` + "\" + name: the key of a workbook's or a sheet's node.
std::string childKey(std::string_view parentKey, std::string_view name);

// True when the node's first child is the "[Dummy]" placeholder, i.e. its
// sheets have not been listed yet.
bool hasPlaceholder(const FileTree& tree, std::size_t index);

}  // namespace velmora
