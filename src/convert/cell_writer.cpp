#include "convert/cell_writer.h"

#include <algorithm>

#include "convert/cell_look.h"
#include "convert/cell_text.h"
#include "html/html_entities.h"
#include "html/markup_escape.h"
#include "spreadsheet/model/excel_constants.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/worksheet.h"
#include "text/control_characters.h"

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

// The declarations of what a run's font changes from the cell's, so what a
// conditional format gives the cell still shows where the run leaves it.
std::string runFontDeclarations(const CellFont& cell, const FontStyle& run, const Styles& styles) {
  const CellFont font = mergeFonts({&run}, styles);
  CellFont changed;
  if (font.name != cell.name || font.scheme != cell.scheme) {
    changed.name = font.name;
    changed.scheme = font.scheme;
  }
  if (font.size != cell.size) changed.size = font.size;
  if (font.bold != cell.bold) changed.bold = font.bold;
  if (font.italic != cell.italic) changed.italic = font.italic;
  if (font.underline != cell.underline || font.strikethrough != cell.strikethrough) {
    changed.underline = font.underline;
    changed.strikethrough = font.strikethrough;
  }
  if (font.color != cell.color) changed.color = font.color;
  return fontDeclarations(changed, styles);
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

std::string styledRunsText(const ConversionSettings& settings, const HtmlWords& words, const Range& cell) {
  Worksheet& sheet = cell.worksheet();
  const CellRecord* record = sheet.findCell(cell.rect().firstRow, cell.rect().firstColumn);
  if (!record || record->type != CellType::Text) return {};
  const std::vector<TextRun>* runs = sheet.runsOf(*record);
  Workbook& book = sheet.workbook();
  if (!runs || runs->size() < 2 || book.numberFormat(record->style).hasTextSection()) return {};
  const std::string_view value = sheet.textOf(*record);
  const Styles& styles = book.info().styles;
  const CellFont cellFont = mergeFonts({&book.font(record->style)}, styles);
  std::string out;
  for (std::size_t i = 0; i < runs->size(); ++i) {
    const std::size_t from = std::min<std::size_t>((*runs)[i].start, value.size());
    const std::size_t to = i + 1 < runs->size() ? std::min<std::size_t>((*runs)[i + 1].start, value.size())
                                                : value.size();
    if (to <= from) continue;
    std::string piece(value.substr(from, to - from));
    blankControlCharacters(piece);
    std::string text;
    if (settings.I_Page_Charset == kPageCharsetUtf8)
      text = markupText(std::move(piece));
    else if (!encodeTextValue(piece, text))
      return {};
    // As in Fnc_GetCellText: blanks stay blanks, line breaks become br tags.
    if (text.find("&nbsp;") != std::string::npos) text = replaceAll(text, "&nbsp;", " ");
    markBlanksAndBreaks(text, words.br, false);
    // A run of blanks alone needs no span (a validator takes it for an empty one).
    const bool blanks = text.find_first_not_of(' ') == std::string::npos;
    const std::string own = (*runs)[i].font && !blanks ? runFontDeclarations(cellFont, *(*runs)[i].font, styles) : "";
    if (own.empty()) {
      out += text;
      continue;
    }
    out += "<span style=\"";
    appendAttributeText(out, own);
    out += "\">";
    out += text;
    out += "</span>";
  }
  return out;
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
