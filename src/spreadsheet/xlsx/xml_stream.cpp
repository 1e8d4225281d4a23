#include "spreadsheet/xlsx/xml_stream.h"

#include <expat.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "spreadsheet/data/cell_text_limit.h"
#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/xlsx/inflate_ahead.h"

namespace velmora {
namespace {

constexpr std::size_t kChunk = 256 * 1024;
// A pulled document starts with a small chunk and doubles it up to kChunk:
// a reader that stops after the first elements (listing a workbook's sheets
// looks only at a sheet's first cell) inflates little of it.
constexpr std::size_t kFirstChunk = 16 * 1024;
// Smaller parts are inflated in step: a thread costs more than it saves.
constexpr std::uint64_t kAheadFrom = std::uint64_t{1} << 20;
// Real parts nest a dozen levels or so; deeper nesting only costs memory.
constexpr int kMaxDepth = 256;
// Text gathered for one element stops here: enough for the longest cell
// text even when every character is written as an escape.
constexpr std::size_t kMaxCollected = kMaxCollectedText;
// The parser takes a tag (with its attributes), a comment or a processing
// instruction only when it is complete, and scans what it holds of one
// again with every chunk: a tag longer than this is refused, and while one
// is pending the parser is given as much again as it holds, so that a
// document costs time in step with its size.
constexpr std::uint64_t kMaxPendingBytes = std::uint64_t{32} << 20;

struct ParseState {
  XML_Parser parser = nullptr;
  XmlHandler* handler = nullptr;
  std::exception_ptr error;
  bool doctype = false;
  std::string name;  // the last qualified element name
  int depth = 0;
  bool tooDeep = false;
  // The namespace of the last element name and its usual prefix: nearly
  // every element of a part is in the same namespace as the one before.
  std::string lastUri;
  std::string_view lastPrefix;
  // Start events not reported (tags put before content parsed apart), and
  // the depth at and above which end events are not reported either.
  int quietStarts = 0;
  int quietDepth = 0;
  // Handing over content: the taker that may be given it, the root's start
  // tag as written, whether the document declared another encoding than
  // UTF-8, and once handed over, the tags and where the content starts.
  XmlContentTaker* taker = nullptr;
  std::string rootTag;
  bool otherEncoding = false;
  bool handedOver = false;
  XmlHandover handover;
  std::uint64_t contentStart = 0;
  // Comments, processing instructions or CDATA met where they are watched for.
  bool unusual = false;
};

// The current start tag as the document writes it, or "" when the parser
// cannot show it whole.
std::string currentTag(XML_Parser parser) {
  int offset = 0;
  int size = 0;
  const char* context = XML_GetInputContext(parser, &offset, &size);
  const int count = XML_GetCurrentByteCount(parser);
  if (context == nullptr || count < 2 || offset < 0 || offset + count > size) return {};
  std::string tag(context + offset, static_cast<std::size_t>(count));
  if (tag.front() != '<' || tag.back() != '>' || tag.find('\0') != std::string::npos) return {};
  return tag;
}

// "worksheet" of "<worksheet xmlns=...>".
std::string_view tagName(std::string_view tag) {
  tag.remove_prefix(1);
  return tag.substr(0, tag.find_first_of(" \t\r\n/>"));
}

bool isUtf8Name(const char* encoding) {
  if (encoding == nullptr) return true;
  std::string name(encoding);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "utf-8" || name == "utf8";
}

struct KnownNamespace {
  std::string_view uri;
  std::string_view prefix;
};

// The home namespaces first: they are by far the most frequent.
constexpr KnownNamespace kNamespaces[] = {
    {"http://schemas.openxmlformats.org/spreadsheetml/2006/main", ""},
    {"http://purl.oclc.org/ooxml/spreadsheetml/main", ""},
    {"http://schemas.openxmlformats.org/package/2006/relationships", ""},
    {"http://schemas.openxmlformats.org/package/2006/content-types", ""},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r"},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships", "r"},
    {"http://schemas.openxmlformats.org/markup-compatibility/2006", "mc"},
    {"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing", "xdr"},
    {"http://purl.oclc.org/ooxml/drawingml/spreadsheetDrawing", "xdr"},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", "a"},
    {"http://purl.oclc.org/ooxml/drawingml/main", "a"},
    {"http://www.w3.org/XML/1998/namespace", "xml"},
    {"urn:oasis:names:tc:opendocument:xmlns:office:1.0", "office"},
    {"urn:oasis:names:tc:opendocument:xmlns:style:1.0", "style"},
    {"urn:oasis:names:tc:opendocument:xmlns:text:1.0", "text"},
    {"urn:oasis:names:tc:opendocument:xmlns:table:1.0", "table"},
    {"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0", "number"},
    {"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0", "fo"},
    {"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0", "svg"},
    {"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0", "draw"},
    {"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0", "manifest"},
    {"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0", "calcext"},
    {"http://www.w3.org/1999/xlink", "xlink"},
    {"urn:schemas-microsoft-com:office:spreadsheet", "ss"},
    {"urn:schemas-microsoft-com:office:excel", "x"},
    {"urn:schemas-microsoft-com:office:office", "o"},
    {"http://www.w3.org/TR/REC-html40", "html"},
    {"http://schemas.microsoft.com/office/2006/encryption", "enc"},
    {"http://schemas.microsoft.com/office/2006/keyEncryptor/password", "p"},
};

// A name as expat reports it ("uri\x01local", or "local" without a
// namespace) in the form handlers see.
std::string_view canonicalName(const char* name, ParseState& state) {
  std::string_view local;
  std::string_view prefix;
  const std::size_t known = state.lastUri.size();
  if (known != 0 && std::strncmp(name, state.lastUri.data(), known) == 0 && name[known] == kXmlNamespaceSeparator) {
    // No URI holds the separator, so the name's URI is exactly the last one.
    local = shortText(name + known + 1);
    prefix = state.lastPrefix;
  } else {
    const std::string_view view(name);
    const auto separator = view.find(kXmlNamespaceSeparator);
    if (separator == std::string_view::npos) return view;
    local = view.substr(separator + 1);
    prefix = namespacePrefix(view.substr(0, separator));
    state.lastUri.assign(view.substr(0, separator));
    state.lastPrefix = prefix;
  }
  if (prefix.empty()) return local;
  state.name.assign(prefix);
  state.name.push_back(':');
  state.name.append(local);
  return state.name;
}

struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

void closeConverter(void* converter) { ucnv_close(static_cast<UConverter*>(converter)); }

// One character of a double-byte encoding: expat hands over the whole
// sequence, whose length the map gave.
int XMLCALL convertSequence(void* data, const char* sequence) {
  auto* converter = static_cast<UConverter*>(data);
  UChar out[2] = {};
  UErrorCode status = U_ZERO_ERROR;
  ucnv_reset(converter);
  const std::int32_t length = ucnv_toUChars(converter, out, 2, sequence, 2, &status);
  if (U_FAILURE(status) || length != 1) return -1;
  return out[0];
}

// Single- and double-byte encodings expat does not know itself, through
// ICU's converters; anything wider stays an unknown encoding.
int XMLCALL unknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name, &status);
  if (U_FAILURE(status) || converter == nullptr) return XML_STATUS_ERROR;
  if (ucnv_getMaxCharSize(converter) > 2 || ucnv_getMinCharSize(converter) != 1) {
    ucnv_close(converter);
    return XML_STATUS_ERROR;
  }
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  bool doubleByte = false;
  for (int byte = 0; byte < 256; ++byte) {
    const char in = static_cast<char>(byte);
    const char* source = &in;
    UChar out[2] = {};
    UChar* target = out;
    status = U_ZERO_ERROR;
    ucnv_reset(converter);
    ucnv_toUnicode(converter, &target, out + 2, &source, &in + 1, nullptr, false, &status);
    if (U_SUCCESS(status) && target == out + 1 && !(out[0] >= 0xD800 && out[0] <= 0xDFFF)) {
      info->map[byte] = out[0];
    } else if (U_SUCCESS(status) && target == out && ucnv_getMaxCharSize(converter) == 2) {
      info->map[byte] = -2;  // the first byte of a pair
      doubleByte = true;
    } else {
      info->map[byte] = -1;
    }
  }
  // Markup must read as ASCII reads.
  for (int byte = 1; byte < 0x80; ++byte)
    if (info->map[byte] != byte && std::strchr("<>&;:=\"'/?!-_. \t\r\n", byte) != nullptr) {
      ucnv_close(converter);
      return XML_STATUS_ERROR;
    }
  ucnv_reset(converter);
  info->data = converter;
  info->convert = doubleByte ? &convertSequence : nullptr;
  info->release = &closeConverter;
  return XML_STATUS_OK;
}

}  // namespace

