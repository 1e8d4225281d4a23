// The style-sheet page as a browser and a validator see it: every kept page
// of the style is valid HTML5 without script, and headless Chromium,
// rendering a page of the look workbook, computes the borders, alignment,
// colours, widths and heights the workbook gives.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include "convert/sheet_converter.h"
#include "settings/settings_file.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/worksheet.h"
#include "spreadsheet/xlsx_fixture.h"
#include "support/look_book.h"
#include "support/scratch_folder.h"
#include "support/scripted_ui.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

bool onPath(const std::string& program) {
  return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

// Standard output and the exit status of a shell command.
std::pair<std::string, int> run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {out, -1};
  std::array<char, 4096> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
  const int status = pclose(pipe);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

TEST(StyledPage, KeptPagesAreValidHtml5WithoutScript) {
  if (!onPath("tidy")) GTEST_SKIP() << "tidy is not installed (Debian package tidy)";
  int pages = 0;
  for (const auto& folder : fs::directory_iterator(VELMORA_GOLDEN_DIR)) {
    const std::string name = folder.path().filename().string();
    if (!name.starts_with("styled_")) continue;
    for (const auto& page : fs::directory_iterator(folder.path())) {
      if (page.path().extension() != ".htm") continue;  // the pictures beside the pages
      SCOPED_TRACE(name + "/" + page.path().filename().string());
      const std::string encoding = name.ends_with("utf8") ? "-utf8" : "-shiftjis";
      const auto [report, status] = run("tidy -e -q " + encoding + " " + quoted(page.path()) + " 2>&1");
      EXPECT_EQ(status, 0) << report;
      EXPECT_EQ(report, "");
      const std::string html = testing::readBytes(page.path().string());
      EXPECT_EQ(html.find("<script"), std::string::npos);
      EXPECT_EQ(html.find("onclick"), std::string::npos);
      ++pages;
    }
  }
  EXPECT_GE(pages, 6);
}

// What Chromium computes for one cell.
struct Computed {
  std::string text, top, bottom, align, background, paddingLeft, weight, color, family, fontSize, right;
  int width = 0, height = 0;
  int colspan = 1;
  // From the cell's left edge: where its text's glyphs begin and end, and
  // the box its text may show in (the cell, or the box it runs over
  // neighbours in).
  int textLeft = 0, textRight = 0, shownLeft = 0, shownRight = 0;
};

struct Rendered {
  std::vector<std::vector<Computed>> rows;
  // Per picture: its image's natural width, its shown width and height, its
  // place from its cell's corner, the cell's text, and 1 when its far corner
  // shows (not cut off by the cell).
  std::string pictures;
};

// Renders a copy of the page with a script of the test's own that lists
// every cell's computed style, row by row, and the pictures.
Rendered render(const fs::path& page, const fs::path& copy, int windowWidth = 800) {
  std::string html = testing::readBytes(page.string());
  const std::string script =
      "<script>function extent(c,r){const n=document.createTreeWalker(c,NodeFilter.SHOW_TEXT).nextNode();"
      "const g=document.createRange();if(n)g.selectNodeContents(n);const t=n?g.getBoundingClientRect():r;"
      "const b=c.querySelector('span')?.getBoundingClientRect()??r;"
      "return [t.left-r.left,t.right-r.left,b.left-r.left,b.right-r.left].map(Math.round)}"
      "const rows=[];for(const tr of document.querySelectorAll('table.sheet tr')){const row=[];"
      "for(const c of tr.cells){const s=getComputedStyle(c),r=c.getBoundingClientRect();"
      "row.push([c.textContent,s.borderTopWidth+' '+s.borderTopStyle,"
      "s.borderBottomWidth+' '+s.borderBottomStyle+' '+s.borderBottomColor,s.textAlign,s.backgroundColor,"
      "s.paddingLeft,s.fontWeight,Math.round(r.width),Math.round(r.height),s.color,s.fontFamily,s.fontSize,"
      "s.borderRightWidth+' '+s.borderRightStyle,c.colSpan,...extent(c,r)].join('|'))}rows.push("
      "row.join('\\t'"
      "))}"
      "const p=document.createElement('pre');p.id='computed';p.textContent=rows.join('\\n');"
      "document.body.appendChild(p);"
      "addEventListener('load',()=>{"
      "const q=document.createElement('pre');q.id='pictures';q.textContent=[...document.images].map(i=>{"
      "const r=i.getBoundingClientRect(),c=i.closest('td').getBoundingClientRect();"
      "return [i.naturalWidth,Math.round(r.width),Math.round(r.height),Math.round(r.left-c.left),"
      "Math.round(r.top-c.top),i.closest('td').textContent,"
      "+(document.elementFromPoint(r.right-2,r.bottom-2)===i)].join('|')}).join('\\n');"
      "document.body.appendChild(q)})</script>";
  html.insert(html.rfind("</body>"), script);
  FILE* file = std::fopen(copy.c_str(), "wb");
  std::fwrite(html.data(), 1, html.size(), file);
  std::fclose(file);
  const auto [dom, status] =
      run("timeout 120 chromium --headless --no-sandbox --disable-gpu --window-size=" + std::to_string(windowWidth) +
          ",600 --dump-dom 'file://" + copy.string() + "' 2>/dev/null");
  const std::size_t start = dom.find("<pre id=\"computed\">");
  if (status != 0 || start == std::string::npos) return {};
  const std::string text = dom.substr(start + 19, dom.find("</pre>", start) - start - 19);
  Rendered rendered;
  if (const std::size_t at = dom.find("<pre id=\"pictures\">"); at != std::string::npos)
    rendered.pictures = dom.substr(at + 19, dom.find("</pre>", at) - at - 19);
  std::vector<std::vector<Computed>>& rows = rendered.rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<Computed>& row = rows.emplace_back();
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) {
      std::vector<std::string> f;
      std::istringstream fields(cell);
      for (std::string field; std::getline(fields, field, '|');) f.push_back(field);
      if (f.size() != 18) continue;
      row.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[9], f[10], f[11], f[12], std::stoi(f[7]), std::stoi(f[8]),
                     std::stoi(f[13]), std::stoi(f[14]), std::stoi(f[15]), std::stoi(f[16]), std::stoi(f[17])});
    }
  }
  return rendered;
}

