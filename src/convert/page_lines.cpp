#include <string>

#include "convert/date_line.h"
#include "convert/sheet_conversion.h"
#include "convert/styled_page.h"
#include "convert/cell_text.h"
#include "convert/text_escape.h"
#include "fs/file_system_object.h"
#include "html/markup_escape.h"
#include "spreadsheet/model/worksheet.h"
#include "text/control_characters.h"
#include "text/value_text.h"

namespace velmora::sheet_conversion {

// The text a page or table title takes by its source: 1 the workbook's base
// name, 2 the sheet name, 3 cell A1 (already encoded), 4 the given text.
std::string SheetConverter::titleFromSource(int source, const std::string& givenText) {
  std::string text;
  switch (source) {
    case kTitleBookName:
      Fnc_GetBaseName(sheet_.parentName(), text);
      blankControlCharacters(text);
      return Fnc_EscapeText(text);
    case kTitleSheetName:
      text = sheetName_;
      blankControlCharacters(text);
      return Fnc_EscapeText(text);
    case kTitleCellA1:
      // An A1 that cannot be encoded gives no title.
      if (!Fnc_GetEncodedCellText(sheet_.range("A1"), text)) text.clear();
      return text;
    case kTitleGivenText: return Fnc_EscapeText(givenText);
    default: return {};
  }
}

// The title element holds text only: a line break in it is kept as a
// character reference.
std::string SheetConverter::pageTitle() {
  return replaceLineBreaks(titleFromSource(s_.Page_Title, s_.Page_TitleName), "&#10;");
}

std::string SheetConverter::titleText() {
  const std::string text = titleFromSource(s_.I_Table_Title, s_.S_Table_TitleTxt);
  if (trimBlanks(text).empty()) return {};
  std::string spaced;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') {
      spaced += "&nbsp;";
    } else if (text.compare(i, 3, "\u3000") == 0) {
      spaced += "&nbsp;";
      i += 2;
    } else {
      spaced += text[i];
    }
  }
  return replaceLineBreaks(spaced, "<" + w_.br + ">");
}

std::string SheetConverter::positionedLine(std::int16_t position, const FontDescriptor& font, const std::string& text) {
  if (styled_) {
    static constexpr std::string_view kPlaces[] = {"left", "left", "right", "right", "center", "center"};
    const std::string_view kind = &font == &s_.O_Table_TitleFont ? styled::kTitle : styled::kDateLine;
    std::string line = "<div class=\"" + std::string(kind) + "\"";
    if (position >= 0 && position <= 5) line += " style=\"text-align:" + std::string(kPlaces[position]) + "\"";
    return line + ">" + text + "</div>";
  }
  FontTagAttr attr;
  Fnc_FontToAttr(font, attr);
  std::string classAttr, shown = text;
  if (s_.CssFONT)
    classAttr = Fnc_GetClassAttribute(fonts_, attr, s_.CssFontName);
  else
    shown = Fnc_FontTag(w_, attr, text, w_.font);
  const std::string* word = nullptr;
  switch (position) {
    case 0:
    case 1: word = &w_.left; break;
    case 2:
    case 3: word = &w_.right; break;
    case 4:
    case 5: word = &w_.center; break;
    default: return shown;
  }
  return "<" + w_.div + classAttr + " " + w_.align + "=\"" + *word + "\">" + shown + "</" + w_.div + ">";
}

void SheetConverter::writeTitleLine(TextStream& out, bool above) {
  if (s_.I_Table_Title == kTitleNone || isAboveTable(s_.I_Table_TitleAlign) != above) return;
  const std::string text = titleText();
  if (text.empty()) return;
  requireWritten(out.writeLine(positionedLine(s_.I_Table_TitleAlign, s_.O_Table_TitleFont, text)), out);
}

void SheetConverter::writeDateLine(TextStream& out, bool above) {
  if (s_.S_Table_DateFormat.empty() || isAboveTable(s_.I_Table_DateAlign) != above) return;
  const std::string& format = s_.S_Table_DateFormat == "(フォーマット指定)" ? s_.S_Table_DateFormatTxt
                                                                            : s_.S_Table_DateFormat;
  std::string text = formatDateLine(format, env_.clock());
  if (above) {
    text = Fnc_EscapeText(text);
  } else {
    // Below the table the line keeps its blanks and entities as typed, but
    // the format text is still no markup.
    std::string shown;
    for (const char c : text) shown += c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    text = std::move(shown);
  }
  text = replaceLineBreaks(text, "<" + w_.br + ">");
  requireWritten(out.writeLine(positionedLine(s_.I_Table_DateAlign, s_.O_Table_DateFont, text)), out);
}

}  // namespace velmora::sheet_conversion