// Expat is C: exceptions must not unwind through it, so they are kept and
// rethrown once the parser has returned.
struct XmlTrampolines {
  static void attach(XmlHandler& handler, void* parser) {
    handler.parser_ = parser;
    handler.stopped_ = false;
    handler.collecting_ = false;
  }
  static bool stopped(const XmlHandler& handler) { return handler.stopped_; }
  static void XMLCALL start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<ParseState*>(data);
    if (++state->depth > kMaxDepth) {
      state->tooDeep = true;
      XML_StopParser(state->parser, XML_FALSE);
      return;
    }
    if (state->quietStarts > 0) {
      --state->quietStarts;
      return;
    }
    if (state->taker != nullptr && state->depth == 1) state->rootTag = currentTag(state->parser);
    XmlHandler& handler = *state->handler;
    try {
      handler.startElement(canonicalName(name, *state), attributes);
    } catch (...) {
      state->error = std::current_exception();
      XML_StopParser(state->parser, XML_FALSE);
    }
    if (handler.offered_) {
      handler.offered_ = false;
      if (!state->error) handOver(*state);
    }
  }
  // The content of the element just started goes to the taker, when it can
  // be parsed apart in the same namespaces and encoding.
  static void handOver(ParseState& state) {
    if (state.taker == nullptr || state.depth != 2 || state.otherEncoding || state.handedOver ||
        state.handler->collecting_ || state.rootTag.empty())
      return;
    std::string tag = currentTag(state.parser);
    if (tag.empty() || tag.ends_with("/>")) return;
    const XML_Index at = XML_GetCurrentByteIndex(state.parser);
    if (at < 0) return;
    state.contentStart = static_cast<std::uint64_t>(at) + tag.size();
    state.handover = XmlHandover{state.rootTag, std::move(tag)};
    state.handedOver = true;
    XML_StopParser(state.parser, XML_FALSE);
  }
  static void XMLCALL declaration(void* data, const XML_Char*, const XML_Char* encoding, int) {
    auto* state = static_cast<ParseState*>(data);
    if (!isUtf8Name(encoding)) state->otherEncoding = true;
  }
  static void markUnusual(void* data) {
    auto* state = static_cast<ParseState*>(data);
    state->unusual = true;
    XML_StopParser(state->parser, XML_FALSE);
  }
  static void XMLCALL comment(void* data, const XML_Char*) { markUnusual(data); }
  static void XMLCALL instruction(void* data, const XML_Char*, const XML_Char*) { markUnusual(data); }
  static void XMLCALL cdata(void* data) { markUnusual(data); }
  static void XMLCALL end(void* data, const XML_Char* name) {
    auto* state = static_cast<ParseState*>(data);
    if (state->depth-- <= state->quietDepth) return;
    try {
      state->handler->endElement(canonicalName(name, *state));
    } catch (...) {
      state->error = std::current_exception();
      XML_StopParser(state->parser, XML_FALSE);
    }
  }
  static void XMLCALL characters(void* data, const XML_Char* text, int length) {
    auto* state = static_cast<ParseState*>(data);
    if (!state->handler->collecting_) return;
    std::string& collected = state->handler->text_;
    if (collected.size() >= kMaxCollected) return;
    try {
      collected.append(text, std::min(static_cast<std::size_t>(length), kMaxCollected - collected.size()));
    } catch (...) {
      state->error = std::current_exception();
      XML_StopParser(state->parser, XML_FALSE);
    }
  }
  static void XMLCALL doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* state = static_cast<ParseState*>(data);
    state->doctype = true;
    XML_StopParser(state->parser, XML_FALSE);
  }
  static void XMLCALL entity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                             const XML_Char*, const XML_Char*) {
    auto* state = static_cast<ParseState*>(data);
    state->doctype = true;
    XML_StopParser(state->parser, XML_FALSE);
  }
};

