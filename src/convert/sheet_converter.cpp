#include "convert/sheet_converter.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <vector>

#include "convert/conversion_range.h"
#include "spreadsheet/data/core_share.h"
#include "convert/numbering.h"
#include "convert/page_names.h"
#include "convert/run_pages.h"
#include "convert/sheet_conversion.h"
#include "convert/styled_page.h"
#include "convert/text_escape.h"
#include "fonts/text_measurer.h"
#include "fs/file_system_object.h"
#include "fs/replacing_file.h"
#include "html/link_scheme.h"
#include "seams/screen_units.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/worksheet.h"
#include "text/reason_text.h"
#include "text/value_text.h"

namespace velmora {

namespace sheet_conversion {

namespace {

// Below this many cells a table is written before a thread would have started.
constexpr std::uint64_t kCellsWrittenInBackground = 20000;

}  // namespace

// ---- the frame -----------------------------------------------------------------------

void SheetConverter::run(const std::string& outputPath) {
  sheetName_ = sheet_.name();
  progressPrefix_ = "[" + sheetName_ + "] ワークシートを変換しています";
  measurer_ = env_.measurer ? env_.measurer : &ownMeasurer_.emplace();
  prepareSheet(s_, sheet_, measurer_);

  const PageName name = splitPageName(outputPath);
  range_ = chooseRange(s_, sheet_);
  // Most sheets have none: their cells skip the lookup.
  hasLinks_ = !sheet_.data().hyperlinks.empty();
  rangeRows_ = static_cast<std::int32_t>(range_->rowsCount());
  rangeColumns_ = static_cast<std::int32_t>(range_->columnsCount());
  insertNumberColumn_ = s_.B_Table_AutoNo && s_.I_Table_AutoNoKind == kNumbersInserted;
  tableColumns_ = static_cast<std::uint32_t>(rangeColumns_) + (insertNumberColumn_ ? 1 : 0);
  numberColumn_ = numberColumn(s_, tableColumns_);
  walk_.emplace(s_, w_, sheet_, *range_, tableColumns_, numberColumn_, insertNumberColumn_);

  readColumnWidths();
  plan_ = planTables(s_, rangeRows_, Fnc_GetRepeatRowCount(s_));
  checkPageSize();
  styled_ = s_.I_Page_Style == kPageStyleSheet;
  utf8_ = s_.I_Page_Charset == kPageCharsetUtf8;
  if (styled_) {
    prepareStyledPage();
    try {
      pictures_.write(sheet_.data().pictures, range_->rect(), name,
                      [this](const SheetPicture& picture) { return pictureAnchor(picture); });
    } catch (const std::runtime_error& error) {
      throw ConversionFailed(error.what());
    }
  } else if (s_.CssFONT) {
    collectFonts();
  }

  // A split sheet's numbered pages may be those of a sheet named so
  // ("Data(1)") that this run wrote already: that page stays.
  if (env_.pagesOfThisRun) {
    for (std::size_t i = 0; i < plan_.tables.size(); ++i) {
      const std::string file = plan_.split ? numberedPageName(name, i + 1) : outputPath;
      if (const auto earlier = env_.pagesOfThisRun->writerOf(file))
        throw ConversionFailed("ページ " + file + " は、この変換で " + *earlier +
                               " から書き込み済みです。先のページを残し、" +
                               (env_.currentInput ? *env_.currentInput : std::string("このシート")) + " は変換しません");
    }
  }
  rowCounter_ = s_.L_Table_AutoStartNo;
  for (std::size_t i = 0; i < plan_.tables.size(); ++i) {
    const std::string file = plan_.split ? numberedPageName(name, i + 1) : outputPath;
    writeTable(i, file);
  }
  // Pages of an earlier run that this one no longer writes: only now, with
  // every new page in place, and only for a sheet that was split (another
  // sheet may be called "Data(1)").
  if (plan_.split) {
    // An old page that cannot be deleted stays; the new pages are in place.
    RunPages* thisRun = env_.pagesOfThisRun;
    if (thisRun)
      static_cast<void>(thisRun->deleteUnlessWritten(outputPath));
    else
      static_cast<void>(Fnc_DeleteFile(outputPath));
    deleteNumberedPages(name.base, name.extension, plan_.tables.size(), thisRun);
  }
}

void SheetConverter::readColumnWidths() {
  // A table column after an inserted number column shows the range column to
  // its left, so it takes that column's width; the number column itself takes
  // the sheet's standard width, as a newly inserted column would.
  widths_.assign(tableColumns_ + 1, 0);
  for (std::uint32_t c = 1; c <= tableColumns_; ++c) {
    double points;
    if (insertNumberColumn_ && numberColumn_ != 0 && c >= numberColumn_)
      points = c == numberColumn_ ? sheet_.defaultColumnWidthPoints() : range_->cells(1, c - 1).width();
    else
      points = range_->cells(1, c).width();
    const auto pixels = roundToInt32(points * kTwipsPerPoint / kTwipsPerPixel);
    requireRead(pixels.has_value(), "列の幅が範囲外です");
    widths_[c] = *pixels;
    totalWidth_ += *pixels;
  }
}

// ---- bounds ----------------------------------------------------------------------------

// Two values far apart ask for a table of every cell between them. The
// least a page can take (empty cells, positions under a merged area left
// out) is known before writing; beyond the limit nothing is written.
void SheetConverter::checkPageSize() {
  const std::uint64_t indent = indent_.size();
  const std::uint64_t leastCellBytes = 2 * indent + 11;  // <td></td> CR LF
  const std::uint64_t leastRowBytes = 3 * indent + 13;   // <tr> CR LF </tr> CR LF
  const std::uint64_t numberRows = (topNumberRowOn(s_) ? 1 : 0) + (bottomNumberRowOn(s_) ? 1 : 0);
  std::uint64_t rows = 0;
  for (std::size_t i = 0; i < plan_.tables.size(); ++i) {
    const TablePart& part = plan_.tables[i];
    rows += static_cast<std::uint64_t>(std::max(0, part.lastRow - part.firstRow + 1)) + numberRows;
    if (i > 0 && plan_.repeatHeadings) rows += static_cast<std::uint64_t>(plan_.repeatRowCount);
  }
  std::uint64_t cells = rows * tableColumns_;
  const CellRect& area = range_->rect();
  std::uint64_t covered = 0;
  for (const CellRect& merge : sheet_.data().merges) {
    const CellRect cut{std::max(merge.firstRow, area.firstRow), std::max(merge.firstColumn, area.firstColumn),
                       std::min(merge.lastRow, area.lastRow), std::min(merge.lastColumn, area.lastColumn)};
    if (cut.firstRow > cut.lastRow || cut.firstColumn > cut.lastColumn) continue;
    // The part inside the range starts a cell of its own at its top left.
    covered += std::uint64_t{cut.lastRow - cut.firstRow + 1} * (cut.lastColumn - cut.firstColumn + 1) - 1;
  }
  cells = cells > covered ? cells - covered : 0;
  const std::uint64_t least = cells * leastCellBytes + rows * leastRowBytes;
  const std::uint64_t limit = static_cast<std::uint64_t>(std::max(1, s_.L_Page_MaxSizeMB)) << 20;
  if (least > limit) {
    throw ConversionFailed("範囲 " + range_->address() + " のページは " + std::to_string(least >> 20) +
                           " MB 以上になり、上限の " + std::to_string(limit >> 20) +
                           " MB (L_Page_MaxSizeMB) を超えます");
  }
}

// The colour bands move on over skipped positions as if each were visited:
// a heading cell does not move them, and whether a cell is a heading changes
// only at column 1 and after the heading columns.
void SheetConverter::skipBands(std::int32_t row, std::uint32_t from, std::uint32_t to) {
  const std::int64_t headingColumns = s_.I_Table_MColCount;
  for (std::uint32_t c = from; c <= to;) {
    std::uint32_t end = to;
    if (c == 1)
      end = 1;
    else if (headingColumns >= c)
      end = static_cast<std::uint32_t>(std::min<std::int64_t>(to, headingColumns));
    bool heading = false;
    HeadingFormat format = HeadingFormat::MRow;
    Fnc_IsHeadingCell(s_, heading, format, row, static_cast<std::int32_t>(c));
    if (!heading) bands_.advanceBy(s_, end - c + 1);
    c = end + 1;
  }
}

void SheetConverter::writeTable(std::size_t tableIndex, const std::string& file) {
  const TablePart part = plan_.tables[tableIndex];
  firstTable_ = tableIndex == 0;
  widthWritten_.assign(tableColumns_ + 1, false);
  bands_.startTable();
  if (!firstTable_ && plan_.repeatHeadings && s_.B_Table_AutoNo && s_.B_Table_AutoNoPageClear)
    rowCounter_ = s_.L_Table_AutoStartNo;

  ReplacingFile page(file);
  require(page.stream() != nullptr, page.error());
  TextStream& out = *page.stream();
  if (utf8_) out.writeUtf8();
  // A large table's encoding and writing overlap with building its rows.
  const auto tableCells = std::uint64_t{static_cast<std::uint32_t>(std::max(0, part.lastRow - part.firstRow + 1))} *
                          tableColumns_;
  const RowBlock block = dataRows(part);
  const CoreLease lanes(env_.cores, bandThreadsFor(block));
  const unsigned bandThreads = lanes.count();
  if (bandThreads == 0 && tableCells >= kCellsWrittenInBackground) out.writeInBackground();
  const auto line = [&out](std::string_view text) { requireWritten(out.writeLine(text), out); };

  writePageTop(out);
  // The page's texts never depend on column widths here (no "####" for
  // narrow columns), so the auto-fit that makes display texts show in full
  // is not needed before the rows are read.
  if (topNumberRowOn(s_)) writeNumberRow(out);
  if (!firstTable_ && plan_.repeatHeadings) {
    const RowBlock heading = repeatedRows();
    for (std::int32_t row = heading.first; row <= heading.last; ++row) writeRow(out, row, true, heading);
  }
  // A large table's rows are built on other threads, the page written here.
  if (bandThreads > 0)
    writeRowsInBands(out, block, bandThreads);
  else
    for (std::int32_t row = block.first; row <= block.last; ++row) writeRow(out, row, false, block);
  if (bottomNumberRowOn(s_)) writeNumberRow(out);

  line(std::string(kCrLf) + "</" + w_.table + ">");
  if (s_.B_Table_TblAlign && !styled_) line("</" + w_.div + ">");
  writeTitleLine(out, false);
  writeDateLine(out, false);
  // These fixed texts lose no character, and a failed write is met again by
  // commit() below.
  if (s_.B_Page_UnderLine) static_cast<void>(Fnc_WriteLineSafe(out, "<" + w_.hr + ">" + std::string(kCrLf)));
  // The style-sheet page holds no script, so it has no close button.
  if (s_.B_Page_ButtonClose && !styled_) {
    static_cast<void>(Fnc_WriteLineSafe(out, "<" + w_.form + ">" + std::string(kCrLf) + indent_ + "<" + w_.input + " " +
                                                 w_.type + "=\"button\" " + w_.value + "=\"閉じる\" " + w_.onclick +
                                                 "=\"window.close()\" />" + std::string(kCrLf) + "</" + w_.form + ">" +
                                                 std::string(kCrLf)));
  }
  line("</" + w_.body + "></" + w_.html + ">");
  // The reason is read only after commit() has set it. Only putting the page
  // in place waits for the other threads of the run.
  const bool committed = page.finishWriting() &&
                         (env_.pagesOfThisRun ? env_.pagesOfThisRun->putInPlace(
                                                    file, env_.currentInput ? *env_.currentInput : std::string(),
                                                    [&page] { return page.commit(); })
                                              : page.commit());
  if (!committed) throw ConversionFailed(page.error());
  if (env_.pagesWritten) ++*env_.pagesWritten;
}

// Head, body, the lines above the table and the table tag.
void SheetConverter::writePageTop(TextStream& out) {
  const auto line = [&out](std::string_view text) { requireWritten(out.writeLine(text), out); };
  const std::string title = pageTitle();
  if (styled_)
    line(styledHead(title, utf8_, styleRules_));
  else
    writeHtml4Head(out, title);

  writeDateLine(out, true);
  writeTitleLine(out, true);
  if (styled_) {
    line(styledTableTag(s_, totalWidth_));
    line(columnGroup(widths_, indent_));
    return;
  }
  writeHtml4TableTag(out);
}

// ---- rows and cells ---------------------------------------------------------------------

bool SheetConverter::progress(std::int32_t row, std::uint32_t column) {
  if (lane_ || !ui_.progressDue()) return false;
  // Built in a reused buffer.
  char numbers[64];
  const int length = std::snprintf(numbers, sizeof numbers, "(%d/%d-%u/%u)...", row, rangeRows_, column, tableColumns_);
  progressText_.assign(progressPrefix_);
  progressText_.append(numbers, static_cast<std::size_t>(std::max(length, 0)));
  ui_.showProgress(progressText_);
  return true;
}

void SheetConverter::checkCancel() {
  cellsSinceCheck_ = 0;
  ui_.doEvents();
  if (ui_.messageResult() == 0) throw Cancelled{};
}

void SheetConverter::checkCancelNow(bool progressShown) {
  // A click arrives with the window's events, which a shown progress text
  // brings; otherwise a look now and then answers it soon enough.
  // A thread building a band leaves that to the thread that writes it.
  if (lane_) return;
  if (progressShown || ++cellsSinceCheck_ >= kCellsPerCancelCheck) checkCancel();
}

void SheetConverter::appendCellText(std::string& rowText, std::string_view text) const {
  // Line breaks were turned into tags already; any CR LF left starts a line of its own.
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string_view::npos; start = at + 2) {
    rowText.append(text, start, at - start);
    rowText += kCrLf;
    rowText += indent_;
    rowText += indent_;
    rowText += indent_;
    rowText += '<';
    rowText += w_.br;
    rowText += '>';
  }
  rowText.append(text, start, std::string_view::npos);
}

void SheetConverter::finishRow(TextStream& out, std::string& rowText, bool numberRow) {
  rowText += indent_;
  if (!numberRow) rowText += indent_;
  rowText += "</";
  rowText += w_.tr;
  rowText += '>';
  if (bandBytes_) {
    encoder_->encodeInto(*bandBytes_, rowText);
    encoder_->encodeInto(*bandBytes_, kCrLf);
    return;
  }
  requireWritten(out.writeLine(rowText), out);
}

// A top number row that overwrites the first row leaves that row out.
RowBlock SheetConverter::dataRows(const TablePart& part) const {
  return {part.firstRow == 1 && topNumberRowOverwrites(s_) ? 2 : part.firstRow, part.lastRow};
}

RowBlock SheetConverter::repeatedRows() const { return {topNumberRowOverwrites(s_) ? 2 : 1, plan_.repeatRowCount}; }

// A data row, or (`repeated`) one of the heading rows repeated at the top of
// a later table: those take no band colours, every background comes from
// the cell's heading format or fill, and the number cell shows the title
// without moving the counter.
void SheetConverter::writeRow(TextStream& out, std::int32_t row, bool repeated, RowBlock block) {
  rowText_.clear();
  rowText_ += indent_;
  if (styled_) {
    const auto sheetRow = static_cast<std::uint32_t>(range_->rect().firstRow + static_cast<std::uint32_t>(row) - 1);
    rowText_ += styledRowTag(pointsToPixels(sheet_.rowHeightPoints(sheetRow)), rowPixels_, sheet_.rowHidden(sheetRow));
  } else {
    rowText_ += '<';
    rowText_ += w_.tr;
    rowText_ += '>';
  }
  rowText_ += kCrLf;
  const std::size_t opened = rowText_.size();
  if (!repeated) bands_.startRow();
  joinedThrough_ = 0;
  walk_->row(row, block, [&](const WalkedCell& at) {
    const bool shown = progress(row, at.through);
    // Positions under a merged area, or joined to a cell on their left.
    if (at.kind == WalkedCell::Kind::Covered || at.through <= joinedThrough_) {
      if (!repeated) skipBands(row, at.column, at.through);
      checkCancelNow(shown);
      return;
    }
    if (!at.heading && !repeated) bands_.advance(s_);
    checkCancelNow(shown);
    // The style-sheet page leaves hidden columns out of its table.
    if (styled_ && shownColumns(at.column, at.colspan) == 0) return;
    if (at.kind == WalkedCell::Kind::Number)
      writeNumberCell(at, row, repeated);
    else
      writeSheetCell(at, repeated);
  });
  // A row that merged areas from above cover whole still needs a cell to be
  // valid HTML; one that is not shown takes no place.
  if (styled_ && rowText_.find("<t", opened) == std::string::npos) {
    rowText_ += indent_;
    rowText_ += indent_;
    rowText_ += "<td hidden></td>";
    rowText_ += kCrLf;
  }
  finishRow(out, rowText_, false);
}

void SheetConverter::writeNumberCell(const WalkedCell& at, std::int32_t row, bool repeated) {
  CellTagAttr attr;
  setWidth(attr, at.column);
  std::int32_t titleOnly = rowCounter_;
  const std::string text = repeated ? rowNumberText(s_, 1, titleOnly)
                                    : rowNumberText(s_, static_cast<std::uint32_t>(row), rowCounter_);
  if (styled_)
    writeStyledNumberCell(at, repeated, text);
  else
    writeHtml4NumberCell(at, repeated, attr, text);
}

void SheetConverter::writeSheetCell(const WalkedCell& at, bool repeated) {
  CellTagAttr attr;
  setWidth(attr, at.column, at.colspan);
  if (at.colspan != 1) attr.colspan = std::to_string(at.colspan);
  if (at.rowspan != 1) attr.rowspan = std::to_string(at.rowspan);
  std::string& text = cellText_;
  requireRead(walk_->text(at, text), "セルの文字列を読み取れません");
  addLinks(*at.cell, text);
  look_ = {};
  if (bandLooks_) {
    look_ = (*bandLooks_)[nextLook_++];
  } else if (looks_) {
    const CellRect& here = at.cell->rect();
    look_ = looks_->at(here.firstRow, here.firstColumn);
  }
  reach_ = styled_ ? reachOf(at, text) : TextReach{};
  if (at.ownFont || at.spanned() || !look_.empty() ||
      (styled_ && (formatHasColors(at.style) || hasPictureAt(at) || reach_.any() || showsRuns(at)))) {
    writeCellMarkup(rowText_, at, repeated, attr, text);
    return;
  }
  // A cell in its format's font, outside a merged area, has markup that its
  // format decides: built once, then reused.
  FrameKind kind = FrameKind::OwnFill;
  if (at.heading)
    kind = at.format == HeadingFormat::MRow ? FrameKind::RowHeading : FrameKind::ColumnHeading;
  else if (!repeated && s_.I_Table_DCellColor != kDataCellsUncoloured)
    kind = bands_.band ? FrameKind::FirstBand : FrameKind::SecondBand;
  const std::uint64_t key = styled_ ? CellFrames::key(at.style, kind, 0, placeOf(at))
                                    : CellFrames::key(at.style, kind, attr.width.empty() ? 0 : at.column);
  const CellFrame* frame = frames_.find(key);
  if (!frame) {
    std::string markup;
    writeCellMarkup(markup, at, repeated, attr, std::string(CellFrames::kMarker));
    frame = &frames_.add(key, markup);
  }
  rowText_ += frame->before;
  appendCellText(rowText_, text);
  rowText_ += frame->after;
}

void SheetConverter::addLinks(const Range& cell, std::string& text) {
  if (!hasLinks_) return;
  for (const CellHyperlink& link : cell.hyperlinks()) {
    AnchorTagAttr anchor;
    anchor.name = link.name;
    anchor.href = link.address + "#" + link.subAddress;
    // A link that would run code when clicked is left out: the cell shows its text.
    if (isScriptLink(anchor.href)) continue;
    text = Fnc_AnchorTag(w_, anchor, text, w_.a);
  }
}

// Everything of a worksheet cell but its text: alignment, background, font.
void SheetConverter::writeCellMarkup(std::string& rowText, const WalkedCell& at, bool repeated, CellTagAttr& attr,
                                     const std::string& text) {
  if (styled_)
    writeStyledSheetCell(rowText, at, repeated, attr, text);
  else
    writeHtml4CellMarkup(rowText, at, repeated, attr, text);
}

// Cells of a column-number row are headings exactly when the heading rows are
// repeated (th then, td otherwise), so the opening and closing tags always
// agree; as data cells they take the first band colour.
void SheetConverter::writeNumberRow(TextStream& out) {
  const bool heading = plan_.repeatHeadings;
  std::string rowText = indent_ + "<" + w_.tr + ">" + std::string(kCrLf);
  std::int32_t counter = s_.L_Table_AutoColStartNo;
  for (std::uint32_t c = 1; c <= tableColumns_; ++c) {
    ui_.showProgress("[" + sheetName_ + "] ワークシートを変換しています(列の追加:" + std::to_string(c) + "/" +
                     std::to_string(tableColumns_) + ")...");
    if (styled_)
      writeStyledNumberRowCell(rowText, c, counter, heading, shownColumns(c, 1) == 0);
    else
      writeHtml4NumberRowCell(rowText, c, counter, heading);
  }
  finishRow(out, rowText, true);
}

}  // namespace sheet_conversion

