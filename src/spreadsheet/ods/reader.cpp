#include "spreadsheet/ods/reader.h"

#include <stdexcept>

#include "spreadsheet/data/sheet_images.h"
#include "spreadsheet/ods/body.h"
#include "spreadsheet/ods/style_sheet.h"
#include "spreadsheet/xlsx/package.h"
#include "spreadsheet/xlsx/xml_stream.h"

namespace velmora {
namespace {

constexpr std::string_view kSpreadsheetType = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::uint64_t kMaxMimetypeBytes = 256;

// One handler for both parts: style definitions wherever they are, the
// tables of the body in content.xml.
class OdsPartHandler : public XmlHandler {
 public:
  OdsPartHandler(OdsStyleSheet& styles, OdsBody* body) : styles_(styles), body_(body) {}

  void startElement(std::string_view name, const char** attributes) override {
    if (inBody_ && body_ != nullptr) {
      body_->start(name, attributes, text());
      follow(body_->wantsText());
      return;
    }
    if (name == "office:body") {
      inBody_ = true;
      return;
    }
    if (name == "office:automatic-styles")
      automatic_ = true;
    else if (name == "office:master-styles")
      inMaster_ = true;
    if (inMaster_) return;
    styles_.start(name, attributes, automatic_);
    follow(styles_.wantsText());
  }

  void endElement(std::string_view name) override {
    if (inBody_ && body_ != nullptr) {
      if (name == "office:body") {
        inBody_ = false;
        return;
      }
      body_->end(name, text());
      follow(body_->wantsText());
      return;
    }
    if (name == "office:automatic-styles")
      automatic_ = false;
    else if (name == "office:master-styles")
      inMaster_ = false;
    if (inMaster_) return;
    styles_.end(name, text());
    text().clear();
    follow(styles_.wantsText());
  }

 private:
  void follow(bool wanted) {
    if (wanted && !collecting_) {
      collect();
      collecting_ = true;
    } else if (!wanted && collecting_) {
      stopCollecting();
      collecting_ = false;
    }
  }

  OdsStyleSheet& styles_;
  OdsBody* body_;
  bool inBody_ = false;
  bool automatic_ = false;
  bool inMaster_ = false;
  bool collecting_ = false;
};

// Finds encryption in the manifest before content.xml is parsed as XML.
class ManifestHandler : public XmlHandler {
 public:
  bool encrypted = false;
  void startElement(std::string_view name, const char**) override {
    if (name == "manifest:encryption-data") encrypted = true;
  }
  void endElement(std::string_view) override {}
};

std::string readSmallPart(XlsxPackage& package, std::string_view name, std::uint64_t limit) {
  auto stream = package.open(name);
  std::string out;
  char buffer[16384];
  while (out.size() <= limit) {
    const std::size_t got = stream->pull(buffer, sizeof buffer);
    if (got == 0) break;
    out.append(buffer, got);
  }
  return out;
}

// The kind of image the bytes hold, by their signature: only those a
// browser shows whatever the part is named.
std::string_view imageKind(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return "png";
  if (bytes.starts_with("\xff\xd8\xff")) return "jpeg";
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return "gif";
  return {};
}

// Reads the image of each frame that has one in the package, once a sheet
// however many frames show it; links to files outside it are not followed.
void readPictures(XlsxPackage& package, std::vector<OdsPictureFrame>& frames,
                  std::vector<std::unique_ptr<SheetData>>& sheets) {
  std::vector<SheetImages> images(sheets.size());
  for (OdsPictureFrame& frame : frames) {
    std::string_view path = frame.image;
    if (path.starts_with("./")) path.remove_prefix(2);
    if (path.empty() || !package.has(path) || frame.sheet >= sheets.size()) continue;
    SheetImages& sheetImages = images[frame.sheet];
    const std::string key(path);
    std::shared_ptr<const std::string> bytes;
    if (!sheetImages.seen(key, bytes)) {
      std::string read;
      if (package.declaredSize(path) <= kMaxPictureBytes) read = readSmallPart(package, path, kMaxPictureBytes);
      if (imageKind(read).empty()) read.clear();
      bytes = sheetImages.offer(key, std::move(read));
    }
    if (bytes == nullptr) continue;
    frame.picture.extension = imageKind(*bytes);
    frame.picture.bytes = std::move(bytes);
    sheets[frame.sheet]->pictures.push_back(std::move(frame.picture));
  }
}

class OdsReader : public WorkbookReader {
 public:
  explicit OdsReader(std::unique_ptr<XlsxPackage> package) {
    if (package->has("mimetype")) {
      const std::string type = readSmallPart(*package, "mimetype", kMaxMimetypeBytes);
      if (type.rfind(kSpreadsheetType, 0) != 0)
        throw WorkbookReadError("the OpenDocument file is not a spreadsheet (" + type.substr(0, 80) + ")");
    }
    if (package->has("META-INF/manifest.xml")) {
      ManifestHandler manifest;
      XmlStream::parse(*package, "META-INF/manifest.xml", manifest);
      if (manifest.encrypted) throw WorkbookReadError("the workbook is encrypted (protected by a password)");
    }
    if (!package->has("content.xml")) throw WorkbookReadError("the OpenDocument file has no content part");

    OdsStyleSheet styles;
    if (package->has("styles.xml")) {
      OdsPartHandler handler(styles, nullptr);
      XmlStream::parse(*package, "styles.xml", handler);
    }
    OdsBody body(styles);
    OdsPartHandler handler(styles, &body);
    XmlStream::parse(*package, "content.xml", handler);

    info_.sheets = std::move(body.sheets());
    info_.names = std::move(body.names());
    info_.styles = std::move(styles.styles());
    sheets_ = std::move(body.sheetData());
    readPictures(*package, body.pictureFrames(), sheets_);
    strings_ = std::move(body.strings());
  }

