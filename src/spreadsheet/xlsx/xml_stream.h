#pragma once
// Streams one package part through expat. Document type declarations are
// refused outright, so no entity is ever declared or expanded.

#include <exception>
#include <string>
#include <string_view>

#include "spreadsheet/xlsx/package.h"

namespace velmora {

// Receives the elements of a part. Names come without their namespace
// prefix ("x:row" -> "row"): producers differ in the prefixes they use.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void startElement(std::string_view name, const char** attributes) = 0;
  virtual void endElement(std::string_view name) = 0;

 protected:
  // Character data is gathered into text() only while collecting.
  void collect() { collecting_ = true; text_.clear(); }
  void stopCollecting() { collecting_ = false; }
  std::string& text() { return text_; }
  // Ends the parse early; XmlStream::parse then returns false.
  void stop();

 private:
  friend class XmlStream;
  friend struct XmlTrampolines;
  void* parser_ = nullptr;
  bool collecting_ = false;
  bool stopped_ = false;
  std::string text_;
};

class XmlStream {
 public:
  // True when the part was parsed to its end, false when the handler
  // stopped. Throws WorkbookReadError for malformed XML, a document type
  // declaration, a missing or damaged part; exceptions from the handler pass.
  static bool parse(XlsxPackage& package, std::string_view partName, XmlHandler& handler);
};

// The value of the attribute with this local name, or nullptr.
inline const char* findAttribute(const char** attributes, std::string_view localName) {
  for (const char** a = attributes; *a != nullptr; a += 2) {
    std::string_view name(*a);
    const auto colon = name.rfind(':');
    if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
    if (name == localName) return a[1];
  }
  return nullptr;
}

// "1"/"true" and "0"/"false" as XML booleans; anything else gives the fallback.
inline bool xmlBoolean(const char* value, bool fallback) {
  if (value == nullptr) return fallback;
  const std::string_view text(value);
  if (text == "1" || text == "true") return true;
  if (text == "0" || text == "false") return false;
  return fallback;
}

}  // namespace velmora
