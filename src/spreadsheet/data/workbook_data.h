#pragma once
// What a workbook reader hands to the object model: workbook-level data read
// at open time, and each sheet's cells read on first use. Readers for each
// file format fill these plain records; nothing here knows about files.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "spreadsheet/data/growing_array.h"

namespace velmora {

// Sheet limits of the spreadsheet; references beyond them are malformed.
inline constexpr std::uint32_t kMaxRows = 1048576;
inline constexpr std::uint32_t kMaxColumns = 16384;

// A rectangle of cells, 1-based and inclusive.
struct CellRect {
  std::uint32_t firstRow = 1;
  std::uint32_t firstColumn = 1;
  std::uint32_t lastRow = 1;
  std::uint32_t lastColumn = 1;

  bool contains(std::uint32_t row, std::uint32_t column) const {
    return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
  }
  bool operator==(const CellRect&) const = default;
};

// ---- Styles ---------------------------------------------------------------

// A colour as a style stores it; the object model resolves it against the
// palette and the theme.
struct StyleColor {
  enum class Kind : std::uint8_t { None, Auto, Rgb, Indexed, Theme };
  Kind kind = Kind::None;
  std::uint32_t rgb = 0;    // Rgb: 0xRRGGBB (the alpha byte dropped)
  std::uint32_t index = 0;  // Indexed: palette index; Theme: theme colour index
  double tint = 0;          // -1..1, lightens or darkens Rgb/Indexed/Theme colours

  bool operator==(const StyleColor&) const = default;
};

enum class Underline : std::uint8_t { None, Single, Double, SingleAccounting, DoubleAccounting };

// Which of the theme's fonts a font follows: the headings' (major) or the
// body's (minor); None keeps the font's own name.
enum class FontScheme : std::uint8_t { None, Major, Minor };

struct FontStyle {
  std::string name;
  double size = 11;
  bool bold = false;
  bool italic = false;
  bool strike = false;
  Underline underline = Underline::None;
  StyleColor color;  // None/Auto: automatic (black text)
  FontScheme scheme = FontScheme::None;

