#include "spreadsheet/xlsb/reader.h"

#include <stdexcept>

#include "spreadsheet/data/regular_file.h"
#include "spreadsheet/xlsb/shared_strings.h"
#include "spreadsheet/xlsb/sheet.h"
#include "spreadsheet/xlsb/styles.h"
#include "spreadsheet/xlsb/workbook.h"
#include "spreadsheet/xlsx/styles.h"

namespace velmora {
namespace {

class XlsbReader : public WorkbookReader {
 public:
  explicit XlsbReader(std::unique_ptr<XlsxPackage> package) : package_(std::move(package)) {
    xlsb::WorkbookParts parts = xlsb::readWorkbookParts(*package_);
    info_ = std::move(parts.info);
    info_.styles = xlsb::readStyles(*package_, parts.stylesPart, parts.themePart);
    makeStyleIndicesSafe(info_.styles);
    sharedStringsPart_ = std::move(parts.sharedStringsPart);
    sheetNames_ = std::move(parts.sheetNames);
    references_ = std::move(parts.references);
    names_ = std::move(parts.nameList);
  }

  const WorkbookInfo& info() const override { return info_; }

  const SharedStrings& sharedStrings() override {
    if (!stringsRead_) {
      strings_ = xlsb::readSharedStrings(*package_, sharedStringsPart_, info_.styles.fonts);
      stringsRead_ = true;
    }
    return strings_;
  }

  std::unique_ptr<SheetData> readSheet(std::size_t sheetIndex) override {
    const SheetInfo& sheet = sheetAt(sheetIndex);
    if (sheet.kind == SheetKind::Chart) {
      auto data = std::make_unique<SheetData>();
      data->shapeCount = 1;  // the chart itself
      return data;
    }
    xlsb::SheetSource source = sourceOf(sheet);
    source.stop = stopAsk();
    return xlsb::readSheet(source);
  }

  SheetProbe probeSheet(std::size_t sheetIndex) override {
    const SheetInfo& sheet = sheetAt(sheetIndex);
    if (sheet.kind == SheetKind::Chart) return SheetProbe{false};
    return xlsb::probeSheet(sourceOf(sheet));
  }

 private:
  const SheetInfo& sheetAt(std::size_t index) const {
    if (index >= info_.sheets.size()) throw std::out_of_range("no sheet at this index");
    return info_.sheets[index];
  }

  xlsb::SheetSource sourceOf(const SheetInfo& sheet) {
    xlsb::SheetSource source;
    source.package = package_.get();
    source.part = sheet.part;
    source.fullCalcOnLoad = info_.fullCalcOnLoad;
    source.styleCount = info_.styles.cellFormats.size();
    source.formulas.sheetNames = &sheetNames_;
    source.formulas.references = &references_;
    source.formulas.names = &names_;
    source.sharedStrings = [this]() -> const SharedStrings& { return sharedStrings(); };
    source.leadingSharedStrings = [this](std::size_t count) {
      if (stringsRead_) {
        SharedStrings leading;
        for (std::size_t i = 0; i < count && i < strings_.size(); ++i) leading.add(strings_.at(i), {});
        return leading;
      }
      return xlsb::readSharedStrings(*package_, sharedStringsPart_, info_.styles.fonts, count);
    };
    return source;
  }

  std::unique_ptr<XlsxPackage> package_;
  WorkbookInfo info_;
  std::string sharedStringsPart_;
  std::vector<std::string> sheetNames_;
  std::vector<xlsb::SheetReference> references_;
  std::vector<std::string> names_;
  SharedStrings strings_;
  bool stringsRead_ = false;
};

}  // namespace

std::unique_ptr<WorkbookReader> openXlsbPackage(std::unique_ptr<XlsxPackage> package) {
  return std::make_unique<XlsbReader>(std::move(package));
}

std::unique_ptr<WorkbookReader> openXlsbBuffer(std::string bytes) {
  return openXlsbPackage(XlsxPackage::openBuffer(std::move(bytes)));
}

bool isXlsbPackage(XlsxPackage& package) { return xlsb::isBinaryWorkbookPackage(package); }

}  // namespace velmora
