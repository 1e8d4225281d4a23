#include "spreadsheet/xlsx/shared_strings.h"

#include <cstring>

#include "spreadsheet/data/cell_text_limit.h"
#include "spreadsheet/xlsx/styles.h"
#include "spreadsheet/xlsx/xml_stream.h"
#include "text/code_page.h"

namespace velmora {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of an escape at the start of `text`, or -1.
long escapeAt(std::string_view text) {
  if (text.size() < 7 || text[0] != '_' || text[1] != 'x' || text[6] != '_') return -1;
  long unit = 0;
  for (std::size_t i = 2; i < 6; ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

class SharedStringsHandler : public XmlHandler {
 public:
  SharedStringsHandler(SharedStrings& out, std::size_t limit) : out_(out), limit_(limit) {}

  void startElement(std::string_view name, const char** attributes) override {
    if (name == "si") {
      inItem_ = true;
      inRunFont_ = false;
      current_.clear();
      runs_.clear();
    } else if (!inItem_) {
      return;
    } else if (name == "rPh") {
      ++phoneticDepth_;
    } else if (phoneticDepth_ > 0) {
      return;
    } else if (name == "t") {
      collect();
    } else if (name == "r") {
      inRunFont_ = false;
      // Runs past the longest cell text would be cut away with their text.
      runSkipped_ = current_.size() >= kMaxCollectedText;
      if (!runSkipped_) runs_.push_back(TextRun{static_cast<std::uint32_t>(current_.size()), std::nullopt});
    } else if (name == "rPr") {
      if (!runs_.empty() && !runSkipped_) {
        runs_.back().font.emplace();
        inRunFont_ = true;
      }
    } else if (inRunFont_ && !runs_.empty() && runs_.back().font) {
      // Elements nest any way a damaged file likes: only a run's own font is changed.
      applyFontProperty(name, attributes, *runs_.back().font);
    }
  }

  void endElement(std::string_view name) override {
    if (!inItem_) return;
    if (name == "rPh") {
      if (phoneticDepth_ > 0) --phoneticDepth_;
    } else if (phoneticDepth_ > 0) {
      return;
    } else if (name == "t") {
      if (current_.size() < kMaxCollectedText) appendUnescapedText(text(), current_);
      stopCollecting();
    } else if (name == "rPr") {
      inRunFont_ = false;
    } else if (name == "si") {
      // Text written before the first run belongs to a run of the cell's font.
      if (!runs_.empty() && runs_.front().start != 0) runs_.insert(runs_.begin(), TextRun{0, std::nullopt});
      out_.add(current_, std::move(runs_));
      runs_.clear();
      runSkipped_ = false;
      inItem_ = false;
      if (out_.size() >= limit_) stop();
    }
  }

 private:
  SharedStrings& out_;
  std::size_t limit_;
  std::string current_;
  std::vector<TextRun> runs_;
  bool inItem_ = false;
  bool inRunFont_ = false;
  bool runSkipped_ = false;
  int phoneticDepth_ = 0;
};

}  // namespace

void appendUnescapedText(std::string_view text, std::string& out) {
  const char* underscore = static_cast<const char*>(std::memchr(text.data(), '_', text.size()));
  if (underscore == nullptr) {
    out.append(text);
    return;
  }
  std::size_t i = 0;
  while (i < text.size()) {
    const long unit = text[i] == '_' ? escapeAt(text.substr(i)) : -1;
    if (unit < 0) {
      out += text[i++];
      continue;
    }
    i += 7;
    auto code = static_cast<std::uint32_t>(unit);
    if (code >= 0xD800 && code <= 0xDBFF) {
      const long low = escapeAt(text.substr(i));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
        i += 7;
      } else {
        code = 0xFFFD;
      }
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    appendUtf8(out, code);
  }
}

SharedStrings readXlsxSharedStrings(XlsxPackage& package, const std::string& part, std::size_t limit) {
  SharedStrings strings;
  if (part.empty() || limit == 0) return strings;
  SharedStringsHandler handler(strings, limit);
  // A look at the first few strings stops early: nothing to inflate ahead.
  const bool whole = limit == static_cast<std::size_t>(-1);
  XmlStream::parse(package, part, handler, whole ? XmlStream::Inflate::Ahead : XmlStream::Inflate::InStep);
  return strings;
}

}  // namespace velmora
