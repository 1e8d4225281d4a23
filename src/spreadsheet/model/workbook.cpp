#include "spreadsheet/model/workbook.h"

#include <filesystem>

#include "spreadsheet/model/color_resolve.h"
#include "spreadsheet/data/column_width.h"
#include "spreadsheet/model/formula_engine.h"
#include "spreadsheet/model/open_workbook.h"
#include "spreadsheet/model/worksheet.h"
#include "text/value_text.h"

namespace velmora {

Workbook::Workbook(std::string path, std::unique_ptr<WorkbookReader> reader)
    : path_(std::move(path)), name_(std::filesystem::path(path_).filename().string()), reader_(std::move(reader)) {
  const WorkbookInfo& workbookInfo = reader_->info();
  for (std::size_t i = 0; i < workbookInfo.sheets.size(); ++i) sheets_.push_back(std::make_unique<Worksheet>(*this, i));
  const Styles& styles = workbookInfo.styles;
  formats_.resize(styles.cellFormats.size());
  resolved_.resize(styles.cellFormats.size());
  styleHasBorder_.resize(styles.cellFormats.size());
  for (std::size_t i = 0; i < styles.cellFormats.size(); ++i) {
    const std::uint32_t border = styles.cellFormats[i].borderId;
    if (border < styles.borders.size()) {
      const BorderStyle& b = styles.borders[border];
      styleHasBorder_[i] = b.left != BorderLine::None || b.right != BorderLine::None || b.top != BorderLine::None ||
                           b.bottom != BorderLine::None;
    }
  }
  if (!styles.fonts.empty()) defaultDigitWidth_ = maxDigitWidth(styles.fonts[0].name, styles.fonts[0].size);
}

Workbook::~Workbook() = default;

std::vector<Worksheet*> Workbook::worksheets() {
  std::vector<Worksheet*> list;
  for (const auto& sheet : sheets_)
    if (sheet->info().kind == SheetKind::Worksheet) list.push_back(sheet.get());
  return list;
}

std::vector<std::string> Workbook::chartNames() const {
  std::vector<std::string> names;
  for (const SheetInfo& sheet : info().sheets)
    if (sheet.kind == SheetKind::Chart) names.push_back(sheet.name);
  return names;
}

Worksheet& Workbook::sheet(std::string_view sheetName) {
  for (const auto& sheet : sheets_) {
    if (sheet->info().kind != SheetKind::Worksheet) continue;
    // Sheet names match without regard to case, as in the spreadsheet.
    if (equalsIgnoreCaseAscii(sheet->name(), sheetName)) return *sheet;
  }
  throw SpreadsheetError("no worksheet named " + std::string(sheetName));
}

Worksheet& Workbook::sheetAt(std::size_t index) {
  if (!reader_ || index >= sheets_.size()) throw SpreadsheetError("no sheet at this position");
  return *sheets_[index];
}

FormulaEngine& Workbook::formulaEngine() {
  if (!reader_) throw SpreadsheetError("the workbook is closed");
  if (!formulas_) formulas_ = std::make_unique<FormulaEngine>(*this, clock_);
  return *formulas_;
}

FormulaReport Workbook::formulaReport() const { return formulas_ ? formulas_->report() : FormulaReport{}; }

void Workbook::shareCores(CoreShare* share) {
  if (reader_) reader_->shareCores(share);
}

StopAsk Workbook::askToStop(StopAsk ask) { return reader_ ? reader_->askToStop(std::move(ask)) : StopAsk(); }

void Workbook::close() {
  formulas_.reset();
  sheets_.clear();
  formats_.clear();
  reader_.reset();
}

const WorkbookInfo& Workbook::info() const {
  if (!reader_) throw SpreadsheetError("the workbook is closed");
  return reader_->info();
}

const SharedStrings& Workbook::sharedStrings() { return reader().sharedStrings(); }

WorkbookReader& Workbook::reader() {
  if (!reader_) throw SpreadsheetError("the workbook is closed");
  return *reader_;
}

const CellFormat& Workbook::cellFormat(std::uint32_t style) const {
  static const CellFormat kDefault;
  const auto& formats = info().styles.cellFormats;
  return style < formats.size() ? formats[style] : kDefault;
}

const FontStyle& Workbook::font(std::uint32_t style) const {
  static const FontStyle kDefault;
  const Styles& styles = info().styles;
  const std::uint32_t id = cellFormat(style).fontId;
  if (id < styles.fonts.size()) return styles.fonts[id];
  return styles.fonts.empty() ? kDefault : styles.fonts[0];
}

bool Workbook::styleHasBorder(std::uint32_t style) const {
  return style < styleHasBorder_.size() && styleHasBorder_[style];
}

const NumberFormat& Workbook::numberFormat(std::uint32_t style) {
  if (style >= formats_.size()) {
    static const NumberFormat kGeneral = NumberFormat::compile("General");
    return kGeneral;
  }
  return formats_.get(style, [&] {
    const std::uint32_t id = cellFormat(style).numberFormatId;
    std::string code(builtinNumberFormat(id));
    for (const NumberFormatCode& own : info().styles.numberFormats)
      if (own.id == id) code = own.code;
    if (code.empty()) code = "General";
    return std::make_unique<NumberFormat>(NumberFormat::compile(code));
  });
}

const Workbook::ResolvedStyle& Workbook::resolvedStyle(std::uint32_t style) {
  static const ResolvedStyle kNone;
  if (style >= resolved_.size()) {
    if (resolved_.empty()) return kNone;
    style = 0;
  }
  return resolved_.get(style, [&] {
    const Styles& styles = info().styles;
    auto entry = std::make_unique<ResolvedStyle>();
    entry->font = mergeFonts({&font(style)}, styles);
    const std::uint32_t fillId = cellFormat(style).fillId;
    if (fillId < styles.fills.size()) {
      const FillStyle& fill = styles.fills[fillId];
      if (!fill.pattern.empty() && fill.pattern != "none") {
        // A solid fill shows its foreground colour; a pattern lies on its background colour.
        const bool solid = fill.pattern == "solid";
        entry->fillColor = resolveColor(solid ? fill.foreground : fill.background, styles).value_or(solid ? 0 : 0xFFFFFF);
        entry->fillColorIndex = nearestColorIndex(*entry->fillColor, styles);
      }
    }
    return entry;
  });
}

std::unique_ptr<Workbook> Application::openWorkbook(const std::string& path) {
  return std::make_unique<Workbook>(path, openWorkbookFile(path));
}

}  // namespace velmora
