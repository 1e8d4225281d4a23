#pragma once
// A workbook for the style-sheet page: what a page must show of a sheet's
// look, written by libxlsxwriter.

#include <xlsxwriter.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "support/pixel_png.h"

namespace velmora::testing {

// A Japanese form as the style-sheet page must show it: a merged title with
// a double rule under it, headings filled and framed, every border line in
// colour, the General place of each value type, alignments of their own,
// widths and heights, a hidden row and a hidden helper column, and a logo
// of 40 by 40 pixels placed 5 pixels right and 2 down of D9's corner.
// Conditional formats: amounts over 100,000 in pink on dark red, names
// bold where the quantity is over 2, and the quantities on a white-to-green
// scale.
inline void writeLookBook(const std::string& path) {
  lxw_workbook* book = workbook_new(path.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, "見積書");
  lxw_format* title = workbook_add_format(book);
  format_set_bold(title);
  format_set_font_size(title, 16);
  format_set_align(title, LXW_ALIGN_CENTER);
  format_set_bottom(title, LXW_BORDER_DOUBLE);
  lxw_format* heading = workbook_add_format(book);
  format_set_border(heading, LXW_BORDER_THIN);
  format_set_bg_color(heading, 0xDDEBF7);
  format_set_align(heading, LXW_ALIGN_CENTER);
  format_set_align(heading, LXW_ALIGN_VERTICAL_CENTER);
  lxw_format* framed = workbook_add_format(book);
  format_set_border(framed, LXW_BORDER_THIN);
  lxw_format* yen = workbook_add_format(book);
  format_set_border(yen, LXW_BORDER_THIN);
  format_set_num_format(yen, "\"¥\"#,##0;[Red]-\"¥\"#,##0");
  lxw_format* total = workbook_add_format(book);
  format_set_top(total, LXW_BORDER_MEDIUM);
  format_set_bottom(total, LXW_BORDER_THICK);
  format_set_bold(total);
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "yyyy/m/d");
  worksheet_set_column(sheet, 0, 0, 20, nullptr);
  worksheet_set_column(sheet, 1, 1, 8, nullptr);
  worksheet_set_column(sheet, 2, 2, 12, nullptr);
  worksheet_set_column(sheet, 3, 3, 6, nullptr);
  lxw_row_col_options hidden = {1, 0, 0};
  worksheet_set_column_opt(sheet, 4, 4, 8, nullptr, &hidden);
  worksheet_set_row(sheet, 0, 24, nullptr);
  worksheet_set_row(sheet, 1, 30, nullptr);
  worksheet_set_row_opt(sheet, 4, LXW_DEF_ROW_HEIGHT, nullptr, &hidden);

  worksheet_merge_range(sheet, 0, 0, 0, 3, "御見積書", title);
  const char* headings[] = {"品名", "数量", "金額", "済"};
  for (lxw_col_t c = 0; c < 4; ++c) worksheet_write_string(sheet, 1, c, headings[c], heading);
  const char* names[] = {"ノートパソコン", "プリンター", "保守 (隠し行)"};
  for (lxw_row_t r = 2; r <= 4; ++r) {
    worksheet_write_string(sheet, r, 0, names[r - 2], framed);
    worksheet_write_number(sheet, r, 1, r, framed);
    worksheet_write_number(sheet, r, 2, r == 3 ? -45800 : 128000, yen);
    worksheet_write_boolean(sheet, r, 3, r != 3, framed);
    worksheet_write_string(sheet, r, 4, "補助", nullptr);
  }
  worksheet_write_string(sheet, 5, 0, "合計", total);
  worksheet_write_number(sheet, 5, 2, 210200, total);
  const std::uint8_t lines[] = {LXW_BORDER_DASHED, LXW_BORDER_DOTTED, LXW_BORDER_HAIR, LXW_BORDER_MEDIUM_DASHED};
  for (lxw_col_t c = 0; c < 4; ++c) {
    lxw_format* line = workbook_add_format(book);
    format_set_bottom(line, lines[c]);
    format_set_bottom_color(line, 0xC00000);
    worksheet_write_string(sheet, 6, c, "線", line);
  }
  lxw_format* indent = workbook_add_format(book);
  format_set_indent(indent, 2);
  lxw_format* spread = workbook_add_format(book);
  format_set_align(spread, LXW_ALIGN_DISTRIBUTED);
  lxw_format* wrap = workbook_add_format(book);
  format_set_text_wrap(wrap);
  format_set_align(wrap, LXW_ALIGN_VERTICAL_TOP);
  lxw_format* shaded = workbook_add_format(book);
  format_set_pattern(shaded, LXW_PATTERN_GRAY_125);
  format_set_fg_color(shaded, 0x808080);
  format_set_bg_color(shaded, 0xFFFF00);
  worksheet_write_string(sheet, 7, 0, "字下げ", indent);
  worksheet_write_string(sheet, 7, 1, "均等", spread);
  worksheet_write_string(sheet, 7, 2, "折り返す 長い 文字列", wrap);
  worksheet_write_string(sheet, 7, 3, "網", shaded);
  worksheet_write_formula(sheet, 8, 0, "=1/0", nullptr);
  worksheet_write_number(sheet, 8, 1, 46147, date);
  const std::string logo = path + ".logo.png";
  std::ofstream(logo, std::ios::binary) << onePixelPng();
  lxw_image_options placed = {};
  placed.x_offset = 5;
  placed.y_offset = 2;
  placed.x_scale = 40;
  placed.y_scale = 40;
  worksheet_insert_image_opt(sheet, 8, 3, logo.c_str(), &placed);

