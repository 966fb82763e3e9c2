#include "platform/services/KRXXMLDocument.h"

#include "platform/services/KRXXMLErrorCollector.h"
#include "platform/services/KRXXMLNode.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <climits>

namespace {

// Every DTD, entity, schema include or XInclude libxml2 would fetch passes through here: nothing
// outside the bytes handed to the parser is ever read.
xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

// A DOCTYPE is where entity tricks start; a page never needs one, so the parse stops at it.
void refuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    if (auto* collector = static_cast<KRXXMLErrorCollector*>(parser->_private))
        collector->sawDoctype = true;
    xmlStopParser(parser);
}

// The parser hands its handlers its own context; the collector rides in its private slot.
void collectParserError(void* context, xmlErrorPtr error) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    KRXXMLErrorCollector::collect(parser->_private, error);
}

}  // namespace

void KRXXMLDocument::initializeXMLLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternalEntity);
    });
}

_xmlDoc* KRXXMLParseSafely(std::string_view data, pf::Ref<pf::Error>* error) {
    KRXXMLDocument::initializeXMLLibrary();
    KRXXMLErrorCollector collector;
    if (data.size() > kKRXXMLMaximumDocumentSize) {
        pf::setError(error, collector.errorWithCode(kKRXXMLErrorTooLarge,
                                                    "The document is larger than 16 MiB."));
        return nullptr;
    }
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (!parser) {
        pf::setError(error, collector.errorWithCode(kKRXXMLErrorParseFailed, "Out of memory."));
        return nullptr;
    }
    parser->_private = &collector;
    parser->sax->internalSubset = refuseDoctype;
    parser->sax->serror = collectParserError;
    // Options: no network, and deliberately neither entity substitution, DTD loading nor the
    // lifting of the depth and size limits.
    xmlDocPtr document = xmlCtxtReadMemory(parser, data.data(), int(data.size()), nullptr,
                                           nullptr, XML_PARSE_NONET);
    const bool wellFormed = parser->wellFormed != 0;
    xmlFreeParserCtxt(parser);

    if (collector.sawDoctype) {
        if (document) xmlFreeDoc(document);
        pf::setError(error, collector.errorWithCode(kKRXXMLErrorDTDRefused,
                                                    "Documents with a DOCTYPE are refused."));
        return nullptr;
    }
    if (!document || !wellFormed) {
        if (document) xmlFreeDoc(document);
        pf::setError(error, collector.errorWithCode(kKRXXMLErrorParseFailed,
                                                    "The document is not well-formed XML."));
        return nullptr;
    }
    return document;
}

pf::Ref<KRXXMLDocument> KRXXMLDocument::initWithDataError(std::string_view data,
                                                          pf::Ref<pf::Error>* error) {
    xmlDocPtr document = KRXXMLParseSafely(data, error);
    if (!document) return nullptr;
    return pf::make<KRXXMLDocument>(document);
}

KRXXMLDocument::KRXXMLDocument(_xmlDoc* document) : _document(document) {}

KRXXMLDocument::~KRXXMLDocument() { xmlFreeDoc(_document); }

pf::Ref<KRXXMLElement> KRXXMLDocument::rootElement() const {
    xmlNodePtr root = xmlDocGetRootElement(_document);
    if (!root) return nullptr;
    // The element keeps its document alive; reading through it never changes the document.
    return pf::make<KRXXMLElement>(pf::Ref<KRXXMLDocument>(const_cast<KRXXMLDocument*>(this)), root);
}

pf::Ref<pf::Object> KRXXMLDocument::associatedObject() const {
    std::lock_guard guard(_lock);
    return _associatedObject;
}

void KRXXMLDocument::setAssociatedObject(pf::Ref<pf::Object> object) {
    pf::Ref<pf::Object> previous;
    {
        std::lock_guard guard(_lock);
        previous = std::exchange(_associatedObject, std::move(object));
    }
    // `previous` goes here, outside the lock, in case its destruction reaches back to us.
}

std::optional<std::vector<pf::Ref<KRXXMLNode>>> KRXXMLDocument::nodesForXPathError(const std::string& xpath,
                                                                                   pf::Ref<pf::Error>* error) const {
    // The document node itself, so that "/" and "//" read from the top.
    auto top = pf::make<KRXXMLNode>(pf::Ref<KRXXMLDocument>(const_cast<KRXXMLDocument*>(this)),
                                    reinterpret_cast<xmlNodePtr>(_document));
    return top->nodesForXPathError(xpath, error);
}
