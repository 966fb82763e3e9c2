#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstddef>
#include <string>

struct _xmlParserCtxt;

namespace pf {

class XMLParser;

// What an event-driven parse reports, in document order.
class XMLParserDelegate {
public:
    virtual ~XMLParserDelegate() = default;
    // Attributes: a dictionary of strings by name.
    virtual void parserDidStartElement(XMLParser& parser, const std::string& elementName,
                                       const std::string& namespaceURI, const std::string& qualifiedName,
                                       const Value& attributes) {}
    virtual void parserDidEndElement(XMLParser& parser, const std::string& elementName,
                                     const std::string& namespaceURI, const std::string& qualifiedName) {}
    virtual void parserFoundCharacters(XMLParser& parser, const std::string& characters) {}
    virtual void parserParseErrorOccurred(XMLParser& parser, const Ref<Error>& error) {}
};

// An event-driven reader of one XML document in memory, on libxml2's SAX interface. External
// DTDs and entities are never loaded or substituted, the network is never asked, and libxml2's
// limits on huge documents stay on; documents above kMaximumDocumentSize are refused before any
// parsing. The delegate is not owned and is called on the parsing thread.
class XMLParser final : public Object {
public:
    static constexpr size_t kMaximumDocumentSize = 16 * 1024 * 1024;
    static constexpr int64_t kErrorDocumentTooLarge = 1;
    static constexpr int64_t kErrorMalformed = 2;
    static constexpr int64_t kErrorAborted = 3;

    // Null for an empty document.
    static Ref<XMLParser> initWithData(Bytes data);
    explicit XMLParser(Bytes data);

    void setDelegate(XMLParserDelegate* delegate) { _delegate = delegate; }
    // Element names are reported as written (prefix included) either way; the namespace URI is
    // reported only when processing is on.
    void setShouldProcessNamespaces(bool process) { _processNamespaces = process; }
    // True when the whole document was read without error or abort.
    [[nodiscard]] bool parse();
    // Stops the parse after the callback that asks; parse() then answers false.
    void abortParsing();
    const Ref<Error>& parserError() const { return _error; }

private:
    ~XMLParser() override;
    static void startElement(void* context, const unsigned char* name, const unsigned char** attributes);
    static void endElement(void* context, const unsigned char* name);
    static void characters(void* context, const unsigned char* text, int length);

    Bytes _data;
    XMLParserDelegate* _delegate = nullptr;
    bool _processNamespaces = false;
    bool _aborted = false;
    _xmlParserCtxt* _context = nullptr;
    Ref<Error> _error;
};

}  // namespace pf
