#include "fs/run_inputs.h"

#include <sys/stat.h>

#include <algorithm>

namespace velmora {
namespace {

namespace stdfs = std::filesystem;

stdfs::path resolved(const std::string& path) {
  std::error_code error;
  stdfs::path absolute = stdfs::absolute(stdfs::path(path), error);
  if (error) absolute = stdfs::path(path);
  stdfs::path canonical = stdfs::weakly_canonical(absolute, error);
  if (error) canonical = absolute.lexically_normal();
  // "a/b/" and "a/b" are the same folder.
  if (!canonical.has_filename() && canonical.has_parent_path() && canonical != canonical.root_path())
    canonical = canonical.parent_path();
  return canonical;
}

// Equal for paths that compare equal: their elements, one after another.
std::string pathKey(const stdfs::path& path) {
  std::string key;
  for (const stdfs::path& element : path) {
    key += element.native();
    key += '\0';
  }
  return key;
}

std::string fileKey(dev_t device, ino_t inode) { return std::to_string(device) + ':' + std::to_string(inode); }

bool isWithin(const stdfs::path& inner, const stdfs::path& outer) {
  auto [outerEnd, innerAt] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return outerEnd == outer.end();
}

}  // namespace

RunInputs::RunInputs(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    Resolved entry{resolved(path)};
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
      entry.exists = true;
      entry.device = info.st_dev;
      entry.inode = info.st_ino;
    }
    byPath_.emplace(pathKey(entry.path), paths_.size());
    if (entry.exists) byFile_.emplace(fileKey(entry.device, entry.inode), paths_.size());
    paths_.push_back(path);
    resolved_.push_back(std::move(entry));
  }
}

std::optional<std::string> RunInputs::insideFolder(const std::string& folder) const {
  if (folder.empty()) return std::nullopt;
  const stdfs::path outer = resolved(folder);
  for (std::size_t i = 0; i < paths_.size(); ++i)
    if (isWithin(resolved_[i].path, outer)) return paths_[i];
  return std::nullopt;
}

std::optional<std::string> RunInputs::atPath(const std::string& path) const {
  struct stat target {};
  const bool exists = ::stat(path.c_str(), &target) == 0;
  // Files that both exist are one when they are the same file, others when
  // their resolved paths are equal; the first input that is one wins.
  std::size_t first = paths_.size();
  if (exists)
    for (auto [at, end] = byFile_.equal_range(fileKey(target.st_dev, target.st_ino)); at != end; ++at)
      first = std::min(first, at->second);
  for (auto [at, end] = byPath_.equal_range(pathKey(resolved(path))); at != end; ++at)
    if (!(exists && resolved_[at->second].exists)) first = std::min(first, at->second);
  if (first == paths_.size()) return std::nullopt;
  return paths_[first];
}

}  // namespace velmora