  const WorkbookInfo& info() const override { return info_; }
  const SharedStrings& sharedStrings() override { return strings_; }

  std::unique_ptr<SheetData> readSheet(std::size_t sheetIndex) override {
    return std::make_unique<SheetData>(sheetAt(sheetIndex));
  }

  SheetProbe probeSheet(std::size_t sheetIndex) override {
    const SheetData& sheet = sheetAt(sheetIndex);
    // Empty: nothing but an A1 without a value, and no shapes.
    bool empty = sheet.shapeCount == 0;
    bool formula = false;
    for (const RowRecord& row : sheet.rows)
      for (std::uint32_t i = row.firstCell; i < row.firstCell + row.cellCount && empty; ++i) {
        const CellRecord& cell = sheet.cells[i];
        if (row.row != 1 || cell.column != 1 || (cell.type != CellType::Blank && !(cell.flags & CellRecord::kCompute)))
          empty = false;
        else
          formula = (cell.flags & CellRecord::kCompute) != 0;
      }
    // A1's formula, computed, decides.
    return empty && formula ? SheetProbe{false, true} : SheetProbe{empty};
  }

 private:
  const SheetData& sheetAt(std::size_t index) const {
    if (index >= sheets_.size()) throw std::out_of_range("no sheet at this index");
    return *sheets_[index];
  }

  WorkbookInfo info_;
  SharedStrings strings_;
  std::vector<std::unique_ptr<SheetData>> sheets_;
};

}  // namespace

bool isOpenDocumentPackage(XlsxPackage& package) {
  if (package.has("[Content_Types].xml")) return false;
  return package.has("mimetype") || package.has("content.xml");
}

std::unique_ptr<WorkbookReader> openOdsFile(const std::string& path) {
  return std::make_unique<OdsReader>(XlsxPackage::openFile(path));
}

std::unique_ptr<WorkbookReader> openOdsBuffer(std::string bytes) {
  return std::make_unique<OdsReader>(XlsxPackage::openBuffer(std::move(bytes)));
}

}  // namespace velmora
