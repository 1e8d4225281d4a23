#pragma once
// The tables of an OpenDocument spreadsheet's body, element by element:
// sheets, columns, rows and cells with their values, texts, rich runs,
// merges and links. Repeated rows and cells are expanded only as far as they
// hold something.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/ods/conditional_formats.h"
#include "spreadsheet/ods/style_sheet.h"

namespace velmora {

// A picture frame of a sheet: where it sits and the package part of its
// image, read once the body is done.
struct OdsPictureFrame {
  std::size_t sheet = 0;  // index into sheetData()
  SheetPicture picture;   // without its bytes yet
  std::string image;      // the image's path in the package
};

class OdsBody {
 public:
  explicit OdsBody(OdsStyleSheet& styles) : styles_(styles), conditions_(styles) {}

  // `text` is what the stream collected since the last call that asked for
  // collection (see wantsText()); the caller clears it after each call.
  void start(std::string_view name, const char** attributes, std::string& text);
  void end(std::string_view name, std::string& text);
  // Character data matters only inside a paragraph of a cell.
  bool wantsText() const { return inParagraph_ && ignoreDepth_ == 0; }

  std::vector<SheetInfo>& sheets() { return sheets_; }
  std::vector<std::unique_ptr<SheetData>>& sheetData() { return data_; }
  std::vector<DefinedName>& names() { return names_; }
  SharedStrings& strings() { return strings_; }
  std::vector<OdsPictureFrame>& pictureFrames() { return frames_; }

 private:
  struct PendingCell {
    std::uint32_t column = 0;
    std::uint32_t repeat = 1;
    std::uint32_t style = 0;
    std::uint32_t conditions = 0;  // OdsStyleSheet::conditionSet of the cell's style
    CellType type = CellType::Blank;
    bool formula = false;
    double number = 0;
    bool boolean = false;
    CellError error = CellError::NA;
    std::uint32_t text = 0;  // shared string index
    // A formula stored without its value, to be computed (index into
    // SheetData::formulaTexts).
    bool compute = false;
    std::uint32_t formulaText = 0;
    std::uint32_t rowSpan = 1;
    std::uint32_t columnSpan = 1;
    std::string link;
    std::string linkText;
  };

  void startFrame(const char** attributes);
  void startTable(const char** attributes);
  void startColumn(const char** attributes);
  void startRow(const char** attributes);
  void startCell(const char** attributes, bool covered);
  void endCell();
  void endRow();
  // The cells of the row whose styles carry conditions, a run at a time.
  void addConditionCells(std::uint32_t firstRow, std::uint32_t rows);
  void addCell(std::uint32_t row, const PendingCell& pending);
  void addPrintRanges(std::string_view ranges);
  void addName(std::string_view element, const char** attributes);
  struct ColumnStyleRun;
  const ColumnStyleRun* columnRunOf(std::uint32_t column) const;
  // A fill or a border: the format shows on a cell without a value.
  bool showsWhenEmpty(std::uint32_t style);
  // Calls `add(column)` for the columns of [first, last] whose default
  // format is not `style`, a run of columns at a time.
  template <typename Add>
  void forColumnsNotStyled(std::uint32_t first, std::uint32_t last, std::uint32_t style, Add add) const;

  OdsStyleSheet& styles_;
  std::vector<SheetInfo> sheets_;
  std::vector<std::unique_ptr<SheetData>> data_;
  std::vector<DefinedName> names_;
  SharedStrings strings_;
  OdsConditionalFormats conditions_;
  std::uint64_t cellCount_ = 0;

  SheetData* sheet_ = nullptr;
  struct ColumnStyleRun {
    std::uint32_t first = 1;
    std::uint32_t last = 1;
    std::uint32_t style = 0;
    std::uint32_t conditions = 0;
  };
  std::vector<ColumnStyleRun> columnStyles_;  // default cell format of the listed columns, ascending
  std::uint32_t nextColumn_ = 1;              // of table:table-column elements
  std::uint32_t row_ = 1;                     // the row being read
  std::uint32_t rowRepeat_ = 1;
  bool rowHidden_ = false;
  std::optional<double> rowHeight_;  // points, from the row's style
  static constexpr std::uint32_t kMaxHeightRun = 4096;
  std::uint32_t rowStyle_ = 0;
  std::uint32_t rowConditions_ = 0;
  bool rowStyled_ = false;
  std::uint32_t column_ = 1;  // the next cell's column
  std::vector<PendingCell> rowCells_;

  bool inCell_ = false;
  PendingCell cell_;
  std::string valueType_;
  std::string formula_;
  std::string stringValue_;
  bool hasStringValue_ = false;
  bool errorValue_ = false;
  std::string cellText_;
  std::vector<TextRun> runs_;
  bool richText_ = false;
  FontStyle cellFont_;
  int paragraphs_ = 0;
  bool inParagraph_ = false;
  int ignoreDepth_ = 0;  // inside an annotation or a drawing object
  std::vector<OdsPictureFrame> frames_;
  std::optional<OdsPictureFrame> frame_;  // the picture frame being read
  std::size_t linkStart_ = 0;
  bool inLink_ = false;
  std::vector<std::optional<FontStyle>> spanFonts_;
};

}  // namespace velmora
