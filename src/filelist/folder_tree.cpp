#include "filelist/folder_tree.h"

#include <vector>

#include "fs/file_system_object.h"

namespace velmora {

bool Fnc_ReadFolderFiles(const ConversionSettings& settings, FileTree& tree,
                         const std::string& folder, bool state) {
  try {
    std::vector<std::string> names;
    long count = 0;
    if (!Fnc_GetFolderFiles(folder, settings.ExcelExt, names, count)) return false;

    tree.clear();
    const auto root = tree.add(std::nullopt, std::string(kRootKey), std::string(kRootText), "");
    if (!root) return false;
    tree.setExpanded(*root, true);
    tree.setChecked(*root, true);

    for (const std::string& name : names) {
      std::string path;
      std::string extension;
      if (!Fnc_BuildPath(folder, name, path)) return false;
      Fnc_GetExtensionName(path, extension);
      const std::string key = childKey(kRootKey, name);
      const auto book = tree.add(*root, key, name, std::string(kBookImage));
      if (!book) continue;
      tree.setChecked(*book, state);
      tree.setTag(*book, path + "|" + extension);
      const auto dummy = tree.add(*book, childKey(key, kDummyText), std::string(kDummyText),
                                  std::string(kSheetImage));
      if (dummy) tree.setChecked(*dummy, state);
    }
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace velmora
