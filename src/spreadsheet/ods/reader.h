#pragma once
// The reader of OpenDocument spreadsheets (.ods, .ots): content.xml and
// styles.xml through the same zip and streaming XML parts as .xlsx.

#include <memory>
#include <string>
#include <string_view>

#include "spreadsheet/data/workbook_data.h"

namespace velmora {

class XlsxPackage;

// Both throw WorkbookReadError.
std::unique_ptr<WorkbookReader> openOdsFile(const std::string& path);
std::unique_ptr<WorkbookReader> openOdsBuffer(std::string bytes);

// True when a zip package is an OpenDocument file (it has a "mimetype" or
// a "content.xml" entry and no OOXML content types).
bool isOpenDocumentPackage(XlsxPackage& package);

}  // namespace velmora
