#include "spreadsheet/xlsx/reader.h"

#include <algorithm>
#include <future>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "spreadsheet/data/core_share.h"
#include "spreadsheet/data/regular_file.h"
#include "spreadsheet/xlsx/package.h"
#include "spreadsheet/xlsx/shared_strings.h"
#include "spreadsheet/xlsx/sheet.h"
#include "spreadsheet/xlsx/styles.h"
#include "spreadsheet/xlsx/workbook.h"

namespace velmora {
namespace {

// Smaller tables are read in step: a thread costs more than it saves.
constexpr std::uint64_t kStringsAheadFrom = std::uint64_t{1} << 20;

class XlsxReader : public WorkbookReader {
 public:
  explicit XlsxReader(std::unique_ptr<XlsxPackage> package) : package_(std::move(package)) {
    XlsxWorkbookParts parts = readWorkbookParts(*package_);
    info_ = std::move(parts.info);
    info_.styles = readXlsxStyles(*package_, parts.stylesPart, parts.themePart);
    makeStyleIndicesSafe(info_.styles);
    sharedStringsPart_ = std::move(parts.sharedStringsPart);
  }

  const WorkbookInfo& info() const override { return info_; }

  const SharedStrings& sharedStrings() override {
    if (!stringsRead_) {
      if (stringsAhead_.valid()) {
        // What reading in step would have thrown comes out here, as it would.
        strings_ = stringsAhead_.get();
        package_->absorb(*twin_);
        twin_.reset();
      } else {
        strings_ = readXlsxSharedStrings(*package_, sharedStringsPart_);
      }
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
    readStringsAhead();
    XlsxSheetSource source = sourceOf(sheet);
    source.stop = stopAsk();
    // A large sheet's rows are parsed on the cores no other sheet holds, on
    // up to four threads; alone on the machine, on up to four anyway.
    constexpr unsigned kMostRowThreads = 4;
    const bool large = package_->declaredSize(sheet.part) >= source.rowsApartFrom;
    const CoreLease more(large ? cores_ : nullptr, kMostRowThreads - 1);
    source.rowThreads = !large              ? 1
                        : cores_ != nullptr ? 1 + more.count()
                                            : std::clamp(std::thread::hardware_concurrency(), 1u, kMostRowThreads);
    return readXlsxSheet(source);
  }

  void shareCores(CoreShare* share) override { cores_ = share; }

  SheetProbe probeSheet(std::size_t sheetIndex) override {
    const SheetInfo& sheet = sheetAt(sheetIndex);
    if (sheet.kind == SheetKind::Chart) return SheetProbe{false};
    return probeXlsxSheet(sourceOf(sheet));
  }

 private:
  // A large string table is read on a thread of its own through a second
  // handle on the package while the first sheet is parsed; the sheet asks
  // for it only once its cells are read.
  void readStringsAhead() {
    if (stringsRead_ || stringsAhead_.valid() || sharedStringsPart_.empty()) return;
    if (package_->declaredSize(sharedStringsPart_) < kStringsAheadFrom) return;
    twin_ = package_->openTwin();
    if (!twin_) return;
    try {
      stringsAhead_ = std::async(std::launch::async, [twin = twin_.get(), part = sharedStringsPart_] {
        return readXlsxSharedStrings(*twin, part);
      });
    } catch (const std::system_error&) {
      twin_.reset();  // no thread to be had: read in step
    }
  }

  const SheetInfo& sheetAt(std::size_t index) const {
    if (index >= info_.sheets.size()) throw std::out_of_range("no sheet at this index");
    return info_.sheets[index];
  }

  XlsxSheetSource sourceOf(const SheetInfo& sheet) {
    XlsxSheetSource source;
    source.package = package_.get();
    source.part = sheet.part;
    source.date1904 = info_.date1904;
    source.fullCalcOnLoad = info_.fullCalcOnLoad;
    source.styleCount = info_.styles.cellFormats.size();
    source.sharedStrings = [this]() -> const SharedStrings& { return sharedStrings(); };
    source.leadingSharedStrings = [this](std::size_t count) {
      if (stringsRead_) {
        SharedStrings leading;
        for (std::size_t i = 0; i < count && i < strings_.size(); ++i) leading.add(strings_.at(i), {});
        return leading;
      }
      return readXlsxSharedStrings(*package_, sharedStringsPart_, count);
    };
    return source;
  }

  std::unique_ptr<XlsxPackage> package_;
  WorkbookInfo info_;
  std::string sharedStringsPart_;
  SharedStrings strings_;
  bool stringsRead_ = false;
  // The thread reads through the twin: the future, destroyed first, waits for it.
  std::unique_ptr<XlsxPackage> twin_;
  std::future<SharedStrings> stringsAhead_;
  CoreShare* cores_ = nullptr;
};

}  // namespace

std::unique_ptr<WorkbookReader> openXlsxFile(const std::string& path) {
  requireRegularFile(path);
  return std::make_unique<XlsxReader>(XlsxPackage::openFile(path));
}

std::unique_ptr<WorkbookReader> openXlsxBuffer(std::string bytes) {
  return std::make_unique<XlsxReader>(XlsxPackage::openBuffer(std::move(bytes)));
}

std::unique_ptr<WorkbookReader> openXlsxPackage(std::unique_ptr<XlsxPackage> package) {
  return std::make_unique<XlsxReader>(std::move(package));
}

}  // namespace velmora
