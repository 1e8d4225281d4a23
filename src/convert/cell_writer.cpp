#include "convert/cell_writer.h"

#include "convert/cell_text.h"
#include "spreadsheet/model/excel_constants.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/worksheet.h"

namespace velmora {

namespace {

// Blanks (the ideographic one too) become "&nbsp;" so that runs of them
// survive in the page (when `blanks`), and every line break (CR LF, CR or
// LF) a break tag: one pass, and none at all for the many texts without either.
void markBlanksAndBreaks(std::string& text, std::string_view br, bool blanks) {
  std::string out;
  bool changed = false;
  std::size_t kept = 0;  // text[kept..] is not yet in `out`
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    std::size_t length = 1;
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      length = 2;
    else if (blanks && c == '\xE3' && text.compare(i, 3, "\u3000") == 0)
      length = 3;
    else if ((c != ' ' || !blanks) && c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    if (!changed) {
      out.reserve(text.size() + 16);
      changed = true;
    }
    out.append(text, kept, i - kept);
    if (c == ' ' || length == 3) {
      out += "&nbsp;";
    } else {
      out += '<';
      out += br;
      out += '>';
    }
    i += length;
    kept = i;
  }
  if (!changed) return;
  out.append(text, kept, std::string::npos);
  text = std::move(out);
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(from, start)) != std::string_view::npos; start = at + from.size()) {
    out.append(text, start, at - start);
    out += to;
  }
  out.append(text, start, std::string_view::npos);
  return out;
}

// The cell's format draws a line under or through its text.
bool fontDrawsLines(const Range& cell) {
  Worksheet& sheet = cell.worksheet();
  const CellFont& font = sheet.workbook().resolvedStyle(sheet.styleAt(cell.rect().firstRow, cell.rect().firstColumn)).font;
  return (font.underline && *font.underline != xl::None) || (font.strikethrough && *font.strikethrough);
}

}  // namespace

bool Fnc_CheckCellFont(const Range& cell) {
  const CellFont font = cell.font();
  return font.name && !font.name->empty() && font.size && font.bold && font.italic && font.strikethrough &&
         font.underline && font.color;
}

bool Fnc_GetCellText(const ConversionSettings& settings, const HtmlWords& words, const Range& cell, std::string& text) {
  std::string result;
  if (!(settings.I_Page_Charset == kPageCharsetUtf8 ? utf8CellText(cell, result) : Fnc_GetEncodedCellText(cell, result)))
    return false;
  const bool styled = settings.I_Page_Style == kPageStyleSheet;
  // The style-sheet page keeps blanks, so there an empty cell's space would
  // show as a stray stroke in a font that underlines or strikes through.
  if (settings.B_Table_EmptyCellSpace && result.empty() && !(styled && fontDrawsLines(cell))) result = " ";
  // The style-sheet page keeps blanks by its white-space rule, so wrapped
  // text can still break at them: the entity a Shift_JIS page gives a blank
  // goes back to the blank.
  if (styled && result.find("&nbsp;") != std::string::npos) result = replaceAll(result, "&nbsp;", " ");
  markBlanksAndBreaks(result, words.br, !styled);
  text = std::move(result);
  return true;
}

void Fnc_GetCellAlign(const HtmlWords& words, const Range& cell, CellTagAttr& attr) {
  switch (cell.horizontalAlignment()) {
    case xl::Left: attr.align = words.left; break;
    case xl::Right: attr.align = words.right; break;
    case xl::Justify: attr.align = words.justify; break;
    case xl::Center: attr.align = words.center; break;
    default: break;  // general, fill, centre across selection, distributed
  }
  switch (cell.verticalAlignment()) {
    case xl::Top: attr.valign = words.top; break;
    case xl::Bottom: attr.valign = words.bottom; break;
    case xl::Center: attr.valign = words.center; break;
    default: break;
  }
}

}  // namespace velmora
