#include "spreadsheet/xlsx/xml_stream.h"

#include <expat.h>

#include <memory>

#include "spreadsheet/data/workbook_data.h"

namespace velmora {
namespace {

constexpr int kChunk = 256 * 1024;

struct ParseState {
  XML_Parser parser;
  XmlHandler* handler;
  std::exception_ptr error;
  bool doctype = false;
};

std::string_view localName(const char* name) {
  std::string_view view(name);
  const auto colon = view.find(':');
  if (colon != std::string_view::npos) view.remove_prefix(colon + 1);
  return view;
}

struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

}  // namespace

// Expat is C: exceptions must not unwind through it, so they are kept and
// rethrown once the parser has returned.
struct XmlTrampolines {
  static void XMLCALL start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<ParseState*>(data);
    try {
      state->handler->startElement(localName(name), attributes);
    } catch (...) {
      state->error = std::current_exception();
      XML_StopParser(state->parser, XML_FALSE);
    }
  }
  static void XMLCALL end(void* data, const XML_Char* name) {
    auto* state = static_cast<ParseState*>(data);
    try {
      state->handler->endElement(localName(name));
    } catch (...) {
      state->error = std::current_exception();
      XML_StopParser(state->parser, XML_FALSE);
    }
  }
  static void XMLCALL characters(void* data, const XML_Char* text, int length) {
    auto* state = static_cast<ParseState*>(data);
    if (!state->handler->collecting_) return;
    try {
      state->handler->text_.append(text, static_cast<std::size_t>(length));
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
  static void XMLCALL entity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                             const XML_Char*, const XML_Char*, const XML_Char*) {
    auto* state = static_cast<ParseState*>(data);
    state->doctype = true;
    XML_StopParser(state->parser, XML_FALSE);
  }
};

void XmlHandler::stop() {
  stopped_ = true;
  XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
}

bool XmlStream::parse(XlsxPackage& package, std::string_view partName, XmlHandler& handler) {
  auto stream = package.open(partName);
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
  if (!parser) throw std::bad_alloc();
  ParseState state{parser.get(), &handler, nullptr};
  handler.parser_ = parser.get();
  handler.stopped_ = false;
  handler.collecting_ = false;
  XML_SetUserData(parser.get(), &state);
  XML_SetElementHandler(parser.get(), &XmlTrampolines::start, &XmlTrampolines::end);
  XML_SetCharacterDataHandler(parser.get(), &XmlTrampolines::characters);
  XML_SetStartDoctypeDeclHandler(parser.get(), &XmlTrampolines::doctype);
  XML_SetEntityDeclHandler(parser.get(), &XmlTrampolines::entity);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

  const std::string name(partName);
  for (;;) {
    void* buffer = XML_GetBuffer(parser.get(), kChunk);
    if (buffer == nullptr) throw std::bad_alloc();
    const std::size_t got = stream->pull(static_cast<char*>(buffer), kChunk);
    const bool last = got == 0;
    if (XML_ParseBuffer(parser.get(), static_cast<int>(got), last) != XML_STATUS_OK) {
      if (state.error) std::rethrow_exception(state.error);
      if (state.doctype)
        throw WorkbookReadError("the workbook's part " + name + " declares a document type");
      if (handler.stopped_) return false;
      throw WorkbookReadError("the workbook's part " + name + " is not well-formed XML (" +
                              XML_ErrorString(XML_GetErrorCode(parser.get())) + ")");
    }
    if (last) return true;
  }
}

}  // namespace velmora
