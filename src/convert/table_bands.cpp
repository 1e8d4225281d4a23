// The data rows of a large table built in bands of rows on several threads.
// Each band is built by a copy of the converter that reads the sheet
// through a view of its own, from the state the rows before it leave
// (colour bands, the row counter, the widths already carried), which is
// worked out here ahead without building those rows.

#include <algorithm>
#include <memory>

#include "spreadsheet/data/core_share.h"
#include "convert/numbering.h"
#include "convert/row_bands.h"
#include "convert/sheet_conversion.h"
#include "spreadsheet/model/worksheet.h"

namespace velmora::sheet_conversion {

namespace {

// More threads than this make the page's writing, not its rows, the wait.
constexpr unsigned kMostBandThreads = 6;
// A table of fewer bands' cells is built before the threads would help.
constexpr std::uint64_t kLeastBands = 4;
constexpr std::uint64_t kLeastRowsPerBand = 4;
// A band of long texts hands its rows to the page in parts of about this
// size, so the bands in flight hold a few megabytes whatever the texts.
constexpr std::size_t kMostBandBytes = std::size_t{4} << 20;

// The bands of the rows of a block, each of whole rows.
struct BandRows {
  RowBlock block;
  std::int32_t rowsPerBand;

  std::size_t count() const {
    return static_cast<std::size_t>((std::int64_t{block.last} - block.first + rowsPerBand) / rowsPerBand);
  }
  RowBlock rows(std::size_t band) const {
    const std::int64_t first = block.first + static_cast<std::int64_t>(band) * rowsPerBand;
    return {static_cast<std::int32_t>(first),
            static_cast<std::int32_t>(std::min<std::int64_t>(block.last, first + rowsPerBand - 1))};
  }
};

// A thread's copy of the converter and the view it reads through.
struct Lane {
  Lane(const SheetConverter& main, Worksheet& sheet) : view(Worksheet::ViewOf{sheet}), converter(main, view) {}
  Worksheet view;
  SheetConverter converter;
};

}  // namespace

SheetConverter::SheetConverter(const SheetConverter& main, Worksheet& view)
    : env_(main.env_),
      s_(main.s_),
      w_(main.w_),
      ui_(main.ui_),
      sheet_(view),
      indent_(main.indent_),
      sheetName_(main.sheetName_),
      hasLinks_(main.hasLinks_),
      rangeRows_(main.rangeRows_),
      rangeColumns_(main.rangeColumns_),
      tableColumns_(main.tableColumns_),
      numberColumn_(main.numberColumn_),
      insertNumberColumn_(main.insertNumberColumn_),
      widths_(main.widths_),
      totalWidth_(main.totalWidth_),
      plan_(main.plan_),
      fonts_(main.fonts_),
      firstTable_(main.firstTable_),
      styled_(main.styled_),
      utf8_(main.utf8_),
      rowPixels_(main.rowPixels_),
      pictures_(main.pictures_),
      lane_(true) {
  // Fonts are measured (for texts that run over their neighbours) with
  // measurers of the thread's own.
  measurer_ = &ownMeasurer_.emplace();
  range_.emplace(view, main.range_->rect());
  walk_.emplace(s_, w_, sheet_, *range_, tableColumns_, numberColumn_, insertNumberColumn_);
}

unsigned SheetConverter::bandThreadsFor(RowBlock block) {
  if (env_.cores == nullptr || lane_ || block.last < block.first) return 0;
  // A band holds whole rows: a table too wide for a few rows a band stays here.
  if (std::uint64_t{tableColumns_} * kLeastRowsPerBand > env_.bandCells) return 0;
  const std::uint64_t cells = std::uint64_t{static_cast<std::uint32_t>(block.last - block.first + 1)} * tableColumns_;
  if (cells < kLeastBands * env_.bandCells) return 0;
  if (!viewsReady_) viewsReady_ = sheet_.readyForViews();
  return *viewsReady_ ? kMostBandThreads : 0;
}

// With widths on the first row only, the columns whose width row `row`
// carries: the number cell's, and those of cells that span one column.
void SheetConverter::markWidths(std::int32_t row, RowBlock block, std::vector<bool>& written, std::uint32_t& left) {
  walk_->row(row, block, [&](const WalkedCell& at) {
    const bool carries = at.kind == WalkedCell::Kind::Number || (at.kind == WalkedCell::Kind::Sheet && at.colspan == 1);
    if (!carries || written[at.column]) return;
    written[at.column] = true;
    --left;
  });
}

// Moves `state` over the rows of a band without building them; the
// conditional formats' looks of its cells, worked out on this thread in the
// order one thread would ask for them, go into `looks`.
void SheetConverter::passBand(BandStart& state, RowBlock rows, RowBlock block, std::uint32_t& widthsLeft,
                              std::vector<ConditionalLook>& looks) {
  looks.clear();
  for (std::int32_t row = rows.first; row <= rows.last; ++row) {
    state.bands.passRow(s_, rowHasDataCells(s_, row, tableColumns_));
    if (numberColumn_ != 0) state.rowCounter = counterAfterRow(s_, static_cast<std::uint32_t>(row), state.rowCounter);
    if (widthsLeft > 0) markWidths(row, block, state.widthWritten, widthsLeft);
    if (!looks_) continue;
    walk_->row(row, block, [&](const WalkedCell& at) {
      if (at.kind != WalkedCell::Kind::Sheet) return;
      const CellRect& here = at.cell->rect();
      looks.push_back(looks_->at(here.firstRow, here.firstColumn));
    });
  }
}

void SheetConverter::writeRowsInBands(TextStream& out, RowBlock block, unsigned threads) {
  const BandRows bands{block, static_cast<std::int32_t>(env_.bandCells / tableColumns_)};
  // What the rows before each band in flight leave for it, by band % size.
  const std::size_t inFlight = bandsInFlight(threads);
  std::vector<BandStart> starts(inFlight);
  std::vector<std::vector<ConditionalLook>> looks(inFlight);
  BandStart state{bands_, rowCounter_, widthWritten_};
  const int kind = s_.I_Table_TblWidthKind;
  std::uint32_t widthsLeft = 0;
  // The style-sheet page carries the widths in its column group, not on cells.
  if (!styled_ && s_.B_Table_StartColWidth && (kind == 0 || kind == 1 || kind == 3 || kind == 4))
    widthsLeft = static_cast<std::uint32_t>(std::count(state.widthWritten.begin() + 1, state.widthWritten.end(), false));

  std::vector<std::unique_ptr<Lane>> lanes;
  for (unsigned i = 0; i < threads; ++i) lanes.push_back(std::make_unique<Lane>(*this, sheet_));
  RowBandWork work;
  work.prepare = [&](std::size_t band) {
    starts[band % inFlight] = state;
    passBand(state, bands.rows(band), block, widthsLeft, looks[band % inFlight]);
  };
  work.build = [&](unsigned lane, std::size_t band, std::string& bytes, const RowBandWork::HandOver& handOver) {
    SheetConverter& converter = lanes[lane]->converter;
    const BandStart& start = starts[band % inFlight];
    converter.bands_ = start.bands;
    converter.rowCounter_ = start.rowCounter;
    converter.widthWritten_ = start.widthWritten;
    converter.bandLooks_ = looks_ ? &looks[band % inFlight] : nullptr;
    converter.nextLook_ = 0;
    converter.bandBytes_ = &bytes;
    converter.encoder_ = &out;
    const RowBlock rows = bands.rows(band);
    for (std::int32_t row = rows.first; row <= rows.last; ++row) {
      converter.writeRow(out, row, false, block);
      if (bytes.size() >= kMostBandBytes) handOver(bytes);
    }
  };
  work.write = [&](std::size_t, const std::string& bytes) { requireWritten(out.writeRaw(bytes), out); };
  work.waiting = [&](std::size_t band) {
    progress(bands.rows(band).first, 1);
    checkCancel();
  };
  buildRowBands({bands.count(), threads}, work);
  // What the table's later rows (the bottom number row) and tables start from.
  bands_ = state.bands;
  rowCounter_ = state.rowCounter;
  widthWritten_ = std::move(state.widthWritten);
}

// Each band lists its fonts in the order its cells meet them; the lists
// joined in band order list every font where one thread meets it first.
bool SheetConverter::listFontsInBands(RowBlock block) {
  const CoreLease cores(env_.cores, bandThreadsFor(block));
  const unsigned threads = cores.count();
  if (threads == 0) return false;
  const BandRows bands{block, static_cast<std::int32_t>(env_.bandCells / tableColumns_)};
  const std::size_t inFlight = bandsInFlight(threads);
  std::vector<FontList> found(inFlight);
  std::vector<std::unique_ptr<Lane>> lanes;
  for (unsigned i = 0; i < threads; ++i) lanes.push_back(std::make_unique<Lane>(*this, sheet_));
  RowBandWork work;
  work.build = [&](unsigned lane, std::size_t band, std::string&, const RowBandWork::HandOver&) {
    SheetConverter& converter = lanes[lane]->converter;
    converter.fonts_.clear();
    std::unordered_set<std::uint64_t> listed;
    const RowBlock rows = bands.rows(band);
    for (std::int32_t row = rows.first; row <= rows.last; ++row) converter.listRowFonts(row, block, listed);
    found[band % inFlight] = converter.fonts_;
  };
  work.write = [&](std::size_t band, const std::string&) {
    for (const FontTagAttr& font : found[band % inFlight].entries()) fonts_.add(font);
  };
  work.waiting = [&](std::size_t band) {
    if (ui_.progressDue()) showFontProgress(bands.rows(band).first, 1);
    checkCancel();
  };
  buildRowBands({bands.count(), threads}, work);
  return true;
}

}  // namespace velmora::sheet_conversion
