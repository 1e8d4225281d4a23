#pragma once
// One sheet of an open workbook. Its cells are read on first use and kept in
// memory; column deletes and auto-fit change only this copy.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/model/range.h"
#include "spreadsheet/model/rect_index.h"

namespace velmora {

class Workbook;
class TextMeasurer;

class Worksheet {
 public:
  Worksheet(Workbook& book, std::size_t index);
  ~Worksheet();
  Worksheet(const Worksheet&) = delete;
  Worksheet& operator=(const Worksheet&) = delete;

  // A second reader of `source`'s cells, for another thread: it shares the
  // cells, merged areas, links and string table and keeps lookup positions
  // of its own. `source` must be ready (readyForViews()) and stay unchanged
  // while its views are in use; a view is only read, never changed.
  struct ViewOf {
    Worksheet& source;
  };
  explicit Worksheet(ViewOf view);
  // Reads what views share (the cells, the string table, the lookups of
  // merged areas and links). False, and no view may be made, when a cell
  // still has its formula to compute (reading it would change the sheet) or
  // the string table cannot be read (the reading thread meets that itself).
  bool readyForViews();

  const std::string& name() const;
  // The workbook's name (`Parent.Name`).
  const std::string& parentName() const;
  const SheetInfo& info() const;
  Workbook& workbook() const { return *book_; }
  // The sheet's place in the workbook.
  std::size_t index() const { return index_; }

  Range usedRange();
  // `Range(address)`; throws SpreadsheetError for an address it cannot take.
  Range range(std::string_view address);
  Range cells();
  Range cell(std::uint32_t row, std::uint32_t column);

  // `Columns(n).Delete`: the columns to the right move left.
  void deleteColumn(std::uint32_t column);
  // `Columns.AutoFit`: every column with text is fitted to its widest text,
  // measured in the cells' fonts; without a measurer, or when no font can be
  // found, each character counts as a digit or an em (see column_width.h).
  void autoFitColumns(TextMeasurer* measurer = nullptr);
  // `PageSetup.PrintArea`: "$A$1:$D$10" (areas joined by ","), "" when none.
  std::string printArea() const;
  std::uint32_t shapesCount();
  // The listing test: no cell but A1 holds a value or format, A1 has no
  // value, and there are no shapes. Reads only as much of the sheet as needed.
  bool isEmptyForListing();

  // ---- cell access for ranges ----
  // The cell, its formula computed first when that is due.
  const CellRecord* findCell(std::uint32_t row, std::uint32_t column);
  // The cell as it is held, for the formula engine.
  CellRecord* rawCell(std::uint32_t row, std::uint32_t column);
  CellRecord& cellForWrite(std::uint32_t row, std::uint32_t column);
  // A cell holds a value (an empty text from a formula counts).
  bool hasValue(std::uint32_t row, std::uint32_t column);
  // The format of a cell, from the cell, its row or its column.
  std::uint32_t styleAt(std::uint32_t row, std::uint32_t column);
  CellValue valueOf(const CellRecord& cell);
  std::string_view textOf(const CellRecord& cell);
  const std::vector<TextRun>* runsOf(const CellRecord& cell);
  double columnWidthPoints(std::uint32_t column);
  // A row's height: its own, or the sheet's default, or the one the
  // default font gives.
  double rowHeightPoints(std::uint32_t row);
  double defaultRowHeightPoints();
  bool rowHidden(std::uint32_t row);
  // The width a column without a width of its own has.
  double defaultColumnWidthPoints();
  std::optional<CellRect> mergeAt(std::uint32_t row, std::uint32_t column);
  std::vector<const Hyperlink*> hyperlinksAt(std::uint32_t row, std::uint32_t column);
  // Cells of one row with column in [first, last], ascending.
  std::pair<const CellRecord*, const CellRecord*> rowCells(std::uint32_t row, std::uint32_t first, std::uint32_t last);
  // Rows with records, ascending.
  const GrowingArray<RowRecord>& rows();
  SheetData& data();

 private:
  const RowRecord* findRow(std::uint32_t row);
  void dropIndexes();
  CellRect usedBox();

  const RectIndex* mergeIndex();
  const RectIndex* linkIndex();

  Workbook* book_;
  std::size_t index_;
  Worksheet* viewOf_ = nullptr;  // the sheet a view reads
  std::unique_ptr<SheetData> data_;
  std::optional<bool> emptyForListing_;
  std::unique_ptr<RectIndex> mergeIndex_;
  std::unique_ptr<RectIndex> linkIndex_;
  std::vector<CellRect> linkRects_;
  std::optional<CellRect> usedBox_;
  std::size_t lastRow_ = 0;  // position of the last row looked up: cells are read in order
  struct CellLookup {
    bool valid = false;
    std::uint32_t row = 0, column = 0;
    const CellRecord* cell = nullptr;
    const CellRecord* next = nullptr;    // the row's first cell past `column`
    const CellRecord* rowEnd = nullptr;  // the end of the row's cells
  } lastCell_;
};

}  // namespace velmora
