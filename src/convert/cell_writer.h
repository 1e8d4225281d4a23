#pragma once
// What the table writer reads from one worksheet cell: its text, font and
// alignment.

#include <string>

#include "html/html_tags.h"
#include "html/html_words.h"
#include "settings/conversion_settings.h"
#include "spreadsheet/model/range.h"

namespace velmora {

// True when every font property of the cell can be read (its characters
// share one font) and it has a font name.
[[nodiscard]] bool Fnc_CheckCellFont(const Range& cell);

// The cell's text for the page: entities in place, blanks as "&nbsp;", line
// breaks as the br tag. The sheet is only read.
[[nodiscard]] bool Fnc_GetCellText(const ConversionSettings& settings, const HtmlWords& words, const Range& cell,
                                   std::string& text);

// For the style-sheet page: the text of a cell whose rich-text runs differ
// in font, each run in a span of its font, escaped and with line breaks as
// Fnc_GetCellText gives them; empty for any other cell (a value, a text in
// one font, a format that puts text around it).
std::string styledRunsText(const ConversionSettings& settings, const HtmlWords& words, const Range& cell);

// Sets align and valign from the cell's alignment.
void Fnc_GetCellAlign(const HtmlWords& words, const Range& cell, CellTagAttr& attr);

}  // namespace velmora