void deleteNumberedPages(const std::string& base, const std::string& extension, std::uint64_t keepUpTo, RunPages* keep) {
  const std::size_t slash = base.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : base.substr(0, slash + 1);
  const PageName stem{slash == std::string::npos ? base : base.substr(slash + 1), extension};
  std::vector<std::string> names;
  long count = 0;
  if (!Fnc_GetFolderFiles(folder, "", names, count)) return;
  for (const std::string& name : names) {
    const auto number = pageNumberText(name, stem);
    if (!number) continue;
    // The pages just written are named with plain numbers 1..keepUpTo.
    if (number->front() != '0' && number->size() < 20 && std::stoull(std::string(*number)) <= keepUpTo) continue;
    std::string path;
    Fnc_BuildPath(folder, name, path);
    if (!(keep ? keep->deleteUnlessWritten(path) : Fnc_DeleteFile(path).ok())) return;
  }
}

namespace {

// What a workbook's sheet reads ask while a sheet is converted.
class StopAskScope {
 public:
  StopAskScope(Workbook& book, StopAsk ask) : book_(book), before_(book.askToStop(std::move(ask))) {}
  ~StopAskScope() { book_.askToStop(std::move(before_)); }
  StopAskScope(const StopAskScope&) = delete;
  StopAskScope& operator=(const StopAskScope&) = delete;

