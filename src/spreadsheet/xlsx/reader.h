#pragma once
// The reader of OOXML workbooks (.xlsx, .xlsm).

#include <memory>
#include <string>

#include "spreadsheet/data/workbook_data.h"

namespace velmora {

// Both throw WorkbookReadError.
std::unique_ptr<WorkbookReader> openXlsxFile(const std::string& path);
std::unique_ptr<WorkbookReader> openXlsxBuffer(std::string bytes);

}  // namespace velmora