std::string_view namespacePrefix(std::string_view uri) {
  for (const KnownNamespace& known : kNamespaces)
    if (known.uri == uri) return known.prefix;
  return "?";
}

const char* findQualifiedAttribute(const char** attributes, std::string_view qualifiedName) {
  const auto colon = qualifiedName.find(':');
  const std::string_view prefix = colon == std::string_view::npos ? "" : qualifiedName.substr(0, colon);
  const std::string_view local = colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
  for (const char** a = attributes; *a != nullptr; a += 2) {
    const std::string_view name(*a);
    const auto separator = name.rfind(kXmlNamespaceSeparator);
    if (separator == std::string_view::npos) {
      if (prefix.empty() && name == local) return a[1];
      continue;
    }
    if (name.substr(separator + 1) != local) continue;
    const std::string_view uriPrefix = namespacePrefix(name.substr(0, separator));
    if (uriPrefix == prefix && !prefix.empty()) return a[1];
  }
  return nullptr;
}

std::string_view qualifiedAttribute(const char** attributes, std::string_view qualifiedName) {
  const char* value = findQualifiedAttribute(attributes, qualifiedName);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

void XmlHandler::stop() {
  stopped_ = true;
  XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
}

namespace {

// The parser, its state and the handler wired together, with the
// protections every document gets.
class ProtectedParser {
 public:
  // `subject` names the document in messages ("the workbook's part xl/workbook.xml").
  ProtectedParser(std::string subject, XmlHandler& handler, bool otherEncodings)
      : parser_(XML_ParserCreateNS(nullptr, kXmlNamespaceSeparator)), subject_(std::move(subject)) {
    if (!parser_) throw std::bad_alloc();
    state_.parser = parser_.get();
    state_.handler = &handler;
    handler_ = &handler;
    XML_SetUserData(parser_.get(), &state_);
    XML_SetElementHandler(parser_.get(), &XmlTrampolines::start, &XmlTrampolines::end);
    XML_SetCharacterDataHandler(parser_.get(), &XmlTrampolines::characters);
    XML_SetStartDoctypeDeclHandler(parser_.get(), &XmlTrampolines::doctype);
    XML_SetEntityDeclHandler(parser_.get(), &XmlTrampolines::entity);
    XML_SetParamEntityParsing(parser_.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    if (otherEncodings) XML_SetUnknownEncodingHandler(parser_.get(), &unknownEncoding, nullptr);
  }

  ProtectedParser(const ProtectedParser&) = delete;
  ProtectedParser& operator=(const ProtectedParser&) = delete;

  XML_Parser get() const { return parser_.get(); }

  // The content of an element the handler offers may go to `taker`.
  void handOverTo(XmlContentTaker& taker) {
    state_.taker = &taker;
    XML_SetXmlDeclHandler(parser_.get(), &XmlTrampolines::declaration);
  }
  bool handedOver() const { return state_.handedOver; }
  const XmlHandover& handover() const { return state_.handover; }
  std::uint64_t contentStart() const { return state_.contentStart; }
  std::uint64_t fedSoFar() const { return fed_; }
  // The first `starts` start events and the ends at or above `depth` are not reported.
  void quiet(int starts, int depth) {
    state_.quietStarts = starts;
    state_.quietDepth = depth;
  }
  // Comments, processing instructions and CDATA sections stop the parse.
  void stopAtUnusual() {
    XML_SetCommentHandler(parser_.get(), &XmlTrampolines::comment);
    XML_SetProcessingInstructionHandler(parser_.get(), &XmlTrampolines::instruction);
    XML_SetStartCdataSectionHandler(parser_.get(), &XmlTrampolines::cdata);
  }
  bool unusual() const { return state_.unusual; }

  // Counts the bytes given to the parser.
  void fed(std::size_t bytes) { fed_ += bytes; }
  // Of the bytes given, those of a tag not yet complete.
  std::size_t pending() const {
    const XML_Index at = XML_GetCurrentByteIndex(parser_.get());
    const std::uint64_t pending = at < 0 ? 0 : fed_ - static_cast<std::uint64_t>(at);
    if (pending > kMaxPendingBytes) throw WorkbookReadError(subject_ + " holds an XML tag too long to read");
    return static_cast<std::size_t>(pending);
  }
  // How much to give the parser next: a chunk, or as much again as an
  // unfinished tag holds, never so much that a tag could pass the cap.
  std::size_t wanted(std::size_t chunk) const {
    const std::size_t held = pending();
    return std::max(chunk, std::min<std::size_t>(held, kMaxPendingBytes - held));
  }

  // False when the parser stopped: the handler's wish, or an error thrown here.
  bool parsed(XML_Status status) {
    if (status == XML_STATUS_OK) return true;
    if (state_.error) std::rethrow_exception(state_.error);
    if (state_.handedOver || state_.unusual) return false;
    if (state_.doctype) throw WorkbookReadError(subject_ + " declares a document type");
    if (state_.tooDeep) throw WorkbookReadError(subject_ + " nests elements too deeply");
    if (XmlTrampolines::stopped(*handler_)) return false;
    throw WorkbookReadError(subject_ + " is not well-formed XML (" + XML_ErrorString(XML_GetErrorCode(parser_.get())) +
                            ")");
  }

 private:
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser_;
  std::string subject_;
  ParseState state_;
  XmlHandler* handler_ = nullptr;
  std::uint64_t fed_ = 0;
};

// The chunks of a pulled document, parsed until its end or the handler's stop.
bool parsePulled(ProtectedParser& parser, const XmlStream::Pull& pull) {
  for (std::size_t chunk = kFirstChunk;; chunk = std::min(chunk * 2, kChunk)) {
    const std::size_t want = parser.wanted(chunk);
    void* buffer = XML_GetBuffer(parser.get(), static_cast<int>(want));
    if (buffer == nullptr) throw std::bad_alloc();
    const std::size_t got = pull(static_cast<char*>(buffer), want);
    parser.fed(got);
    const bool last = got == 0;
    if (!parser.parsed(XML_ParseBuffer(parser.get(), static_cast<int>(got), last))) return false;
    if (last) return true;
  }
}

// Feeds `first`, then the chunks inflated ahead, until the document's end
// (true) or a stop (false). After a handover, `remainder` holds the bytes
// past the element's start tag that were given to the parser; `batch` holds
// chunks joined for a long tag.
bool parseAhead(ProtectedParser& parser, InflateAhead& ahead, std::string_view first, std::string& batch,
                std::string_view& remainder) {
  bool firstFed = first.empty();
  for (;;) {
    std::string_view chunk = firstFed ? ahead.next() : first;
    firstFed = true;
    const bool last = chunk.empty();
    if (const std::size_t want = parser.wanted(chunk.size()); !last && want > chunk.size()) {
      batch.assign(chunk);
      while (batch.size() < want) {
        const std::string_view more = ahead.next();
        if (more.empty()) break;
        batch.append(more);
      }
      chunk = batch;
    }
    const std::uint64_t before = parser.fedSoFar();
    parser.fed(chunk.size());
    if (!parser.parsed(XML_Parse(parser.get(), chunk.data(), static_cast<int>(chunk.size()), last))) {
      // A start tag is reported in the call that gives its end.
      if (parser.handedOver() && parser.contentStart() >= before && parser.contentStart() <= before + chunk.size())
        remainder = chunk.substr(static_cast<std::size_t>(parser.contentStart() - before));
      else if (parser.handedOver())
        throw WorkbookReadError("the workbook's part holds a tag the parser reported late");
      return false;
    }
    if (last) return true;
  }
}

}  // namespace

bool XmlStream::parse(XlsxPackage& package, std::string_view partName, XmlHandler& handler, Inflate inflate) {
  auto stream = package.open(partName);
  ProtectedParser parser("the workbook's part " + std::string(partName), handler, false);
  XmlTrampolines::attach(handler, parser.get());

  if (inflate == Inflate::Ahead && stream->declaredSize() >= kAheadFrom) {
    InflateAhead ahead(std::move(stream));
    std::string batch;
    std::string_view remainder;
    return parseAhead(parser, ahead, {}, batch, remainder);
  }
  return parsePulled(parser, [&](char* buffer, std::size_t capacity) { return stream->pull(buffer, capacity); });
}

bool XmlStream::parse(XlsxPackage& package, std::string_view partName, XmlHandler& handler, XmlContentTaker& taker) {
  const std::string subject = "the workbook's part " + std::string(partName);
  InflateAhead ahead(package.open(partName));
  std::string batch;
  std::string_view remainder;
  XmlHandover handover;
  std::string after;
  {
    ProtectedParser parser(subject, handler, false);
    parser.handOverTo(taker);
    XmlTrampolines::attach(handler, parser.get());
    if (parseAhead(parser, ahead, {}, batch, remainder)) return true;
    if (!parser.handedOver()) return false;
    handover = parser.handover();
    after = taker.take(handover, remainder, [&ahead] { return ahead.next(); });
  }
  // The rest of the document, after the content, inside the same start tags.
  ProtectedParser parser(subject, handler, false);
  parser.quiet(2, 0);
  XmlTrampolines::attach(handler, parser.get());
  after.insert(0, handover.rootTag + handover.elementTag);
  return parseAhead(parser, ahead, after, batch, remainder);
}

XmlStream::Content XmlStream::parseContent(std::string_view subject, const XmlHandover& handover,
                                           std::string_view content, XmlHandler& handler) {
  ProtectedParser parser(std::string(subject), handler, false);
  parser.quiet(2, 2);
  parser.stopAtUnusual();
  XmlTrampolines::attach(handler, parser.get());
  const std::string opening = handover.rootTag + handover.elementTag;
  const std::string closing = "</" + std::string(tagName(handover.elementTag)) + "></" +
                              std::string(tagName(handover.rootTag)) + ">";
  const auto feed = [&parser](std::string_view bytes, bool last) {
    parser.fed(bytes.size());
    return parser.parsed(XML_Parse(parser.get(), bytes.data(), static_cast<int>(bytes.size()), last));
  };
  if (!feed(opening, false)) return Content::Unusual;
  // In pieces, so the parser's own copy of its input stays small.
  for (std::size_t at = 0, piece = 0; at < content.size(); at += piece) {
    piece = parser.wanted(kChunk);
    if (!feed(content.substr(at, piece), false)) return Content::Unusual;
  }
  return feed(closing, true) ? Content::Parsed : Content::Unusual;
}

bool XmlStream::parse(std::string_view subject, const Pull& pull, XmlHandler& handler) {
  ProtectedParser parser(std::string(subject), handler, true);
  XmlTrampolines::attach(handler, parser.get());
  return parsePulled(parser, pull);
}

}  // namespace velmora