// The sheet's style-sheet page in UTF-8 with default options (and what
// `change` makes of them), as Chromium renders it.
Rendered convertAndRender(testing::ScratchFolder& folder, const std::string& book, const std::string& sheet,
                          const std::function<void(ConversionSettings&)>& change = {}, int windowWidth = 800) {
  ConversionSettings settings;
  EXPECT_TRUE(Fnc_LoadSettings(settings, folder.at("defaults.ini"), nullptr));
  settings.I_Page_Style = kPageStyleSheet;
  settings.I_Page_Charset = kPageCharsetUtf8;
  if (change) change(settings);
  HtmlWords words;
  Fnc_SetHtmlWords(words, settings.TagString);
  testing::ScriptedUi ui;
  ConvertEnvironment environment{settings, words, ui};
  Application application;
  auto workbook = application.openWorkbook(folder.at(book));
  bool abort = false;
  if (!Fnc_ConvertSheet(environment, workbook->sheet(sheet), folder.at("page.htm"), abort, "  ")) return {};
  return render(folder.at("page.htm"), folder.at("rendered.htm"), windowWidth);
}

TEST(StyledPage, ChromiumShowsTheWorkbooksLook) {
  if (!onPath("chromium")) GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
  testing::ScratchFolder folder;
  testing::writeLookBook(folder.at("look.xlsx"));
  const Rendered rendered = convertAndRender(folder, "look.xlsx", "見積書");
  const auto& rows = rendered.rows;
  ASSERT_EQ(rows.size(), 9u) << "chromium rendered no table";
  // The hidden helper column is left out of the table.
  for (const auto& row : rows) ASSERT_EQ(row.size(), row.front().text == "御見積書" ? 1u : 4u);

  // The merged title: centred, bold, a double rule under it, 24 points high.
  EXPECT_EQ(rows[0][0].align, "center");
  EXPECT_EQ(rows[0][0].bottom, "3px double rgb(0, 0, 0)");
  EXPECT_EQ(rows[0][0].weight, "700");
  EXPECT_EQ(rows[0][0].height, 32);
  // The body font of the theme: its Latin face, its Japanese face, then their stand-ins.
  EXPECT_EQ(rows[2][0].family, "Calibri, \"ＭＳ Ｐゴシック\", Carlito, IPAPGothic, sans-serif");
  // Headings: filled, framed, centred, in a row of 30 points.
  EXPECT_EQ(rows[1][0].background, "rgb(221, 235, 247)");
  EXPECT_EQ(rows[1][0].top, "1px solid");
  EXPECT_EQ(rows[1][2].align, "center");
  EXPECT_EQ(rows[1][0].height, 40);
  // Column widths as the sheet's characters give them.
  const int widths[] = {145, 61, 89, 47};
  for (std::size_t c = 0; c < 4; ++c) EXPECT_NEAR(rows[2][c].width, widths[c], 1) << "column " << c;
  // The General rule: text left, numbers and dates right, booleans and errors centred.
  struct Place {
    std::size_t row, column;
    const char* text;
    const char* align;
  };
  for (const Place& p :
       {Place{2, 0, "ノートパソコン", "left"}, Place{2, 1, "2", "right"}, Place{2, 2, "¥128,000", "right"},
        Place{2, 3, "TRUE", "center"}, Place{8, 0, "#DIV/0!", "center"}, Place{8, 1, "2026/5/5", "right"}}) {
    EXPECT_EQ(rows[p.row][p.column].text, p.text);
    EXPECT_EQ(rows[p.row][p.column].align, p.align) << p.text;
  }
  // A negative amount in the red its number format gives; a quantity as its font has it.
  EXPECT_EQ(rows[3][2].color, "rgb(255, 0, 0)");
  EXPECT_EQ(rows[3][1].color, "rgb(0, 0, 0)");
  // Conditional formats: a fill and font colour over 100,000, bold where the
  // formula holds (B4 is 3), and the two-colour scale from 2 to 4.
  EXPECT_EQ(rows[2][2].background, "rgb(255, 199, 206)");
  EXPECT_EQ(rows[2][2].color, "rgb(156, 0, 6)");
  EXPECT_EQ(rows[3][2].background, "rgba(0, 0, 0, 0)");
  EXPECT_EQ(rows[2][0].weight, "400");
  EXPECT_EQ(rows[3][0].weight, "700");
  EXPECT_EQ(rows[2][1].background, "rgb(255, 255, 255)");
  EXPECT_EQ(rows[3][1].background, "rgb(177, 223, 189)");
  // The hidden row takes no room.
  EXPECT_EQ(rows[4][0].height, 0);
  // The total row: a medium rule above, a thick one below.
  EXPECT_EQ(rows[5][0].top, "2px solid");
  EXPECT_EQ(rows[5][0].bottom, "3px solid rgb(0, 0, 0)");
  // Line styles in the edge's own colour.
  const char* lines[] = {"1px dashed rgb(192, 0, 0)", "1px dotted rgb(192, 0, 0)", "1px dotted rgb(192, 0, 0)",
                         "2px dashed rgb(192, 0, 0)"};
  for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(rows[6][c].bottom, lines[c]);
  // Indent, distributed alignment, and a pattern fill as its dominant colour.
  EXPECT_EQ(rows[7][0].paddingLeft, "18px");
  EXPECT_EQ(rows[7][1].align, "justify");
  EXPECT_EQ(rows[7][3].background, "rgb(255, 255, 0)");
  // Wrapped text runs onto more lines than one.
  EXPECT_GT(rows[7][2].height, 30);
  // The logo, written beside the page, on D9 at its offset and size, whole
  // though it is taller than its row.
  EXPECT_EQ(rendered.pictures, "1|40|40|5|2| |1");
  EXPECT_TRUE(fs::exists(folder.at("page.img1.png")));
}

