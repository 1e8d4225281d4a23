#include "fs/folder_create_clear.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fs/folder_walk.h"
#include "fs/path_procedures.h"
#include "fs/path_text.h"
#include "text/value_text.h"

namespace velmora {

bool Fnc_CreateFolders(std::string_view path, long& resultCode) {
  try {
    resultCode = kCreateFoldersCreated;
    bool isFile = false;
    if (Fnc_PathExists(path, isFile)) {
      resultCode = isFile ? kCreateFoldersFileInTheWay : kCreateFoldersExisted;
      return !isFile;
    }
    const std::string_view trimmed = trimBlanks(path);
    if (trimmed.empty() || trimmed.front() != '/') {
      resultCode = kCreateFoldersNotAbsolute;
      return false;
    }
    std::string current;
    for (std::size_t start = 1; start <= trimmed.size();) {
      std::size_t end = trimmed.find('/', start);
      if (end == std::string_view::npos) end = trimmed.size();
      const std::string_view part = trimmed.substr(start, end - start);
      start = end + 1;
      if (part.empty()) continue;
      current += '/';
      current += part;
      switch (fs_detail::pathKind(current)) {
        case fs_detail::PathKind::file:
          resultCode = kCreateFoldersFileInTheWay;
          return false;
        case fs_detail::PathKind::folder:
          break;
        case fs_detail::PathKind::none:
          if (::mkdir(current.c_str(), 0777) != 0) {
            resultCode = kCreateFoldersFailed;
            return false;
          }
          break;
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool Fnc_ClearFolder(std::string_view folder, bool keep) {
  try {
    std::vector<std::string> files, folders;
    long fileCount = 0, folderCount = 0;
    Fnc_GetFolderTree(folder, files, fileCount, folders, folderCount, true);
    for (const std::string& file : files) Fnc_KillFile(file);
    // Every folder is listed after its parent, so backwards empties them first.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) Fnc_RemoveFolder(*it);
    if (!keep) Fnc_RemoveFolder(fs_detail::trimFolderPath(folder));
    return true;
  } catch (...) {
    return false;
  }
}

bool Fnc_KillFile(std::string_view path) {
  try {
    const std::string p(path);
    struct stat info {};
    if (p.empty() || ::lstat(p.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    if (S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0) return false;
    return ::unlink(p.c_str()) == 0;
  } catch (...) {
    return false;
  }
}

bool Fnc_RemoveFolder(std::string_view path) {
  try {
    // rmdir refuses files, links and folders that are not empty by itself.
    const std::string p = Fnc_CutNull(path);
    return !p.empty() && ::rmdir(p.c_str()) == 0;
  } catch (...) {
    return false;
  }
}

}  // namespace velmora
