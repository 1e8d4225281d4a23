#pragma once
// The pieces of a style-sheet page (HTML5): the head with its style block,
// the column group, row and cell tags. The look of each cell format is one
// class; the settings' heading, band, number and line fonts and colours are
// classes after them, so they win where the options ask for them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/conversion_settings.h"

namespace velmora {

class Workbook;
class Worksheet;

// Class names besides the formats' "x<style>".
namespace styled {
inline constexpr std::string_view kRight = "r";           // General place of numbers and dates
inline constexpr std::string_view kCenter = "c";          // of booleans and errors
inline constexpr std::string_view kBand1 = "b1";          // first data colour band
inline constexpr std::string_view kBand2 = "b2";          // second
inline constexpr std::string_view kRowHeading = "hr";     // heading cells in the heading-row format
inline constexpr std::string_view kColumnHeading = "hc";  // in the heading-column format
inline constexpr std::string_view kDataFont = "df";       // the data cells' given font
inline constexpr std::string_view kNumber = "no";         // a row or column number
inline constexpr std::string_view kNumberFont = "nf";     // the row numbers' given font
inline constexpr std::string_view kColumnNumberFont = "cf";
inline constexpr std::string_view kTitle = "tl";
inline constexpr std::string_view kDateLine = "dl";
}  // namespace styled

// The formats the sheet's cells, rows and columns use, by style index.
std::vector<bool> usedFormats(Worksheet& sheet);

// Everything between <style> and </style>, lines ending in CR LF.
std::string styleRules(const ConversionSettings& settings, Workbook& book, const std::vector<bool>& formats,
                       int rowPixels);

// From the doctype to the opening body tag.
std::string styledHead(std::string_view title, bool utf8, std::string_view rules);

// True when the options leave the table as wide as its columns, so they
// show at the pixel widths of the column group; a given or percent width
// scales them.
bool tableAtColumnWidths(const ConversionSettings& settings);

// The table's opening tag: the frame, width and alignment the options give.
std::string styledTableTag(const ConversionSettings& settings, std::int64_t totalWidth);

// <colgroup> with one col per shown table column (widths[1..]); a column of
// width 0 is hidden and left out of the table.
std::string columnGroup(const std::vector<std::int32_t>& widths, std::string_view indent);

// The opening row tag of a sheet row of this height; hidden rows are not shown.
std::string styledRowTag(int pixels, int defaultPixels, bool hidden);

// An opening cell tag. Headings are th with the scope of what they head.
void openStyledCell(std::string& out, bool heading, bool headsColumn, std::string_view classes, std::uint32_t colspan,
                    std::uint32_t rowspan, std::string_view inlineStyle);

// A file name as a relative URL: every byte but letters, digits and "-._~"
// as %XX, so no name (a sheet may be called "a#b?") changes the URL's meaning.
std::string percentEncoded(std::string_view name);

// Points to pixels at 96 dpi.
int pointsToPixels(double points);

}  // namespace velmora
