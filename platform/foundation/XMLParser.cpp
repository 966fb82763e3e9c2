#include "platform/foundation/XMLParser.h"

#include <libxml/parser.h>

namespace pf {

namespace {
constexpr const char* kXMLParserErrorDomain = "PFXMLParserErrorDomain";
}

Ref<XMLParser> XMLParser::initWithData(Bytes data) {
    if (data.empty()) return nullptr;
    return make<XMLParser>(std::move(data));
}

XMLParser::XMLParser(Bytes data) : _data(std::move(data)) {}

XMLParser::~XMLParser() = default;

void XMLParser::startElement(void* context, const unsigned char* name, const unsigned char** attributes) {
    auto* parser = static_cast<XMLParser*>(context);
    if (parser->_aborted || !parser->_delegate) return;
    Value dictionary = Value::dictionary();
    for (const unsigned char** pair = attributes; pair && pair[0]; pair += 2) {
        dictionary.setObjectForKey(pair[1] ? std::string(reinterpret_cast<const char*>(pair[1])) : std::string(),
                                   reinterpret_cast<const char*>(pair[0]));
    }
    const std::string element(reinterpret_cast<const char*>(name));
    parser->_delegate->parserDidStartElement(*parser, element, {}, element, dictionary);
}

void XMLParser::endElement(void* context, const unsigned char* name) {
    auto* parser = static_cast<XMLParser*>(context);
    if (parser->_aborted || !parser->_delegate) return;
    const std::string element(reinterpret_cast<const char*>(name));
    parser->_delegate->parserDidEndElement(*parser, element, {}, element);
}

void XMLParser::characters(void* context, const unsigned char* text, int length) {
    auto* parser = static_cast<XMLParser*>(context);
    if (parser->_aborted || !parser->_delegate || length <= 0) return;
    parser->_delegate->parserFoundCharacters(*parser, std::string(reinterpret_cast<const char*>(text), size_t(length)));
}

bool XMLParser::parse() {
    _error = nullptr;
    _aborted = false;
    if (_data.size() > kMaximumDocumentSize) {
        _error = Error::withDescription(kXMLParserErrorDomain, kErrorDocumentTooLarge, "The document is too large.");
        if (_delegate) _delegate->parserParseErrorOccurred(*this, _error);
        return false;
    }
    // The first-generation callbacks take names as written: namespaces are not resolved.
    xmlSAXHandler handler{};
    handler.startElement = &XMLParser::startElement;
    handler.endElement = &XMLParser::endElement;
    handler.characters = &XMLParser::characters;
    handler.cdataBlock = &XMLParser::characters;
    _xmlParserCtxt* context = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
    if (!context) {
        _error = Error::withDescription(kXMLParserErrorDomain, kErrorMalformed, "The parser could not be made.");
        return false;
    }
    // No entity substitution, no DTD loading, no network, no huge-document mode.
    (void)xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    _context = context;
    const int result = xmlParseChunk(context, reinterpret_cast<const char*>(_data.data()), int(_data.size()), 1);
    const bool wellFormed = context->wellFormed != 0;
    _context = nullptr;
    xmlFreeParserCtxt(context);
    if (_aborted) {
        _error = Error::withDescription(kXMLParserErrorDomain, kErrorAborted, "The parse was aborted.");
        return false;
    }
    if (result != 0 || !wellFormed) {
        _error = Error::withDescription(kXMLParserErrorDomain, kErrorMalformed, "The document is not well-formed XML.");
        if (_delegate) _delegate->parserParseErrorOccurred(*this, _error);
        return false;
    }
    return true;
}

void XMLParser::abortParsing() {
    _aborted = true;
    if (_context) xmlStopParser(_context);
}

}  // namespace pf
