#pragma once
// An .xls workbook for the style-sheet page, written record by record: a
// merged title with a double rule, framed and filled headings, border lines
// of several styles in colour, amounts whose number format turns negative
// ones red and a measure shown in blue, widths and heights of their own, and
// a picture anchored in D3.

#include <string>

#include "spreadsheet/xls_drawing_fixture.h"
#include "support/pixel_png.h"

namespace velmora::testing {

inline std::string xlsLookBook() {
  const auto font = [](const std::u16string& name, unsigned twips, unsigned weight) {
    return biffRecord(0x0031, Bytes()
                                  .u16(twips)
                                  .u16(0)
                                  .u16(0x7FFF)
                                  .u16(weight)
                                  .u16(0)
                                  .u8(0)
                                  .u8(0)
                                  .u8(0x80)
                                  .u8(0)
                                  .u8(static_cast<unsigned>(name.size()))
                                  .u8(1)
                                  .utf16(name));
  };
  // Line styles 4 bits each (left, right, top, bottom) and palette colours.
  struct Lines {
    unsigned left = 0, right = 0, top = 0, bottom = 0;
    unsigned colour = 8;
  };
  const auto xf = [](unsigned fontNumber, unsigned format, unsigned align, Lines lines, unsigned pattern = 0,
                     unsigned fill = 64) {
    const std::uint32_t borders = lines.left | lines.right << 4 | lines.top << 8 | lines.bottom << 12 |
                                  lines.colour << 16 | lines.colour << 23;
    const std::uint32_t more = lines.colour | lines.colour << 7 | pattern << 26;
    return biffRecord(
        0x00E0,
        Bytes().u16(fontNumber).u16(format).u16(0x0001).u8(align).u8(0).u8(0).u8(0).u32(borders).u32(more).u16(fill | 65 << 7));
  };
  const auto label = [](unsigned row, unsigned column, unsigned style, const std::u16string& text) {
    return biffRecord(
        0x0204, Bytes().u16(row).u16(column).u16(style).u16(static_cast<unsigned>(text.size())).u8(1).utf16(text));
  };
  const auto column = [](unsigned index, unsigned characters) {
    return biffRecord(0x007D, Bytes().u16(index).u16(index).u16(characters * 256).u16(15).u16(0).u16(0));
  };

  std::string globals;
  for (int i = 0; i < 4; ++i) globals += font(u"ＭＳ Ｐゴシック", 220, 400);
  globals += font(u"ＭＳ Ｐゴシック", 280, 700);  // number 5: the title's
  globals += biffRecord(0x041E, Bytes().u16(164).string16("#,##0;[Red]-#,##0"));
  globals += biffRecord(0x041E, Bytes().u16(165).string16("[Blue]0.0\"kg\""));
  for (int i = 0; i < 16; ++i) globals += xf(0, 0, 0x20, Lines{});
  globals += xf(5, 0, 0x22, Lines{0, 0, 0, 6});         // 16: title, centred, double rule
  globals += xf(0, 0, 0x12, Lines{1, 1, 1, 1}, 1, 44);  // 17: heading, framed and filled
  globals += xf(0, 164, 0x20, Lines{2, 3, 4, 7, 10});   // 18: amount, lines in red
  globals += xf(0, 165, 0x20, Lines{1, 1, 1, 1});       // 19: measure
  globals += xf(0, 0, 0x20, Lines{1, 1, 1, 1});         // 20: framed text
  globals += drawingGroupRecords(drawingGroup({storeEntry(pngPicture(onePixelPng()))}));

  std::string sheet = biffRecord(0x0055, Bytes().u16(8)) + biffRecord(0x0225, Bytes().u16(0).u16(270)) + column(0, 14) +
                      column(1, 8) + column(2, 12) + column(3, 10);
  sheet += biffRecord(0x0208, Bytes().u16(0).u16(0).u16(3).u16(480).u32(0).u16(0x0100 | 0x40).u16(15));
  sheet += label(0, 0, 16, u"御請求書") + biffRecord(0x0201, Bytes().u16(0).u16(1).u16(16)) +
           biffRecord(0x0201, Bytes().u16(0).u16(2).u16(16));
  sheet += label(1, 0, 17, u"品目") + label(1, 1, 17, u"重さ") + label(1, 2, 17, u"金額") + label(1, 3, 17, u"写真");
  sheet += label(2, 0, 20, u"りんご <箱>") + biffNumber(2, 1, 12.5, 19) + biffNumber(2, 2, 128000, 18) +
           biffRecord(0x0201, Bytes().u16(2).u16(3).u16(20));
  sheet += label(3, 0, 20, u"値引き") + biffNumber(3, 1, 0, 19) + biffNumber(3, 2, -4500, 18) +
           biffRecord(0x0201, Bytes().u16(3).u16(3).u16(20));
  // The picture from a quarter into D3 and a quarter down, to E4's left edge three quarters down.
  sheet += sheetDrawing({Shape{1, Anchor{3, 256, 2, 64, 4, 0, 3, 192}}});
  sheet += biffRecord(0x00E5, Bytes().u16(1).u16(0).u16(0).u16(0).u16(2));
  return compoundFile({{"Workbook", biffWorkbook(globals, {{"Invoice", sheet}})}});
}

}  // namespace velmora::testing
