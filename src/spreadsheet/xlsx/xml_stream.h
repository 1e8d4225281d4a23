#pragma once
// Streams one package part through expat. Document type declarations are
// refused outright, so no entity is ever declared or expanded.

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "spreadsheet/xlsx/package.h"

namespace velmora {

// Element names reach handlers by namespace, not by the prefix a producer
// chose: elements of the home namespaces (SpreadsheetML, package
// relationships and content types) and elements without a namespace come
// as their bare local name ("x:row" -> "row"); elements of other known
// namespaces as the usual prefix and the local name ("xdr:col", "a:srgbClr",
// "table:table-cell"), whatever prefix the file declared; elements of
// unknown namespaces as "?:" and the local name, so they match nothing.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void startElement(std::string_view name, const char** attributes) = 0;
  virtual void endElement(std::string_view name) = 0;

 protected:
  // Character data is gathered into text() only while collecting.
  void collect() {
    collecting_ = true;
    text_.clear();
  }
  void stopCollecting() { collecting_ = false; }
  std::string& text() { return text_; }
  // Ends the parse early; XmlStream::parse then returns false.
  void stop();
  // From startElement: the content of this element may be handed to the
  // parse's XmlContentTaker instead of coming here. Taken only for a child
  // of the root in a UTF-8 document, while nothing is being collected;
  // otherwise the content comes here as ever.
  void offerContent() { offered_ = true; }

 private:
  friend class XmlStream;
  friend struct XmlTrampolines;
  void* parser_ = nullptr;
  bool collecting_ = false;
  bool stopped_ = false;
  bool offered_ = false;
  std::string text_;
};

// The start tags, as the document writes them, around an element's content
// handed over: enough to parse that content apart in the same namespaces.
struct XmlHandover {
  std::string rootTag;     // "<worksheet xmlns=...>"
  std::string elementTag;  // "<sheetData>"
};

// Takes the content of an element a handler offered.
class XmlContentTaker {
 public:
  virtual ~XmlContentTaker() = default;
  // `first`, then what `next` gives until it gives nothing (the part's end),
  // are the document from just after the element's start tag. Returns the
  // bytes read past the content: the element's end tag on, which the parse
  // goes on with. Throws WorkbookReadError for content it cannot read.
  virtual std::string take(const XmlHandover& handover, std::string_view first,
                           const std::function<std::string_view()>& next) = 0;
};

class XmlStream {
 public:
  // Ahead: a large part is inflated on a thread of its own while it is
  // parsed. Only for handlers that read nothing else of the package while
  // the part is parsed.
  enum class Inflate { InStep, Ahead };

  // True when the part was parsed to its end, false when the handler
  // stopped. Throws WorkbookReadError for malformed XML, a document type
  // declaration, a missing or damaged part; exceptions from the handler pass.
  static bool parse(XlsxPackage& package, std::string_view partName, XmlHandler& handler,
                    Inflate inflate = Inflate::InStep);
  // The same, inflating ahead, with the content of an element the handler
  // offers given to `taker`.
  static bool parse(XlsxPackage& package, std::string_view partName, XmlHandler& handler, XmlContentTaker& taker);

  // How content handed over was parsed apart.
  enum class Content { Parsed, Unusual };
  // Parses an element's content handed over, inside its start tags, for
  // `handler` as if it stood in the whole document (the start tags
  // themselves are not reported). Unusual: it holds comments, processing
  // instructions or CDATA sections, which a split might have cut, and was
  // not parsed to its end. Throws as parse() does.
  static Content parseContent(std::string_view subject, const XmlHandover& handover, std::string_view content,
                              XmlHandler& handler);

  // Fills up to `capacity` bytes of a document; 0 at its end.
  using Pull = std::function<std::size_t(char* buffer, std::size_t capacity)>;
  // The same for a document that is a file of its own rather than a part
  // of a package; `subject` names it in messages ("the workbook"). Encodings expat lacks
  // (Shift_JIS, windows-1252, ...) are decoded through ICU.
  static bool parse(std::string_view subject, const Pull& pull, XmlHandler& handler);
};

// Between the namespace and the local name of a namespaced attribute.
inline constexpr char kXmlNamespaceSeparator = '\x01';

// A name or attribute value known to be short (a local name, a cell
// reference, a style index): counted in place, which for the few characters
// of each of millions of cells beats a call to strlen.
inline std::string_view shortText(const char* text) {
  const char* end = text;
  while (*end != '\0') ++end;
  return {text, static_cast<std::size_t>(end - text)};
}

// The value of the attribute with this local name, in any namespace, or nullptr.
inline const char* findAttribute(const char** attributes, std::string_view localName) {
  for (const char** a = attributes; *a != nullptr; a += 2) {
    std::string_view name(*a);
    const auto separator = name.rfind(kXmlNamespaceSeparator);
    if (separator != std::string_view::npos) name.remove_prefix(separator + 1);
    if (name == localName) return a[1];
  }
  return nullptr;
}

// The value of an attribute by its qualified name with the usual prefix
// ("table:style-name"), whatever prefix the file declared; an unprefixed
// name matches attributes without a namespace. Or nullptr.
const char* findQualifiedAttribute(const char** attributes, std::string_view qualifiedName);
// The same value as text, empty when there is none.
std::string_view qualifiedAttribute(const char** attributes, std::string_view qualifiedName);

// The usual prefix of a known namespace ("" for the home namespaces), or
// "?" for an unknown one.
std::string_view namespacePrefix(std::string_view uri);

// "1"/"true" and "0"/"false" as XML booleans; anything else gives the fallback.
inline bool xmlBoolean(const char* value, bool fallback) {
  if (value == nullptr) return fallback;
  const std::string_view text(value);
  if (text == "1" || text == "true") return true;
  if (text == "0" || text == "false") return false;
  return fallback;
}

}  // namespace velmora
