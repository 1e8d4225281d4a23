/*
 * Builds the text of a styled page's head and of its table, column, row and opening cell tags. Its
 * functions keep no state between calls: they return a string or append to the caller's.
 * usedFormats picks the cell formats to declare, styleRules turns them and the settings into CSS,
 * and styledHead places that CSS in the page. The tags rely on those rules for class names,
 * default row height and fixed table layout, so a change on one side usually needs one on the
 * other.
 */
#include "convert/styled_page.h"

#include <cmath>

#include "convert/cell_look.h"
#include "convert/css_fonts.h"
#include "convert/heading_cells.h"
#include "html/markup_escape.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/worksheet.h"

namespace velmora {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Without declarations nothing is written, so callers may pass a font or colour text that came out
// empty.
void rule(std::string& out, std::string_view selector, std::string_view declarations) {
  if (declarations.empty()) return;
  out += selector;
  out += '{';
  out += declarations;
  out += '}';
  out += kCrLf;
}

// The declarations of a font the settings give; empty when it gives none.
std::string settingsFont(const FontDescriptor& font) {
  FontTagAttr attr;
  if (!Fnc_FontToAttr(font, attr)) return {};
  std::string out;
  // Every property ends in a semicolon, so a background can be appended directly.
  for (const std::string& property : fontProperties(attr)) out += property + ";";
  return out;
}

std::string background(std::string_view color) { return "background-color:" + cssValueText(color) + ";"; }

}  // namespace

std::vector<bool> usedFormats(Worksheet& sheet) {
  const std::size_t count = sheet.workbook().info().styles.cellFormats.size();
  // Format 0 has an entry and stays marked even when the workbook lists no formats. With three
  // formats and cells of styles 2 and 7, the result is true, false, true: 7 is out of range and
  // ignored.
  std::vector<bool> used(std::max<std::size_t>(count, 1), false);
  used[0] = true;
  const SheetData& data = sheet.data();
  const auto mark = [&](std::uint32_t style) {
    if (style < used.size()) used[style] = true;
  };
  for (const CellRecord& cell : data.cells) mark(cell.style);
  for (const RowRecord& row : data.rows)
    if (row.hasStyle) mark(row.style);
  for (const ColumnRange& column : data.columns)
    if (column.hasStyle) mark(column.style);
  return used;
}

std::string styleRules(const ConversionSettings& s, Workbook& book, const std::vector<bool>& formats, int rowPixels) {
  std::string out;
  std::string body;
  if (s.B_Page_Color[0]) body += background(s.S_Page_Color[0]);
  if (s.B_Page_Color[1]) body += "color:" + cssValueText(s.S_Page_Color[1]) + ";";
  rule(out, "body", body);
  const char* const links[] = {"a:link", "a:visited", "a:active"};
  for (std::size_t i = 0; i < 3; ++i)
    if (s.B_Page_Color[i + 2]) rule(out, links[i], "color:" + cssValueText(s.S_Page_Color[i + 2]) + ";");
  rule(out, "table.sheet", "border-collapse:collapse;table-layout:fixed;");
  // SheetConverter::innerPixels repeats this 2 pixel default and the clamp of negatives to 0 when
  // it measures room for text; change both together.
  const std::string padding = s.B_Table_CellPadding ? std::to_string(std::max<int>(0, s.I_Table_CellPadding)) + "px"
                                                    : std::string("0 2px");
  // Element selectors rank below class selectors, so any class below can override these defaults.
  // The explicit left alignment also replaces the centring browsers give th.
  rule(out, "td,th",
       "padding:" + padding + ";overflow:hidden;white-space:pre;vertical-align:bottom;text-align:left;" +
           fontDeclarations(book.resolvedStyle(0).font, book.info().styles));
  // styledRowTag omits a height equal to its default, so that default must be this same rowPixels.
  rule(out, "tr", "height:" + std::to_string(rowPixels) + "px;");
  rule(out, ".r", "text-align:right;");
  rule(out, ".c", "text-align:center;");
  // The class selectors rank equally, so their order decides: a band's background, written later,
  // replaces the one of the format.
  for (std::size_t style = 0; style < formats.size(); ++style) {
    if (!formats[style]) continue;
    rule(out, ".x" + std::to_string(style), formatDeclarations(book, static_cast<std::uint32_t>(style)));
  }
  if (s.I_Table_DCellColor != kDataCellsUncoloured) {
    rule(out, ".b1", background(dataCellColor(s, true)));
    rule(out, ".b2", background(dataCellColor(s, false)));
  }
  rule(out, ".no", "text-align:center;vertical-align:middle;");
  if (s.B_Table_AutoNoFont) rule(out, ".nf", settingsFont(s.O_Table_AutoNoFont));
  if (s.B_Table_AutoColNoFont) rule(out, ".cf", settingsFont(s.O_Table_AutoColNoFont));
  if (s.B_Table_DCellFont) rule(out, ".df", settingsFont(s.O_Table_DCellFont));
  // Row and column number cells can carry the heading classes too, so automatic numbering alone
  // also calls for these rules.
  if (s.I_Table_MRowKind != 0 || s.I_Table_MColKind != 0 || s.B_Table_AutoNo || s.B_Table_AutoColNo) {
    rule(out, ".hr", settingsFont(s.O_Table_MRowFont) + (s.B_Table_MRowC ? background(s.S_Table_MRowC) : ""));
    rule(out, ".hc", settingsFont(s.O_Table_MColFont) + (s.B_Table_MColC ? background(s.S_Table_MColC) : ""));
  }
  if (s.I_Table_Title != kTitleNone) rule(out, ".tl", settingsFont(s.O_Table_TitleFont));
  if (!s.S_Table_DateFormat.empty()) rule(out, ".dl", settingsFont(s.O_Table_DateFont));
  return out;
}

