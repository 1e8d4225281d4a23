#pragma once
// The look of a cell format as CSS declarations: font, fill, borders per
// edge, alignment, wrapping and indent, for the style-sheet page.

#include <cstdint>
#include <string>
#include <string_view>

#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/model/conditional_looks.h"
#include "spreadsheet/model/range.h"

namespace velmora {

class Workbook;

// Where the application's General alignment puts a value of this type:
// numbers and dates right, booleans and errors centred, text left.
enum class GeneralPlace : std::uint8_t { Left, Right, Center };
GeneralPlace generalPlaceOf(CellType type);

// "1px solid" and the like for a border line; empty for none.
std::string_view borderLineCss(BorderLine line);

// A colour number (red in the low byte) as "#RRGGBB".
std::string cssColor(std::int32_t colorNumber);

// The family list of a font: its own name, the installed stand-in, the
// Japanese face and a generic family. A font that follows a theme font
// names the theme's Latin, East Asian and Japanese faces instead, the one
// the workbook stored as the font's name first; each face's stand-in
// follows them.
std::string fontFamilyList(std::string_view name, const ThemeFont* theme = nullptr);

// The theme font a font follows; null for one that keeps its own name.
const ThemeFont* themeFontOf(const CellFont& font, const Styles& styles);

// Declarations of a font (each ending in ';'); properties the font does
// not share are left out.
std::string fontDeclarations(const CellFont& font, const Styles& styles);

// Every declaration of the format's class, each ending in ';'.
std::string formatDeclarations(Workbook& book, std::uint32_t style);

// "color:#RRGGBB;" when the format's number format shows the value in a
// colour of the palette ([Red], [Color10]); empty otherwise.
std::string formatColorDeclaration(Workbook& book, std::uint32_t style, const CellValue& value);

// The declarations of what a conditional format gives a cell.
std::string lookDeclarations(const ConditionalLook& look);

// "border-right:…;" of the format's right edge, "border-right:none;" when
// it has none.
std::string rightEdgeDeclaration(Workbook& book, std::uint32_t style);

// True when text of the format takes its place from the General rule.
bool takesGeneralPlace(const CellFormat& format);

}  // namespace velmora
