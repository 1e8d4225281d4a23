#pragma once
// What a conversion run reads (its source folder, its workbooks, the settings
// file being run) must outlive the run: anything that deletes or replaces
// asks here first.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmora {

// The run's inputs, each resolved once (links followed, identity of the file
// taken): a run checks every page it will write against all of them, so the
// resolving must not be repeated per page.
class RunInputs {
 public:
  explicit RunInputs(const std::vector<std::string>& paths);

  // The first input that is `folder` itself or lies anywhere below it, both
  // taken with their links resolved; nullopt when none does. Inputs that do
  // not exist are still compared by their path.
  std::optional<std::string> insideFolder(const std::string& folder) const;

  // The first input that is the file at `path` (the same file under any name,
  // or the same path when either does not exist); nullopt when none is.
  std::optional<std::string> atPath(const std::string& path) const;

  const std::vector<std::string>& paths() const { return paths_; }

 private:
  struct Resolved {
    std::filesystem::path path;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
  };
  std::vector<std::string> paths_;
  std::vector<Resolved> resolved_;
  // The inputs by resolved path and by file identity, so that checking a
  // page costs no walk over every input.
  std::unordered_multimap<std::string, std::size_t> byPath_;
  std::unordered_multimap<std::string, std::size_t> byFile_;
};

}  // namespace velmora