  bool operator==(const FontStyle&) const = default;
};

struct FillStyle {
  // "none", "solid", "gray125", ... as the file names it; "" is none.
  std::string pattern;
  StyleColor foreground;
  StyleColor background;
};

// Border line styles, numbered as the file format lists them.
enum class BorderLine : std::uint8_t {
  None,
  Thin,
  Medium,
  Dashed,
  Dotted,
  Thick,
  Double,
  Hair,
  MediumDashed,
  DashDot,
  MediumDashDot,
  DashDotDot,
  MediumDashDotDot,
  SlantDashDot
};

struct BorderStyle {
  BorderLine left = BorderLine::None;
  BorderLine right = BorderLine::None;
  BorderLine top = BorderLine::None;
  BorderLine bottom = BorderLine::None;
  // None/Auto: the automatic colour (black).
  StyleColor leftColor, rightColor, topColor, bottomColor;
};

enum class HorizontalAlign : std::uint8_t {
  General,
  Left,
  Center,
  Right,
  Fill,
  Justify,
  CenterContinuous,
  Distributed
};
enum class VerticalAlign : std::uint8_t { Bottom, Top, Center, Justify, Distributed };

// One cell format (an "xf" record).
struct CellFormat {
  std::uint32_t numberFormatId = 0;
  std::uint32_t fontId = 0;
  std::uint32_t fillId = 0;
  std::uint32_t borderId = 0;
  HorizontalAlign horizontal = HorizontalAlign::General;
  VerticalAlign vertical = VerticalAlign::Bottom;
  bool wrapText = false;
  bool shrinkToFit = false;
  std::uint8_t indent = 0;  // in steps of the indent width the application uses
};

// What a conditional format changes of a cell's look (a "dxf" record);
// an empty field changes nothing.
struct DifferentialFormat {
  std::optional<StyleColor> fill;
  std::optional<StyleColor> fontColor;
  std::optional<bool> bold;
  std::optional<bool> italic;
};

struct NumberFormatCode {
  std::uint32_t id = 0;
  std::string code;
};

// The typefaces of one of the theme's fonts; empty where the theme names none.
struct ThemeFont {
  std::string latin;
  std::string eastAsian;  // the theme's East Asian face, often left empty
  std::string japanese;   // the face it gives Japanese script
};

struct Styles {
  std::vector<FontStyle> fonts;  // fonts[0] is the workbook's default font
  std::vector<FillStyle> fills;
  std::vector<BorderStyle> borders;
  std::vector<CellFormat> cellFormats;                  // indexed by a cell's style index
  std::vector<DifferentialFormat> differentialFormats;  // the looks conditional formats give
  std::vector<NumberFormatCode> numberFormats;          // the workbook's own codes (ids 164 and up, or overrides)
  // Indexed colours 0..63 as 0xRRGGBB: the standard palette, or the
  // workbook's own when it has one.
  std::vector<std::uint32_t> palette;
  // Theme colours 0..11 as 0xRRGGBB in the order styles index them:
  // lt1, dk1, lt2, dk2, accent1..6, hlink, folHlink. Empty without a theme.
  std::vector<std::uint32_t> themeColors;
  ThemeFont majorFont, minorFont;
};

// ---- Text ----------------------------------------------------------------

// A run of a rich text; a run without its own font takes the cell's font.
struct TextRun {
  std::uint32_t start = 0;  // byte offset into the text
  std::optional<FontStyle> font;
};

// The workbook's shared strings. Texts are kept in one buffer to keep the
// cost per string small; rich runs only for the strings that have them.
class SharedStrings {
 public:
  std::size_t size() const { return offsets_.empty() ? 0 : offsets_.size() - 1; }
  std::string_view at(std::size_t index) const {
    return std::string_view(text_.data() + offsets_[index], offsets_[index + 1] - offsets_[index]);
  }
  // Runs of a rich string (empty for plain strings).
  const std::vector<TextRun>* runs(std::size_t index) const;

  void add(std::string_view text, std::vector<TextRun> runs = {});

 private:
  // Both grow without being copied: a table of many unique texts does not
  // hold them twice while it is read.
  GrowingArray<char> text_;
  GrowingArray<std::uint64_t> offsets_{0};
  std::vector<std::pair<std::uint32_t, std::vector<TextRun>>> rich_;  // sorted by index
};

// ---- Sheets --------------------------------------------------------------

enum class SheetKind : std::uint8_t { Worksheet, Chart, Macro, Dialog };
enum class SheetState : std::uint8_t { Visible, Hidden, VeryHidden };

struct SheetInfo {
  std::string name;
  SheetKind kind = SheetKind::Worksheet;
  SheetState state = SheetState::Visible;
  std::string part;  // where the reader finds the sheet (a zip part name, a stream offset...)
};

// Error values, numbered as the spreadsheet's CVErr codes.
enum class CellError : std::uint16_t {
  Null = 2000,
  Div0 = 2007,
  Value = 2015,
  Ref = 2023,
  Name = 2029,
  Num = 2036,
  NA = 2042,
  GettingData = 2043
};

enum class CellType : std::uint8_t {
  Blank,  // no value; the cell exists for its format
  Number,
  Text,  // shared string (index into SharedStrings) or sheet-local text
  Boolean,
  Error,
};

// One cell with a value or a format. 24 bytes, so a sheet of millions of
// cells stays small.
struct CellRecord {
  static constexpr std::uint8_t kLocalText = 1;    // text lives in SheetData::localText
  static constexpr std::uint8_t kFormula = 2;      // the value is a formula's cached result
  static constexpr std::uint8_t kPlainFont = 4;    // rich runs dropped (value written back)
  static constexpr std::uint8_t kCompute = 8;      // a formula to compute when first read (SheetData::formulas)
  static constexpr std::uint8_t kComputed = 16;    // the value was computed here, not read from the file
  static constexpr std::uint8_t kInProgress = 32;  // being computed (a cell met again is a circular reference)

