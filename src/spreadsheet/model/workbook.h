#pragma once
// The spreadsheet object model the converter talks to: an application that
// opens workbooks read-only, workbooks with their worksheets, and ranges.
// Everything acts on the in-memory copy; nothing is ever written back to a
// workbook file.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/model/lazy_slots.h"
#include "spreadsheet/model/range.h"
#include "spreadsheet/numfmt/number_format.h"

namespace velmora {

class Worksheet;
class FormulaEngine;
struct FormulaReport;

// A call the object model cannot answer: a bad address, a closed workbook,
// a sheet that does not exist.
class SpreadsheetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Workbook {
 public:
  Workbook(std::string path, std::unique_ptr<WorkbookReader> reader);
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // The file name, as the workbook's `Name`.
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }

  // The worksheets and the chart sheets, each in workbook order.
  std::vector<Worksheet*> worksheets();
  std::vector<std::string> chartNames() const;
  // `Sheets(name)`: the worksheet of that name (letter case ignored).
  Worksheet& sheet(std::string_view name);

  // Closes without saving; any later call fails.
  void close();
  bool isOpen() const { return reader_ != nullptr; }

  // Any sheet by its position in the file (worksheets, chart sheets...).
  Worksheet& sheetAt(std::size_t index);
  // Computes the formulas the file leaves to the application.
  FormulaEngine& formulaEngine();
  // What the formula engine did so far.
  FormulaReport formulaReport() const;
  // The clock TODAY and NOW read (a serial number); the local time by default.
  void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
  // The cores the run's sheets share (see WorkbookReader::shareCores).
  void shareCores(CoreShare* share);
  // What a sheet's read asks whether to stop (see WorkbookReader::askToStop);
  // returns the one asked before.
  StopAsk askToStop(StopAsk ask);

  // For the worksheets and ranges of this workbook.
  const WorkbookInfo& info() const;
  const SharedStrings& sharedStrings();
  WorkbookReader& reader();
  // numberFormat and resolvedStyle may be asked from several threads at once.
  const NumberFormat& numberFormat(std::uint32_t style);
  const CellFormat& cellFormat(std::uint32_t style) const;
  const FontStyle& font(std::uint32_t style) const;
  bool styleHasBorder(std::uint32_t style) const;
  // What a format shows, resolved once per format: its font as the object
  // model reports it, and its fill (colour number and colour index; no
  // colour when unfilled).
  struct ResolvedStyle {
    CellFont font;
    std::optional<std::int32_t> fillColor;
    int fillColorIndex = 0;
  };
  const ResolvedStyle& resolvedStyle(std::uint32_t style);
  int defaultDigitWidth() const { return defaultDigitWidth_; }

 private:
  std::string path_;
  std::string name_;
  std::unique_ptr<WorkbookReader> reader_;
  std::vector<std::unique_ptr<Worksheet>> sheets_;  // one per sheet of the file, any kind
  // By style index, made on first use; the rows of one table may be built on
  // several threads at once, so each is made safely from any of them.
  LazySlots<NumberFormat> formats_;
  std::vector<bool> styleHasBorder_;
  LazySlots<ResolvedStyle> resolved_;
  int defaultDigitWidth_ = 7;
  std::function<double()> clock_;
  std::unique_ptr<FormulaEngine> formulas_;
};

// The spreadsheet application: opens workbooks.
class Application {
 public:
  // Opens a workbook read-only; throws WorkbookReadError when it cannot be read.
  std::unique_ptr<Workbook> openWorkbook(const std::string& path);
};

}  // namespace velmora
