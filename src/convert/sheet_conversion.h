#pragma once
// The converter of one worksheet, shared by the files that write its page:
// sheet_converter.cpp runs it (the walk over the rows, each table's page and
// its top), page_lines.cpp writes the title and date lines, html4_cells.cpp
// the cells of the HTML 4 page and its CSS font list, styled_cells.cpp the
// cells of the style-sheet page.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "convert/cell_frames.h"
#include "convert/css_fonts.h"
#include "convert/font_memo.h"
#include "convert/heading_cells.h"
#include "convert/page_pictures.h"
#include "convert/sheet_converter.h"
#include "convert/table_plan.h"
#include "convert/table_walk.h"
#include "convert/text_reach.h"
#include "fonts/text_measurer.h"
#include "fs/system_error_text.h"
#include "fs/text_stream.h"
#include "html/html_tags.h"
#include "spreadsheet/model/conditional_looks.h"
#include "spreadsheet/model/range.h"

namespace velmora::sheet_conversion {

inline constexpr std::string_view kCrLf = "\r\n";

struct Cancelled {};

// A page that cannot be made or written (full disk, size limit, read-only page).
class ConversionFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the sheet gives cannot be read (a font, a text, a width).
class SheetUnreadable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline void require(bool ok, const std::string& what) {
  if (!ok) throw ConversionFailed(what);
}

inline void requireRead(bool ok, const char* what) {
  if (!ok) throw SheetUnreadable(what);
}

// A failed write says why (a full disk, a file too large...).
inline void requireWritten(bool ok, const TextStream& out) {
  if (ok) return;
  const int error = out.lastError();
  throw ConversionFailed(error != 0 ? "ページを書き込めません (" + systemErrorText(error) + ")"
                                    : std::string("ページを書き込めません"));
}

class SheetConverter {
 public:
  SheetConverter(const ConvertEnvironment& environment, Worksheet& sheet, std::string_view indent)
      : env_(environment),
        s_(environment.settings),
        w_(environment.words),
        ui_(environment.ui),
        sheet_(sheet),
        indent_(indent) {}

  // A copy of `main`'s table for a thread that builds bands of its rows,
  // reading the sheet through `view` (a view of main's sheet).
  SheetConverter(const SheetConverter& main, Worksheet& view);

  void run(const std::string& outputPath);

 private:
  // ---- the run, tables and rows (sheet_converter.cpp) ----
  void readColumnWidths();
  void checkPageSize();
  void writeTable(std::size_t tableIndex, const std::string& file);
  void writePageTop(TextStream& out);
  RowBlock dataRows(const TablePart& part) const;
  RowBlock repeatedRows() const;
  void writeRow(TextStream& out, std::int32_t row, bool repeated, RowBlock block);
  void skipBands(std::int32_t row, std::uint32_t from, std::uint32_t to);
  void writeNumberCell(const WalkedCell& at, std::int32_t row, bool repeated);
  void writeSheetCell(const WalkedCell& at, bool repeated);
  void addLinks(const Range& cell, std::string& text);
  void writeCellMarkup(std::string& rowText, const WalkedCell& at, bool repeated, CellTagAttr& attr,
                       const std::string& text);
  void writeNumberRow(TextStream& out);
  void appendCellText(std::string& rowText, std::string_view text) const;
  void finishRow(TextStream& out, std::string& rowText, bool numberRow);
  // True when the progress text was shown.
  bool progress(std::int32_t row, std::uint32_t column);
  void checkCancel();
  // After a cell: checks for a cancel when progress was shown, or after
  // kCellsPerCancelCheck cells.
  void checkCancelNow(bool progressShown);
  static constexpr int kCellsPerCancelCheck = 256;

  // ---- a large table's rows built in bands on several threads (table_bands.cpp) ----
  // What the rows before a band leave for it.
  struct BandStart {
    ColorBands bands;
    std::int32_t rowCounter = 0;
    std::vector<bool> widthWritten;
  };
  // How many threads the data rows of `block` would be built on besides
  // this one; none for a small table or a sheet that one thread must read.
  unsigned bandThreadsFor(RowBlock block);
  void writeRowsInBands(TextStream& out, RowBlock block, unsigned threads);
  // Lists the fonts of the data rows of `block` in bands, when the table is
  // large enough; false, and nothing listed, otherwise.
  bool listFontsInBands(RowBlock block);
  void passBand(BandStart& state, RowBlock rows, RowBlock block, std::uint32_t& widthsLeft,
                std::vector<ConditionalLook>& looks);
  void markWidths(std::int32_t row, RowBlock block, std::vector<bool>& written, std::uint32_t& left);

  // ---- titles and dates (page_lines.cpp) ----
  std::string titleFromSource(int source, const std::string& givenText);
  std::string pageTitle();
  std::string titleText();
  void writeTitleLine(TextStream& out, bool above);
  void writeDateLine(TextStream& out, bool above);
  std::string positionedLine(std::int16_t position, const FontDescriptor& font, const std::string& text);

