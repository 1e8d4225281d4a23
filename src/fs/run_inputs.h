#pragma once
// What a conversion run reads (its source folder, its workbooks, the settings
// file being run) must outlive the run: anything that deletes asks here first.

#include <optional>
#include <string>
#include <vector>

namespace velmora {

// The first of `inputs` that is `folder` itself or lies anywhere below it,
// both taken with their links resolved; nullopt when none does. Inputs that
// do not exist are still compared by their path.
std::optional<std::string> inputInsideFolder(const std::string& folder,
                                             const std::vector<std::string>& inputs);

// The first of `inputs` that is the file at `path` (the same file under any
// name, or the same path when neither exists); nullopt when none is.
std::optional<std::string> inputAtPath(const std::string& path,
                                       const std::vector<std::string>& inputs);

}  // namespace velmora
