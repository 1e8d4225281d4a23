#include "spreadsheet/xls/reader.h"

#include <fstream>
#include <stdexcept>

#include "spreadsheet/crypto/encrypted_package.h"
#include "spreadsheet/data/regular_file.h"
#include "spreadsheet/xls/compound_file.h"
#include "spreadsheet/xls/decryption.h"
#include "spreadsheet/xls/sheet.h"
#include "spreadsheet/xls/workbook.h"

namespace velmora {
namespace {

// Larger files are not workbooks the format can hold.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{2} << 30;

class XlsReader : public WorkbookReader {
 public:
  explicit XlsReader(std::string stream) : stream_(std::move(stream)) {
    const bool decrypted = decryptXlsStream(stream_);
    XlsGlobals globals = readXlsGlobals(stream_, decrypted);
    info_ = std::move(globals.info);
    sheetOffsets_ = std::move(globals.sheetOffsets);
    stringsOffset_ = globals.sharedStringsOffset;
    biff5_ = globals.biff5;
    codePage_ = globals.codePage;
    drawingGroupOffset_ = globals.drawingGroupOffset;
  }

  const WorkbookInfo& info() const override { return info_; }

  const SharedStrings& sharedStrings() override {
    if (!stringsRead_) {
      if (stringsOffset_) strings_ = readXlsSharedStrings(stream_, *stringsOffset_, info_.styles);
      stringsRead_ = true;
    }
    return strings_;
  }

  const std::vector<xls::StoredPicture>& pictureStore() {
    if (!pictureStoreRead_) {
      if (drawingGroupOffset_) {
        drawingGroup_ = readXlsDrawingGroup(stream_, *drawingGroupOffset_);
        pictureStore_ = xls::readPictureStore(drawingGroup_);
      }
      pictureStoreRead_ = true;
    }
    return pictureStore_;
  }

  std::unique_ptr<SheetData> readSheet(std::size_t sheetIndex) override {
    if (sheetAt(sheetIndex).kind == SheetKind::Chart) {
      auto data = std::make_unique<SheetData>();
      data->shapeCount = 1;  // the chart itself
      return data;
    }
    XlsSheetSource source = sourceOf(sheetIndex);
    source.stop = stopAsk();
    return readXlsSheet(source);
  }

  SheetProbe probeSheet(std::size_t sheetIndex) override {
    if (sheetAt(sheetIndex).kind == SheetKind::Chart) return SheetProbe{false};
    return probeXlsSheet(sourceOf(sheetIndex));
  }

 private:
  const SheetInfo& sheetAt(std::size_t index) const {
    if (index >= info_.sheets.size()) throw std::out_of_range("no sheet at this index");
    return info_.sheets[index];
  }

  XlsSheetSource sourceOf(std::size_t index) {
    XlsSheetSource source;
    source.stream = stream_;
    source.offset = sheetOffsets_[index];
    source.styleCount = info_.styles.cellFormats.size();
    source.sharedStrings = [this]() -> const SharedStrings& { return sharedStrings(); };
    source.biff5 = biff5_;
    source.codePage = codePage_;
    if (!biff5_) source.pictureStore = [this]() -> const std::vector<xls::StoredPicture>& { return pictureStore(); };
    source.defaultFont = &info_.styles.fonts.front();
    return source;
  }

  std::string stream_;
  WorkbookInfo info_;
  std::vector<std::size_t> sheetOffsets_;
  std::optional<std::size_t> stringsOffset_;
  SharedStrings strings_;
  bool stringsRead_ = false;
  bool biff5_ = false;
  std::uint16_t codePage_ = 1252;
  std::optional<std::size_t> drawingGroupOffset_;
  std::string drawingGroup_;  // the picture store's bytes point into it
  std::vector<xls::StoredPicture> pictureStore_;
  bool pictureStoreRead_ = false;
};

}  // namespace

std::unique_ptr<WorkbookReader> openXlsWorkbookStream(std::string stream) {
  return std::make_unique<XlsReader>(std::move(stream));
}

std::unique_ptr<WorkbookReader> openXlsCompoundFile(const CompoundFile& file) {
  // Writers name the stream after the version they think they write, in
  // any letter case; the records' own version decides how it is read.
  auto workbook = file.readRootStream("Workbook");
  if (!workbook) workbook = file.readRootStream("Book");
  if (!workbook) {
    if (file.readRootStream("EncryptedPackage"))
      throw WorkbookReadError("the workbook is an encrypted package, which the .xls reader cannot read");
    throw WorkbookReadError("the file holds no workbook");
  }
  return openXlsWorkbookStream(std::move(*workbook));
}

std::unique_ptr<WorkbookReader> openXlsBuffer(std::string bytes) {
  return openXlsCompoundFile(CompoundFile(std::move(bytes)));
}

std::optional<std::string> decryptedPackageOf(const CompoundFile& file) {
  const auto package = file.readRootStream("EncryptedPackage");
  if (!package) return std::nullopt;
  const auto info = file.readRootStream("EncryptionInfo");
  if (!info) throw WorkbookReadError("the workbook is encrypted, but the file does not say how");
  return decryptPackage(*info, *package);
}

std::string readCompoundFileBytes(const std::string& path) {
  requireRegularFile(path);
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw WorkbookReadError("the workbook file cannot be opened");
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<std::uint64_t>(size) > kMaxFileBytes)
    throw WorkbookReadError("the workbook file is too large");
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) throw WorkbookReadError("the workbook file cannot be read");
  return bytes;
}

}  // namespace velmora