// An OpenDocument workbook's conditional formats reach the page as the
// cells' own look: a comparison's style and a two-colour scale.
TEST(StyledPage, ConditionalFormatsOfAnOpenDocumentWorkbookShow) {
  const std::string namespaces =
      " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
      " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
      " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
      " xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\"";
  std::string rows;
  for (int r = 1; r <= 3; ++r)
    rows += "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"" + std::to_string(r * 10) +
            "\"/><table:table-cell office:value-type=\"float\" office:value=\"" + std::to_string(r) +
            "\"/></table:table-row>";
  const std::string content =
      "<office:document-content" + namespaces +
      "><office:automatic-styles><style:style style:name=\"Warn\" style:family=\"table-cell\">"
      "<style:table-cell-properties fo:background-color=\"#ffc7ce\"/><style:text-properties fo:color=\"#9c0006\" "
      "fo:font-weight=\"bold\"/></style:style></office:automatic-styles><office:body><office:spreadsheet>"
      "<table:table table:name=\"S\">" +
      rows +
      "<calcext:conditional-formats><calcext:conditional-format calcext:target-range-address=\"S.A1:S.A3\">"
      "<calcext:condition calcext:apply-style-name=\"Warn\" calcext:value=\"&gt;15\" "
      "calcext:base-cell-address=\"S.A1\"/></calcext:conditional-format>"
      "<calcext:conditional-format calcext:target-range-address=\"S.B1:S.B3\"><calcext:color-scale>"
      "<calcext:color-scale-entry calcext:value=\"0\" calcext:type=\"minimum\" calcext:color=\"#ffffff\"/>"
      "<calcext:color-scale-entry calcext:value=\"0\" calcext:type=\"maximum\" calcext:color=\"#000000\"/>"
      "</calcext:color-scale></calcext:conditional-format></calcext:conditional-formats>"
      "</table:table></office:spreadsheet></office:body></office:document-content>";
  testing::ScratchFolder folder;
  testing::writeZip(folder.at("book.ods"),
                    {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
  ConversionSettings settings;
  ASSERT_TRUE(Fnc_LoadSettings(settings, folder.at("defaults.ini"), nullptr));
  settings.I_Page_Style = kPageStyleSheet;
  settings.I_Page_Charset = kPageCharsetUtf8;
  HtmlWords words;
  Fnc_SetHtmlWords(words, settings.TagString);
  testing::ScriptedUi ui;
  ConvertEnvironment environment{settings, words, ui};
  Application application;
  auto workbook = application.openWorkbook(folder.at("book.ods"));
  bool abort = false;
  ASSERT_TRUE(Fnc_ConvertSheet(environment, workbook->sheet("S"), folder.at("page.htm"), abort, "  "));
  const std::string html = testing::readBytes(folder.at("page.htm"));
  // The cell's tag and text as the page writes them.
  const auto cell = [&](const std::string& text) {
    const std::size_t end = html.find(">" + text + "</td>");
    if (end == std::string::npos) return std::string();
    return html.substr(html.rfind("<td", end), end - html.rfind("<td", end));
  };
  EXPECT_EQ(cell("10").find("style="), std::string::npos) << cell("10");
  for (const char* text : {"20", "30"})
    EXPECT_NE(cell(text).find("background-color:#FFC7CE;color:#9C0006;font-weight:bold;"), std::string::npos)
        << cell(text);
  EXPECT_NE(cell("1").find("background-color:#FFFFFF;"), std::string::npos) << cell("1");
  EXPECT_NE(cell("2").find("background-color:#808080;"), std::string::npos) << cell("2");
  EXPECT_NE(cell("3").find("background-color:#000000;"), std::string::npos) << cell("3");
}

// Run for a table at its columns' widths (10 characters of the default
// font, 75 pixels) and for one as wide as a window of this width, which
// scales them by about 1.3.
class ReachingTexts : public ::testing::TestWithParam<int> {};

TEST_P(ReachingTexts, ChromiumShowsTextsReachingPastTheirCells) {
  if (!onPath("chromium")) GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
  testing::ScratchFolder folder;
  testing::writeReachBook(folder.at("reach.xlsx"));
  const int window = GetParam();
  const auto rows = convertAndRender(
                        folder, "reach.xlsx", "配置",
                        [window](ConversionSettings& s) {
                          if (window == 0) return;
                          s.I_Table_TblWidthKind = 1;  // the sheet's widths, not fitted to the texts
                          s.I_Table_TblWidth = kTableWidthPercent;
                        },
                        window == 0 ? 800 : window)
                        .rows;
  ASSERT_EQ(rows.size(), 9u) << "chromium rendered no table";
  ASSERT_EQ(rows[1].size(), 5u);
  const int kColumn = rows[1][1].width;
  EXPECT_NEAR(kColumn, window == 0 ? 75 : 98, 2);
  // Centred across A1:D1: one cell over the four columns, the title in its middle.
  ASSERT_EQ(rows[0].size(), 2u);
  EXPECT_EQ(rows[0][0].colspan, 4);
  EXPECT_NEAR(rows[0][0].width, 4 * kColumn, 2);
  EXPECT_NEAR(rows[0][0].textLeft + rows[0][0].textRight, rows[0][0].width, 2);
  EXPECT_EQ(rows[0][0].background, "rgb(255, 242, 204)");
  EXPECT_EQ(rows[0][1].text, "x");
  // Texts wider than their cell run over their empty neighbours, as far as
  // they need, and are cut where the first neighbour with a value begins.
  struct Spill {
    std::size_t row, column;
    int left, right;  // the farthest they may reach, in columns from the cell's left edge
    bool whole;       // shown whole, not cut at a value
  };
  for (const Spill& spill :
       {Spill{1, 0, 0, 3, window != 0}, Spill{3, 3, -3, 1, true}, Spill{4, 2, -2, 3, true}, Spill{8, 4, 0, 3, true}}) {
    const Computed& cell = rows[spill.row][spill.column];
    SCOPED_TRACE(cell.text);
    EXPECT_NEAR(cell.width, kColumn, 2);
    EXPECT_TRUE(cell.textLeft < 0 || cell.textRight > cell.width);
    EXPECT_GE(cell.shownLeft, spill.left * kColumn - 4);
    EXPECT_LE(cell.shownRight, spill.right * kColumn + 4);
    EXPECT_GE(cell.textLeft, cell.shownLeft);
    EXPECT_EQ(cell.textRight <= cell.shownRight, spill.whole);
  }
  // E9's text runs on past the table's edge over the sheet's empty columns.
  EXPECT_GT(rows[8][4].textRight, rows[8][4].width + 10);
  // A2's text reaches D2's value (and is cut there at the sheet's widths);
  // a centred text stays centred on its cell.
  EXPECT_NEAR(rows[1][0].shownRight, 3 * kColumn, 4);
  EXPECT_EQ(rows[1][3].text, "stop");
  EXPECT_NEAR(rows[4][2].textLeft + rows[4][2].textRight, kColumn, 3);
  EXPECT_EQ(rows[4][2].shownLeft + rows[4][2].shownRight, kColumn);
  // Shrunk to fit: a smaller size that fits inside B3.
  EXPECT_LT(std::stod(rows[2][1].fontSize), 14.0);
  EXPECT_GT(std::stod(rows[2][1].fontSize), 5.0);
  EXPECT_GE(rows[2][1].textLeft, 0);
  EXPECT_LE(rows[2][1].textRight, rows[2][1].width);
  // A neighbour with a value holds the text inside its cell.
  EXPECT_EQ(rows[5][0].shownRight, rows[5][0].width);
  EXPECT_EQ(rows[5][1].text, "B6");
  // A7 centres across the empty B7 only; C7's own value stands alone.
  ASSERT_EQ(rows[6].size(), 4u);
  EXPECT_EQ(rows[6][0].colspan, 2);
  EXPECT_EQ(rows[6][1].text, "右");
  EXPECT_EQ(rows[6][1].colspan, 1);
  // The run's last cell closes it with its own right edge.
  EXPECT_EQ(rows[7][0].colspan, 2);
  EXPECT_EQ(rows[7][0].right, "3px solid");
}

INSTANTIATE_TEST_SUITE_P(TableWidths, ReachingTexts, ::testing::Values(0, 506));

}  // namespace
}  // namespace velmora