  // ---- the HTML 4 page (html4_cells.cpp) ----
  void writeHtml4Head(TextStream& out, const std::string& title);
  void writeHtml4TableTag(TextStream& out);
  void writeHtml4NumberCell(const WalkedCell& at, bool repeated, CellTagAttr& attr, const std::string& text);
  void writeHtml4CellMarkup(std::string& rowText, const WalkedCell& at, bool repeated, CellTagAttr& attr,
                            const std::string& text);
  void writeHtml4NumberRowCell(std::string& rowText, std::uint32_t column, std::int32_t& counter, bool heading);
  void writeCell(std::string& rowText, bool heading, const CellTagAttr& attr, const FontTagAttr* font,
                 const std::string& text);
  void writeCell(std::string& rowText, bool heading, const CellTagAttr& attr, std::string_view extra,
                 std::string_view shownOpen, const std::string& text, std::string_view shownClose);
  void setWidth(CellTagAttr& attr, std::uint32_t column, std::uint32_t colspan = 1);
  void cellFont(const WalkedCell& at, FontTagAttr& font);
  const FontDescriptor& headingFont(HeadingFormat format) const;
  void collectFonts();
  void listRowFonts(std::int32_t row, RowBlock block, std::unordered_set<std::uint64_t>& listed);
  void showFontProgress(std::int32_t row, std::uint32_t column);
  void listNumberRowFont();
  void listCellFont(const WalkedCell& at, std::unordered_set<std::uint64_t>& listed);

  // ---- the style-sheet page (styled_cells.cpp) ----
  void prepareStyledPage();
  void writeStyledNumberCell(const WalkedCell& at, bool repeated, const std::string& text);
  void writeStyledSheetCell(std::string& rowText, const WalkedCell& at, bool repeated, const CellTagAttr& attr,
                            const std::string& text);
  void writeStyledNumberRowCell(std::string& rowText, std::uint32_t column, std::int32_t& counter, bool heading,
                                bool hidden);
  void writeStyledCell(std::string& rowText, bool heading, bool headsColumn, std::string_view classes,
                       std::uint32_t colspan, std::uint32_t rowspan, std::string_view inlineStyle,
                       const std::string& text);
  std::uint8_t placeOf(const WalkedCell& at) const;
  bool formatHasColors(std::uint32_t style);
  bool hasPictureAt(const WalkedCell& at) const;
  bool showsRuns(const WalkedCell& at);
  std::uint32_t shownColumns(std::uint32_t first, std::uint32_t count) const;
  PictureAnchor pictureAnchor(const SheetPicture& picture);
  TextReach reachOf(const WalkedCell& at, std::string_view shown);
  std::uint32_t centredRun(const WalkedCell& at) const;
  int emptyPixels(const WalkedCell& at, bool right, int wanted) const;
  bool emptyAt(std::uint32_t row, std::uint32_t column) const;
  std::optional<int> textPixels(const WalkedCell& at, std::string_view shown, int room);
  int innerPixels(const WalkedCell& at) const;

  // A member that run() sets and the rows read must also be taken over by
  // the copy that builds bands (its constructor in table_bands.cpp).
  const ConvertEnvironment& env_;
  const ConversionSettings& s_;
  const HtmlWords& w_;
  UserInterface& ui_;
  Worksheet& sheet_;
  std::string indent_;
  std::string sheetName_;
  std::string progressPrefix_;  // "[sheet] ワークシートを変換しています"
  std::string progressText_;

  std::optional<Range> range_;
  std::optional<TableWalk> walk_;
  bool hasLinks_ = false;
  std::int32_t rangeRows_ = 0;
  std::int32_t rangeColumns_ = 0;
  std::uint32_t tableColumns_ = 0;
  std::uint32_t numberColumn_ = 0;  // 0: no row numbers
  bool insertNumberColumn_ = false;
  std::vector<std::int32_t> widths_;  // pixels, index 1..tableColumns_
  std::int64_t totalWidth_ = 0;
  // With widths on the first row only: the columns whose width this table
  // has carried.
  std::vector<bool> widthWritten_;
  std::int32_t rowCounter_ = 0;
  TablePlan plan_;
  FontList fonts_;
  std::optional<FontMemo> fontMemo_;  // data cells' fonts, once the class list is known
  CellFrames frames_;
  std::string rowText_;   // reused from row to row
  std::string cellText_;  // reused from cell to cell
  int cellsSinceCheck_ = 0;
  ColorBands bands_;
  bool firstTable_ = true;
  // The style-sheet page.
  bool styled_ = false;
  bool utf8_ = false;
  std::string styleRules_;
  int rowPixels_ = 20;  // the sheet's default row height
  // By style: 1 when its number format gives colours, 0 not, -1 not yet known.
  std::vector<std::int8_t> formatColors_;
  std::optional<ConditionalLooks> looks_;  // the sheet's conditional formats, when it has any
  ConditionalLook look_;                   // what they give the cell being written
  PagePictures pictures_;
  TextReach reach_;                  // of the cell being written
  std::uint32_t joinedThrough_ = 0;  // the last table column of the row joined to a cell on its left
  TextMeasurer* measurer_ = nullptr;
  std::optional<TextMeasurer> ownMeasurer_;  // when the run gives none
  // Building bands: this copy never talks to the window, and its rows go
  // into the band's bytes, encoded as `encoder_` encodes.
  bool lane_ = false;
  std::string* bandBytes_ = nullptr;
  const TextStream* encoder_ = nullptr;
  // The looks of the band's cells, in the order they are written.
  const std::vector<ConditionalLook>* bandLooks_ = nullptr;
  std::size_t nextLook_ = 0;
  std::optional<bool> viewsReady_;  // whether the sheet can be read through views
};

}  // namespace velmora::sheet_conversion
