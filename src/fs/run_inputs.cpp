#include "fs/run_inputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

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

bool isWithin(const stdfs::path& inner, const stdfs::path& outer) {
  auto [outerEnd, innerAt] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return outerEnd == outer.end();
}

}  // namespace

std::optional<std::string> inputInsideFolder(const std::string& folder,
                                             const std::vector<std::string>& inputs) {
  if (folder.empty()) return std::nullopt;
  const stdfs::path outer = resolved(folder);
  for (const std::string& input : inputs)
    if (!input.empty() && isWithin(resolved(input), outer)) return input;
  return std::nullopt;
}

std::optional<std::string> inputAtPath(const std::string& path,
                                       const std::vector<std::string>& inputs) {
  struct stat target {};
  const bool exists = ::stat(path.c_str(), &target) == 0;
  const stdfs::path resolvedPath = resolved(path);
  for (const std::string& input : inputs) {
    if (input.empty()) continue;
    struct stat info {};
    if (exists && ::stat(input.c_str(), &info) == 0) {
      if (info.st_dev == target.st_dev && info.st_ino == target.st_ino) return input;
    } else if (resolved(input) == resolvedPath) {
      return input;
    }
  }
  return std::nullopt;
}

}  // namespace velmora
