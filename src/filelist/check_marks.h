#pragma once
// Check propagation. Only a mark the user changes is propagated; marks the
// program sets itself are not, so the procedures that set marks call
// FileTree::setChecked directly.

#include <cstddef>

#include "filelist/file_tree.h"

namespace velmora {

// Gives every node below `index`, at all depths, the node's mark.
void Fnc_CheckChildNodes(FileTree& tree, std::size_t index);
// Each parent above `index` becomes checked exactly when one of its children
// is checked.
void Fnc_CheckParentNode(FileTree& tree, std::size_t index);

// What the view calls when the user ticks or unticks a node.
void nodeCheckedByUser(FileTree& tree, std::size_t index, bool checked);

}  // namespace velmora