 private:
  Workbook& book_;
  StopAsk before_;
};

void reportFailure(const ConvertEnvironment& environment, const std::string& text) {
  environment.ui.reportProblem(text);
  if (environment.problems) environment.problems->push_back(text);
}

}  // namespace

bool Fnc_ConvertSheet(const ConvertEnvironment& environment, Worksheet& sheet, const std::string& outputPath,
                      bool& abort, std::string_view indent) {
  // A cancel reaches the sheet's read too, which may take long on a large sheet.
  const StopAskScope asks(sheet.workbook(), [&ui = environment.ui] {
    ui.doEvents();
    return ui.messageResult() == 0;
  });
  try {
    sheet_conversion::SheetConverter(environment, sheet, indent).run(outputPath);
    return true;
  } catch (const sheet_conversion::Cancelled&) {
    abort = true;
    return false;
  } catch (const ReadStopped&) {
    abort = true;
    return false;
  } catch (const sheet_conversion::ConversionFailed& error) {
    // A page that cannot be written or would be too large: the sheet fails,
    // the run goes on.
    reportFailure(environment, "[" + sheet.name() + "] ページを書き込めませんでした: " + error.what());
    return false;
  } catch (const std::runtime_error& error) {
    // A range the sheet cannot answer, a sheet part that turns out damaged.
    // Programming errors (std::logic_error) are no such failure and escape.
    reportFailure(environment, "[" + sheet.name() + "] シートを読み込めませんでした: " + japaneseReason(error.what()));
    return false;
  } catch (const std::bad_alloc&) {
    reportFailure(environment, "[" + sheet.name() + "] シートが大きすぎて変換できません (メモリが足りません)");
    return false;
  }
}

}  // namespace velmora
