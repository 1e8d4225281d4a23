#include "filelist/file_tree.h"

#include <algorithm>

namespace velmora {

namespace {
constexpr std::size_t kGone = static_cast<std::size_t>(-1);
}  // namespace

std::optional<std::size_t> FileTree::add(std::optional<std::size_t> parent, std::string key, std::string text,
                                         std::string image) {
  if (parent && *parent >= nodes_.size()) return std::nullopt;
  if (byKey_.contains(key)) return std::nullopt;
  const std::size_t index = nodes_.size();
  const std::size_t id = indexOfId_.size();
  TreeNode node;
  node.key = key;
  node.text = std::move(text);
  node.image = std::move(image);
  node.parent = parent;
  nodes_.push_back(std::move(node));
  ids_.push_back(id);
  indexOfId_.push_back(index);
  byKey_.emplace(std::move(key), id);
  if (parent) nodes_[*parent].children.push_back(index);
  return index;
}

bool FileTree::remove(std::size_t index) {
  if (index >= nodes_.size()) return false;
  // A node comes after its parent, so what goes is the node and later nodes
  // whose parent goes, and nothing before `index` moves.
  const std::size_t later = nodes_.size() - index;
  std::vector<bool> gone(later, false);
  gone[0] = true;
  for (std::size_t i = index + 1; i < nodes_.size(); ++i) {
    const std::optional<std::size_t>& parent = nodes_[i].parent;
    gone[i - index] = parent && *parent >= index && gone[*parent - index];
  }
  // New index of every later node that stays.
  std::vector<std::size_t> moved(later, kGone);
  std::size_t next = index;
  for (std::size_t i = index; i < nodes_.size(); ++i) {
    if (gone[i - index]) {
      byKey_.erase(nodes_[i].key);
      indexOfId_[ids_[i]] = kGone;
      continue;
    }
    if (next != i) {
      nodes_[next] = std::move(nodes_[i]);
      ids_[next] = ids_[i];
    }
    indexOfId_[ids_[next]] = next;
    moved[i - index] = next++;
  }
  nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(next), nodes_.end());
  ids_.resize(next);
  const auto now = [&](std::size_t old) { return old < index ? old : moved[old - index]; };
  for (TreeNode& node : nodes_) {
    if (node.parent) node.parent = now(*node.parent);
    std::erase_if(node.children, [&](std::size_t child) { return child >= index && gone[child - index]; });
    for (std::size_t& child : node.children) child = now(child);
  }
  return true;
}

void FileTree::clear() {
  nodes_.clear();
  ids_.clear();
  indexOfId_.clear();
  byKey_.clear();
}

std::optional<std::size_t> FileTree::find(std::string_view key) const {
  const auto it = byKey_.find(std::string(key));
  if (it == byKey_.end()) return std::nullopt;
  return indexOfId_[it->second];
}

std::string childKey(std::string_view parentKey, std::string_view name) {
  std::string key(parentKey);
  key += kKeySeparator;
  key += name;
  return key;
}

bool hasPlaceholder(const FileTree& tree, std::size_t index) {
  const TreeNode& node = tree.node(index);
  return !node.children.empty() && tree.node(node.children.front()).text == kDummyText;
}

}  // namespace velmora
