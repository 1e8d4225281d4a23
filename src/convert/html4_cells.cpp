#include <string>
#include <unordered_set>

#include "convert/cell_writer.h"
#include "convert/numbering.h"
#include "convert/sheet_conversion.h"
#include "text/value_text.h"

namespace velmora::sheet_conversion {

// Head and body tags of the HTML 4 page; with CSS fonts the head holds their classes.
void SheetConverter::writeHtml4Head(TextStream& out, const std::string& title) {
  const auto line = [&out](std::string_view text) { requireWritten(out.writeLine(text), out); };
  std::string head;
  const std::string_view charset = utf8_ ? std::string_view("utf-8") : std::string_view(w_.shift_jis);
  if (s_.CssFONT)
    Fnc_GetStyleHead(w_, fonts_, head, charset, title, s_.CssFontName, indent_);
  else
    Fnc_HeadTags(w_, head, charset, title);
  line(head);
  BodyTagAttr body;
  if (s_.B_Page_Color[0]) body.bgcolor = s_.S_Page_Color[0];
  if (s_.B_Page_Color[1]) body.text = s_.S_Page_Color[1];
  if (s_.B_Page_Color[2]) body.link = s_.S_Page_Color[2];
  if (s_.B_Page_Color[3]) body.vlink = s_.S_Page_Color[3];
  if (s_.B_Page_Color[4]) body.alink = s_.S_Page_Color[4];
  line(Fnc_BodyTag(w_, body));
}

// The alignment division and the table tag with its attributes.
void SheetConverter::writeHtml4TableTag(TextStream& out) {
  const auto line = [&out](std::string_view text) { requireWritten(out.writeLine(text), out); };
  if (s_.B_Table_TblAlign) {
    const std::string* words[] = {&w_.left, &w_.right, &w_.center, &w_.justify};
    const int align = s_.I_Table_TblAlign;
    line(align >= 0 && align <= 3 ? "<" + w_.div + " " + w_.align + "=\"" + *words[align] + "\">" : "");
  }
  TableTagAttr table;
  if (s_.B_Table_Line) table.border = std::to_string(s_.I_Table_Line);
  if (s_.B_Table_LineC) table.bordercolor = s_.S_Table_LineC;
  if (s_.B_Table_CellPadding) table.cellpadding = std::to_string(s_.I_Table_CellPadding);
  if (s_.B_Table_CellSpacing) table.cellspacing = std::to_string(s_.I_Table_CellSpacing);
  const int kind = s_.I_Table_TblWidthKind;
  const bool tableAuto = kind >= 0 && kind <= 2, tableGiven = kind >= 3 && kind <= 5;
  if (s_.I_Table_TblWidth == kTableWidthPixels) {
    if (tableAuto) table.width = std::to_string(totalWidth_);
    if (tableGiven) table.width = s_.S_Table_TblWidth;
  } else if (s_.I_Table_TblWidth == kTableWidthPercent) {
    if (tableAuto) table.width = "100%";
    if (tableGiven) table.width = s_.S_Table_TblWidth.ends_with('%') ? s_.S_Table_TblWidth : s_.S_Table_TblWidth + "%";
  }
  line(Fnc_TableTag(w_, table));
}

const FontDescriptor& SheetConverter::headingFont(HeadingFormat format) const {
  return format == HeadingFormat::MRow ? s_.O_Table_MRowFont : s_.O_Table_MColFont;
}

void SheetConverter::cellFont(const WalkedCell& at, FontTagAttr& font) {
  if (at.heading)
    Fnc_FontToAttr(headingFont(at.format), font);
  else if (s_.B_Table_DCellFont)
    Fnc_FontToAttr(s_.O_Table_DCellFont, font);
  else
    requireRead(Fnc_CellFontToAttr(walk_->font(at), font), "セルのフォントを読み取れません");
}

// With widths on the first row only, each column's width goes on the first
// cell of the table that begins in that column and spans it alone: a merged
// title row leaves the widths to the rows below.
void SheetConverter::setWidth(CellTagAttr& attr, std::uint32_t column, std::uint32_t colspan) {
  const int kind = s_.I_Table_TblWidthKind;
  if (kind != 0 && kind != 1 && kind != 3 && kind != 4) return;
  if (s_.B_Table_StartColWidth) {
    if (colspan != 1 || widthWritten_[column]) return;
    widthWritten_[column] = true;
  }
  if (s_.I_Table_TblWidth == kTableWidthPixels) {
    attr.width = std::to_string(widths_[column]);
  } else if (s_.I_Table_TblWidth == kTableWidthPercent) {
    requireRead(totalWidth_ != 0, "すべての列の幅が 0 です");
    const auto percent = roundToInt32(static_cast<double>(widths_[column]) / static_cast<double>(totalWidth_) * 100);
    attr.width = std::to_string(percent.value_or(0)) + "%";
  }
}

void SheetConverter::writeCell(std::string& rowText, bool heading, const CellTagAttr& attr, const FontTagAttr* font,
                               const std::string& text) {
  std::string extra, shown = text;
  if (font) {
    if (s_.CssFONT)
      extra = Fnc_GetClassAttribute(fonts_, *font, s_.CssFontName);
    else
      shown = Fnc_FontTag(w_, *font, text, w_.font);
  }
  writeCell(rowText, heading, attr, extra, {}, shown, {});
}

// `shownOpen` + `text` + `shownClose` is what the cell shows.
void SheetConverter::writeCell(std::string& rowText, bool heading, const CellTagAttr& attr, std::string_view extra,
                               std::string_view shownOpen, const std::string& text, std::string_view shownClose) {
  rowText += indent_;
  rowText += indent_;
  rowText += heading ? Fnc_ThTag(w_, attr, extra) : Fnc_TdTag(w_, attr, extra);
  rowText += shownOpen;
  appendCellText(rowText, text);
  rowText += shownClose;
  rowText += "</";
  rowText += heading ? w_.th : w_.td;
  rowText += ">";
  rowText += kCrLf;
}

void SheetConverter::writeHtml4NumberCell(const WalkedCell& at, bool repeated, CellTagAttr& attr,
                                          const std::string& text) {
  attr.align = w_.center;
  attr.valign = w_.center;
  FontTagAttr font;
  bool hasFont = false;
  if (at.heading) {
    // No worksheet cell stands behind a number cell: without its heading
    // colour it has no background.
    if (at.format == HeadingFormat::MRow ? s_.B_Table_MRowC : s_.B_Table_MColC)
      attr.bgcolor = at.format == HeadingFormat::MRow ? s_.S_Table_MRowC : s_.S_Table_MColC;
    hasFont = Fnc_FontToAttr(headingFont(at.format), font);
  } else {
    if (!repeated) attr.bgcolor = dataCellColor(s_, bands_.band);
    if (s_.B_Table_AutoNoFont) hasFont = Fnc_FontToAttr(s_.O_Table_AutoNoFont, font);
  }
  writeCell(rowText_, at.heading, attr, hasFont ? &font : nullptr, text);
}

// Everything of a worksheet cell but its text: alignment, background, font.
void SheetConverter::writeHtml4CellMarkup(std::string& rowText, const WalkedCell& at, bool repeated, CellTagAttr& attr,
                                          const std::string& text) {
  const Range& cell = *at.cell;
  Fnc_GetCellAlign(w_, cell, attr);
  if (repeated || at.heading || s_.I_Table_DCellColor == kDataCellsUncoloured)
    requireRead(Fnc_GetCellColor(s_, at.heading, at.format, attr, cell), "セルの塗りつぶしを読み取れません");
  else
    attr.bgcolor = dataCellColor(s_, bands_.band);
  if (at.heading || s_.B_Table_DCellFont) {
    FontTagAttr font;
    cellFont(at, font);
    writeCell(rowText, at.heading, attr, &font, text);
  } else {
    if (!fontMemo_) fontMemo_.emplace(w_, s_.CssFONT, fonts_, s_.CssFontName);
    const FontMarkup* font = fontMemo_->markupFor(walk_->font(at));
    requireRead(font != nullptr, "セルのフォントを読み取れません");
    if (s_.CssFONT)
      writeCell(rowText, at.heading, attr, font->cssClass, {}, text, {});
    else
      writeCell(rowText, at.heading, attr, {}, font->open, text, font->close);
  }
}

void SheetConverter::writeHtml4NumberRowCell(std::string& rowText, std::uint32_t column, std::int32_t& counter,
                                             bool heading) {
  CellTagAttr attr;
  setWidth(attr, column);
  const std::string text = columnNumberText(s_, column, counter);
  attr.align = w_.center;
  attr.valign = w_.center;
  if (plan_.repeatHeadings && s_.B_Table_MColC)
    attr.bgcolor = s_.S_Table_MColC;
  else if (plan_.repeatHeadings && s_.B_Table_MRowC)
    attr.bgcolor = s_.S_Table_MRowC;
  else if (!heading)
    attr.bgcolor = dataCellColor(s_, true);
  FontTagAttr font;
  bool hasFont = false;
  if (s_.B_Table_AutoColNoFont)
    hasFont = Fnc_FontToAttr(s_.O_Table_AutoColNoFont, font);
  else if (heading)
    hasFont = Fnc_FontToAttr(headingFont(HeadingFormat::MCol), font);
  else if (s_.B_Table_AutoNoFont)
    hasFont = Fnc_FontToAttr(s_.O_Table_AutoNoFont, font);
  writeCell(rowText, heading, attr, hasFont ? &font : nullptr, text);
}

// ---- the font collection of CSS mode ------------------------------------------------------

void SheetConverter::collectFonts() {
  ui_.showProgress("[" + sheetName_ + "] フォントの確認中...");
  checkCancel();
  fonts_.clear();
  FontTagAttr font;
  if (!s_.S_Table_DateFormat.empty() && Fnc_FontToAttr(s_.O_Table_DateFont, font)) fonts_.add(font);
  if (s_.I_Table_Title != kTitleNone && !titleText().empty() && Fnc_FontToAttr(s_.O_Table_TitleFont, font))
    fonts_.add(font);
  if (topNumberRowOn(s_)) listNumberRowFont();

  // Each font as its cell is written; a font the settings give, or that a
  // format gives a cell, is listed at its first cell: later ones add nothing.
  std::unordered_set<std::uint64_t> listed;
  for (const TablePart& part : plan_.tables) {
    const RowBlock block = dataRows(part);
    if (listFontsInBands(block)) continue;
    for (std::int32_t row = block.first; row <= block.last; ++row) listRowFonts(row, block, listed);
  }
  // The repeated heading rows are the same cells with the same fonts, except
  // where a merged area cut at their last row leaves a cell of its own.
  if (plan_.repeatHeadings && plan_.tables.size() > 1) {
    const RowBlock block = repeatedRows();
    for (std::int32_t row = block.first; row <= block.last; ++row) {
      walk_->row(row, block, [&](const WalkedCell& at) {
        if (at.kind == WalkedCell::Kind::Sheet) listCellFont(at, listed);
      });
    }
  }
  if (bottomNumberRowOn(s_)) listNumberRowFont();
}

void SheetConverter::listRowFonts(std::int32_t row, RowBlock block, std::unordered_set<std::uint64_t>& listed) {
  walk_->row(row, block, [&](const WalkedCell& at) {
    if (at.kind == WalkedCell::Kind::Covered) return checkCancelNow(false);
    const bool shown = !lane_ && ui_.progressDue();
    if (shown) showFontProgress(row, at.column);
    checkCancelNow(shown);
    FontTagAttr numberFont;
    if (at.kind == WalkedCell::Kind::Sheet)
      listCellFont(at, listed);
    else if (at.heading ? Fnc_FontToAttr(headingFont(at.format), numberFont)
                        : s_.B_Table_AutoNoFont && Fnc_FontToAttr(s_.O_Table_AutoNoFont, numberFont))
      fonts_.add(numberFont);
  });
}

void SheetConverter::showFontProgress(std::int32_t row, std::uint32_t column) {
  ui_.showProgress("[" + sheetName_ + "] CSS用フォントの確認中(" + std::to_string(row) + "/" + std::to_string(rangeRows_) +
                   "-" + std::to_string(column) + "/" + std::to_string(tableColumns_) + ")...");
}

void SheetConverter::listNumberRowFont() {
  FontTagAttr font;
  bool has = false;
  if (s_.B_Table_AutoColNoFont)
    has = Fnc_FontToAttr(s_.O_Table_AutoColNoFont, font);
  else if (plan_.repeatHeadings)
    has = Fnc_FontToAttr(headingFont(HeadingFormat::MCol), font);
  else if (s_.B_Table_AutoNoFont)
    has = Fnc_FontToAttr(s_.O_Table_AutoNoFont, font);
  if (has) fonts_.add(font);
}

void SheetConverter::listCellFont(const WalkedCell& at, std::unordered_set<std::uint64_t>& listed) {
  constexpr std::uint64_t kSettingsFont = std::uint64_t{1} << 32;
  if (at.heading || s_.B_Table_DCellFont) {
    const std::uint64_t source = at.heading ? static_cast<std::uint64_t>(at.format) : 2;
    if (!listed.insert(kSettingsFont | source).second) return;
  } else if (!at.ownFont && !listed.insert(at.style).second) {
    return;
  }
  FontTagAttr font;
  cellFont(at, font);
  fonts_.add(font);
}

}  // namespace velmora::sheet_conversion