  lxw_format* alarm = workbook_add_format(book);
  format_set_bg_color(alarm, 0xFFC7CE);
  format_set_font_color(alarm, 0x9C0006);
  lxw_conditional_format over = {};
  over.type = LXW_CONDITIONAL_TYPE_CELL;
  over.criteria = LXW_CONDITIONAL_CRITERIA_GREATER_THAN;
  over.value = 100000;
  over.format = alarm;
  worksheet_conditional_format_range(sheet, 2, 2, 4, 2, &over);
  lxw_format* strong = workbook_add_format(book);
  format_set_bold(strong);
  char expression[] = "=$B3>2";
  lxw_conditional_format many = {};
  many.type = LXW_CONDITIONAL_TYPE_FORMULA;
  many.value_string = expression;
  many.format = strong;
  worksheet_conditional_format_range(sheet, 2, 0, 4, 0, &many);
  lxw_conditional_format scale = {};
  scale.type = LXW_CONDITIONAL_2_COLOR_SCALE;
  scale.min_color = 0xFFFFFF;
  scale.max_color = 0x63BE7B;
  worksheet_conditional_format_range(sheet, 2, 1, 4, 1, &scale);
  workbook_close(book);
}

// Texts that reach past their cell, columns of 10 characters (75 pixels):
// a title centred across A1:D1, a text running right over B2:C2 up to D2's
// value, one shrunk to fit B3, a right-aligned one running left from D4
// over a filled C4, a centred one spreading from C5 both ways, one held in
// by B6's value, a run A7:B7 centred across beside C7 centred across on its
// own, a run A8:B8 whose last cell closes it with its right edge, and a
// text in E9, the table's last column, running on past the table's edge.
inline void writeReachBook(const std::string& path) {
  lxw_workbook* book = workbook_new(path.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, "配置");
  worksheet_set_column(sheet, 0, 5, 10, nullptr);
  lxw_format* across = workbook_add_format(book);
  format_set_align(across, LXW_ALIGN_CENTER_ACROSS);
  format_set_bold(across);
  format_set_bg_color(across, 0xFFF2CC);
  format_set_bottom(across, LXW_BORDER_MEDIUM);
  lxw_format* shrink = workbook_add_format(book);
  format_set_shrink(shrink);
  format_set_border(shrink, LXW_BORDER_THIN);
  lxw_format* right = workbook_add_format(book);
  format_set_align(right, LXW_ALIGN_RIGHT);
  lxw_format* filled = workbook_add_format(book);
  format_set_bg_color(filled, 0xDDEBF7);
  lxw_format* centred = workbook_add_format(book);
  format_set_align(centred, LXW_ALIGN_CENTER);
  lxw_format* plainAcross = workbook_add_format(book);
  format_set_align(plainAcross, LXW_ALIGN_CENTER_ACROSS);
  lxw_format* closing = workbook_add_format(book);
  format_set_align(closing, LXW_ALIGN_CENTER_ACROSS);
  format_set_right(closing, LXW_BORDER_THICK);

  worksheet_write_string(sheet, 0, 0, "御請求書", across);
  for (lxw_col_t c = 1; c <= 3; ++c) worksheet_write_blank(sheet, 0, c, across);
  worksheet_write_string(sheet, 0, 4, "x", nullptr);
  worksheet_write_string(sheet, 1, 0, "A remark that runs over its neighbours", nullptr);
  worksheet_write_string(sheet, 1, 3, "stop", nullptr);
  worksheet_write_string(sheet, 2, 0, "short", nullptr);
  worksheet_write_string(sheet, 2, 1, "Shrunk to fit in its cell", shrink);
  worksheet_write_blank(sheet, 3, 2, filled);
  worksheet_write_string(sheet, 3, 3, "Right aligned, running left", right);
  worksheet_write_string(sheet, 4, 2, "Centred, spreading both ways", centred);
  worksheet_write_string(sheet, 5, 0, "A remark held in by B6", nullptr);
  worksheet_write_string(sheet, 5, 1, "B6", nullptr);
  worksheet_write_string(sheet, 6, 0, "左", plainAcross);
  worksheet_write_blank(sheet, 6, 1, plainAcross);
  worksheet_write_string(sheet, 6, 2, "右", plainAcross);
  worksheet_write_string(sheet, 7, 0, "閉じる", plainAcross);
  worksheet_write_blank(sheet, 7, 1, closing);
  worksheet_write_string(sheet, 8, 4, "Past the table's right edge", nullptr);
  workbook_close(book);
}

}  // namespace velmora::testing
