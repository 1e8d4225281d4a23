#pragma once
// Workbooks are read only from regular files: opening a FIFO or a device
// named like a workbook would wait for ever or read without end.

#include <string>

namespace velmora {

// Throws WorkbookReadError unless `path` names a regular file (a link to
// one counts). Never blocks, whatever the path names.
void requireRegularFile(const std::string& path);

}  // namespace velmora
