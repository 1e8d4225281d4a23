#pragma once
// The pictures of a BIFF8 sheet: each shape its OBJ record calls a picture,
// with the image of the workbook's picture store it names, placed on the
// sheet's grid in pixels.

#include <cstddef>
#include <string_view>
#include <vector>

#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/xls/office_art.h"

namespace velmora {

// `pictureObjects`: for each OBJ record of a picture, how much of the
// sheet's drawing data came before it. `data` needs its columns normalized
// and its rows in order.
void addXlsSheetPictures(std::string_view drawing, const std::vector<std::size_t>& pictureObjects,
                         const std::vector<xls::StoredPicture>& store, const FontStyle& defaultFont, SheetData& data);

}  // namespace velmora
