#pragma once
// Starting the spreadsheet application, opening and closing workbooks, and
// listing the sheets that can be converted. None of these reports anything
// to the user; each returns False on any failure.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/model/workbook.h"

namespace velmora {

bool Fnc_CreateExcel(std::unique_ptr<Application>& application);

// Opens read-only; on failure `workbook` is left empty.
bool Fnc_OpenWorkBook(Application& application, const std::string& path,
                      std::unique_ptr<Workbook>& workbook);

// Closes without saving.
bool Fnc_CloseWorkBook(Workbook& workbook);

// Lists "[S]" + name for every worksheet that holds something, then "[C]" +
// name for every chart sheet, each in workbook order. With a path, the
// workbook is opened through `application` and closed again; with an empty
// path, `workbook` is the open workbook to list. True when at least one
// sheet was listed (and the workbook it opened was closed).
bool Fnc_GetSheetNames(Application* application, Workbook* workbook, const std::string& path,
                       std::vector<std::string>& names, std::uint32_t& count);

}  // namespace velmora