std::string styledHead(std::string_view title, bool utf8, std::string_view rules) {
  std::string out = "<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n<head>\r\n<meta charset=\"";
  out += utf8 ? "UTF-8" : "Shift_JIS";
  out += "\">\r\n<title>";
  // The title goes in unescaped, so it must arrive as valid markup. The utf8 flag only chooses the
  // declared charset; the caller has to write the bytes in it.
  out += title;
  out += "</title>\r\n<style>\r\n";
  out += rules;
  out += "</style>\r\n</head>\r\n<body>";
  return out;
}

bool tableAtColumnWidths(const ConversionSettings& s) {
  const int kind = s.I_Table_TblWidthKind;
  const bool given = kind >= 3 && kind <= 5;
  // True exactly when styledTableTag reaches its last branch and writes totalWidth; keep the two
  // sets of conditions in step.
  if (given) return s.I_Table_TblWidth != kTableWidthPixels && s.I_Table_TblWidth != kTableWidthPercent;
  return s.I_Table_TblWidth != kTableWidthPercent;
}

std::string styledTableTag(const ConversionSettings& s, std::int64_t totalWidth) {
  std::string style;
  if (s.B_Table_Line && s.I_Table_Line > 0)
    style += "border:" + std::to_string(s.I_Table_Line) + "px solid " +
             (s.B_Table_LineC ? cssValueText(s.S_Table_LineC) : std::string("black")) + ";";
  const int kind = s.I_Table_TblWidthKind;
  const bool given = kind >= 3 && kind <= 5;
  if (given && s.I_Table_TblWidth == kTableWidthPixels) {
    style += "width:" + cssValueText(s.S_Table_TblWidth) + "px;";
  } else if (given && s.I_Table_TblWidth == kTableWidthPercent) {
    std::string width = s.S_Table_TblWidth;
    // Both "80" and "80%" give width:80%.
    if (!width.ends_with('%')) width += '%';
    style += "width:" + cssValueText(width) + ";";
  } else if (!given && s.I_Table_TblWidth == kTableWidthPercent) {
    style += "width:100%;";
  } else {
    style += "width:" + std::to_string(totalWidth) + "px;";
  }
  if (s.B_Table_TblAlign) {
    // An automatic left margin alone pushes the table to the right; on both sides it centres it.
    if (s.I_Table_TblAlign == 1) style += "margin-left:auto;";
    if (s.I_Table_TblAlign == 2) style += "margin-left:auto;margin-right:auto;";
  }
  return "<table class=\"sheet\" style=\"" + style + "\">";
}

std::string columnGroup(const std::vector<std::int32_t>& widths, std::string_view indent) {
  std::string out(indent);
  out += "<colgroup>";
  // Entry 0 is unused: widths 0, 40, 0, 60 give two cols, 40px and 60px. Cells match cols by
  // position, so a hidden column must have no cell and colspans must count shown columns only.
  for (std::size_t c = 1; c < widths.size(); ++c) {
    if (widths[c] != 0) out += "<col style=\"width:" + std::to_string(widths[c]) + "px\">";
  }
  out += "</colgroup>";
  return out;
}

std::string styledRowTag(int pixels, int defaultPixels, bool hidden) {
  if (hidden) return "<tr hidden>";
  if (pixels == defaultPixels) return "<tr>";
  return "<tr style=\"height:" + std::to_string(pixels) + "px\">";
}

void openStyledCell(std::string& out, bool heading, bool headsColumn, std::string_view classes, std::uint32_t colspan,
                    std::uint32_t rowspan, std::string_view inlineStyle) {
  out += heading ? "<th scope=\"" : "<td";
  if (heading) out += headsColumn ? "col\"" : "row\"";
  if (!classes.empty()) {
    out += " class=\"";
    out += classes;
    out += '"';
  }
  if (colspan != 1) out += " colspan=\"" + std::to_string(colspan) + "\"";
  if (rowspan != 1) out += " rowspan=\"" + std::to_string(rowspan) + "\"";
  if (!inlineStyle.empty()) {
    out += " style=\"";
    // Escaped because declarations may hold quotes, for instance around a font name, which would
    // end the attribute early.
    appendAttributeText(out, inlineStyle);
    out += '"';
  }
  out += '>';
}

std::string percentEncoded(std::string_view name) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : name) {
    // As a signed char, a byte from 0x80 up would be negative and index outside kHex. '#' is 0x23
    // and becomes %23; a slash is encoded too, so pass a single name, not a path.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

// Rounds to the nearest pixel, halves away from zero: 15 points give 20, and 10 points (13.33)
// give 13.
int pointsToPixels(double points) { return static_cast<int>(std::lround(points * 96 / 72)); }

}  // namespace velmora
