#pragma once
// Picks the reader for a workbook file by what the file starts with.

#include <memory>
#include <string>

#include "spreadsheet/data/workbook_data.h"

namespace velmora {

// Opens a workbook file by its content; throws WorkbookReadError.
std::unique_ptr<WorkbookReader> openWorkbookFile(const std::string& path);

}  // namespace velmora
