#include "spreadsheet/model/workbook_access.h"

#include "spreadsheet/model/worksheet.h"

namespace velmora {

bool Fnc_CreateExcel(std::unique_ptr<Application>& application) {
  try {
    application = std::make_unique<Application>();
    return true;
  } catch (...) {
    application.reset();
    return false;
  }
}

bool Fnc_OpenWorkBook(Application& application, const std::string& path,
                      std::unique_ptr<Workbook>& workbook) {
  try {
    workbook = application.openWorkbook(path);
    return true;
  } catch (...) {
    workbook.reset();
    return false;
  }
}

bool Fnc_CloseWorkBook(Workbook& workbook) {
  try {
    if (!workbook.isOpen()) return false;
    workbook.close();
    return true;
  } catch (...) {
    return false;
  }
}

bool Fnc_GetSheetNames(Application* application, Workbook* workbook, const std::string& path,
                       std::vector<std::string>& names, std::uint32_t& count) {
  names.clear();
  count = 0;
  std::unique_ptr<Workbook> opened;
  try {
    Workbook* book = workbook;
    if (!path.empty()) {
      if (!application || !Fnc_OpenWorkBook(*application, path, opened)) return false;
      book = opened.get();
    }
    if (!book) return false;
    for (Worksheet* sheet : book->worksheets())
      if (!sheet->isEmptyForListing()) names.push_back("[S]" + sheet->name());
    for (const std::string& chart : book->chartNames()) names.push_back("[C]" + chart);
    count = static_cast<std::uint32_t>(names.size());
    const bool closed = !opened || Fnc_CloseWorkBook(*opened);
    return count > 0 && closed;
  } catch (...) {
    if (opened) Fnc_CloseWorkBook(*opened);
    return false;
  }
}

}  // namespace velmora