  std::uint32_t column = 0;
  std::uint32_t style = 0;  // index into Styles::cellFormats
  CellType type = CellType::Blank;
  std::uint8_t flags = 0;
  union {
    double number;
    std::uint32_t text;  // shared string index, or local text index with kLocalText
    bool boolean;
    CellError error;
  };
  CellRecord() : number(0) {}
};

struct RowRecord {
  std::uint32_t row = 0;
  std::uint32_t firstCell = 0;  // index into SheetData::cells; cells of a row are contiguous
  std::uint32_t cellCount = 0;
  std::uint32_t style = 0;  // row format, when hasStyle
  bool hasStyle = false;
  bool hidden = false;
};

struct ColumnRange {
  std::uint32_t first = 1;
  std::uint32_t last = 1;
  double width = 0;       // in characters of the default font's digit width, as stored
  bool hasWidth = false;  // false: the sheet's default width applies
  bool hidden = false;
  std::uint32_t style = 0;
  bool hasStyle = false;
};

// A picture anchored in the sheet: its top-left corner in a cell, its size,
// and the image file's bytes as the workbook holds them, shared by every
// picture of the sheet that shows the same image.
struct SheetPicture {
  std::uint32_t row = 1;  // the anchor cell, 1-based
  std::uint32_t column = 1;
  std::uint32_t offsetX = 0;  // pixels from the cell's top-left corner
  std::uint32_t offsetY = 0;
  std::uint32_t width = 0;  // pixels
  std::uint32_t height = 0;
  std::string extension;                     // "png", "jpeg", ... as the part is named
  std::shared_ptr<const std::string> bytes;  // never null in a sheet's pictures
};

// One point of a colour scale: where it lies among the range's numbers, and
// its colour.
struct ColorScaleStop {
  enum class Kind : std::uint8_t { Min, Max, Number, Percent, Percentile, Formula };
  Kind kind = Kind::Min;
  double value = 0;  // Number, Percent, Percentile
  StyleColor color;
};

// One rule of a conditional format.
struct ConditionalRule {
  enum class Type : std::uint8_t { CellIs, Expression, ColorScale, Other };
  Type type = Type::Other;
  std::string comparison;             // cellIs: "greaterThan", "between", ... as the file names it
  std::vector<std::string> formulas;  // in the application's syntax, relative to the base cell
  // The cell the formulas' relative references are relative to; 0: the
  // first range's top left.
  std::uint32_t baseRow = 0;
  std::uint32_t baseColumn = 0;
  std::optional<std::uint32_t> format;  // index into Styles::differentialFormats
  // The look kept with the rule itself (.xls stores it there), used instead of `format`.
  std::optional<DifferentialFormat> look;
  std::int32_t priority = 0;  // lower first
  bool stopIfTrue = false;
  std::vector<ColorScaleStop> stops;  // two or three
};

struct ConditionalFormat {
  std::vector<CellRect> ranges;
  std::vector<ConditionalRule> rules;
};

struct Hyperlink {
  CellRect ref;
  std::string address;     // external target ("" for a link within the workbook)
  std::string subAddress;  // location within the target or the workbook ("" when none)
  std::string display;     // the text the link shows, when the file stores one
};

// A formula the engine computes: the workbook holds no value for it, asks
// for a full calculation on load, or the formula is volatile. Cells of a
// shared formula point at its text at the anchor cell; cells of an array
// formula at the text of its top-left cell.
struct FormulaCell {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  std::uint32_t text = 0;  // index into SheetData::formulaTexts
  std::uint32_t anchorRow = 0;
  std::uint32_t anchorColumn = 0;
  bool array = false;
  CellRect arrayArea;  // for array formulas
};

struct SheetData {
  GrowingArray<RowRecord> rows;  // ascending rows; cells of each row ascending by column
  GrowingArray<CellRecord> cells;
  std::vector<std::string> localText;  // inline strings and formula texts
  std::vector<ColumnRange> columns;    // ascending, not overlapping
  double defaultColumnWidth = 0;       // characters; 0 when the sheet gives none
  std::uint32_t baseColumnWidth = 8;   // characters, when no default width is given
  std::vector<CellRect> merges;
  // Rows the file gives a height of their own (points), ascending by row.
  std::vector<std::pair<std::uint32_t, double>> rowHeights;
  double defaultRowHeight = 0;  // points; 0 when the sheet gives none
  std::vector<Hyperlink> hyperlinks;
  std::uint32_t shapeCount = 0;        // drawings, pictures, charts and comments
  std::vector<SheetPicture> pictures;  // those with an image the page can show
  std::vector<ConditionalFormat> conditionalFormats;
  std::vector<FormulaCell> formulas;  // ascending by row, then column
  std::vector<std::string> formulaTexts;
  // formulaTexts are as OpenDocument stores them ("of:=SUM([.A1:.A3])"),
  // not in the spreadsheet application's own syntax.
  bool openFormulaTexts = false;
  // Beside formulaTexts when some have no text the engine reads: why not
  // ("" for those that have one). Binary workbooks store formulas as tokens
  // that not every formula translates from.
  std::vector<std::string> formulaProblems;
};

// Sorts column ranges; later ranges give way where they overlap earlier ones.
void normalizeColumnRanges(std::vector<ColumnRange>& columns);

// ---- Workbook ------------------------------------------------------------

struct DefinedName {
  std::string name;                         // e.g. "_xlnm.Print_Area"
  std::optional<std::uint32_t> sheetIndex;  // local to this sheet (position in `sheets`)
  std::string formula;                      // e.g. "'Sheet 1'!$A$1:$D$10"
};

struct WorkbookInfo {
  std::vector<SheetInfo> sheets;  // in workbook order
  Styles styles;
  std::vector<DefinedName> names;
  bool date1904 = false;
  // The workbook asks for every formula to be computed when it is opened.
  bool fullCalcOnLoad = false;
};

// What a sheet's first cells say about its emptiness, read without parsing
// the whole sheet: a sheet is empty when it has no cell but A1 with a value
// or format, A1 has no value, and it has no shapes.
struct SheetProbe {
  bool empty = false;
  // A1 holds a formula to be computed and nothing else decides: its computed
  // value does, so the sheet is read and computed (`empty` is false then).
  bool formulaDecides = false;
};

// Raised by readers for anything they cannot read: damaged containers,
// malformed parts, encryption, sizes beyond the caps.
class WorkbookReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Asked now and then while a sheet is read, on the thread that reads it:
// true when the read is to be given up.
using StopAsk = std::function<bool()>;

// Thrown by a reader whose StopAsk said stop: the read was given up and the
// workbook is not at fault. No WorkbookReadError, so nothing takes it for
// damage (or reads the sheet again another way).
class ReadStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "the read was stopped"; }
};

// Throws ReadStopped when `ask` is given and says stop.
inline void stopIfAsked(const StopAsk& ask) {
  if (ask && ask()) throw ReadStopped();
}

// One open workbook file. Opening reads only the workbook-level parts; sheets
// and shared strings are read when first asked for.
class CoreShare;

class WorkbookReader {
 public:
  virtual ~WorkbookReader() = default;
  virtual const WorkbookInfo& info() const = 0;
  virtual const SharedStrings& sharedStrings() = 0;
  virtual std::unique_ptr<SheetData> readSheet(std::size_t sheetIndex) = 0;
  virtual SheetProbe probeSheet(std::size_t sheetIndex) = 0;
  // The cores a run's sheets share, from which a reader may borrow threads
  // for a large sheet; without one it reads as if alone on the machine.
  virtual void shareCores(CoreShare*) {}
  // Asked between parts of each sheet read from now on (none: never stops);
  // returns the one asked before.
  StopAsk askToStop(StopAsk ask) { return std::exchange(stopAsk_, std::move(ask)); }
  const StopAsk& stopAsk() const { return stopAsk_; }

 private:
  StopAsk stopAsk_;
};

}  // namespace velmora
