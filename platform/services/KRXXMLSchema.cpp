/*
 * Compiles a W3C schema from bytes and validates parsed documents against it. The bytes first
 * become a document tree, the tree is compiled into an _xmlSchema, and the object made at the end
 * owns both until its destructor runs. Each validation makes its own context and collector and
 * leaves the fields alone. Failures pass through the collector, so the error carries libxml2's
 * first message when there is one and a fixed text otherwise.
 */
#include "platform/services/KRXXMLSchema.h"

#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLErrorCollector.h"

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

pf::Ref<KRXXMLSchema> KRXXMLSchema::initWithSchemaDataError(std::string_view data,
                                                            pf::Ref<pf::Error>* error) {
    // libxml2 would read schema bytes itself with entity substitution on; reading them through
    // the layer's own parser first keeps schemas under the same rules as documents.
    xmlDocPtr document = KRXXMLParseSafely(data, error);
    if (!document) return nullptr;

    KRXXMLErrorCollector collector;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewDocParserCtxt(document);
    if (!parser) {
        // The parser context does not take over a tree handed to it, so every failure from here on
        // has to free the document itself. Only the successful return passes it on, to the new
        // KRXXMLSchema.
        xmlFreeDoc(document);
        pf::setError(error, collector.errorWithCode(kKRXXMLErrorNoUsableSchema, "Out of memory."));
        return nullptr;
    }
    xmlSchemaSetParserStructuredErrors(parser, KRXXMLErrorCollector::collect, &collector);
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    // The messages are already copied into the collector, so the context can be freed before the
    // error is built from them.
    xmlSchemaFreeParserCtxt(parser);
    if (!schema) {
        xmlFreeDoc(document);
        pf::setError(error, collector.errorWithCode(kKRXXMLErrorNoUsableSchema,
                                                    "The schema cannot be used."));
        return nullptr;
    }
    return pf::make<KRXXMLSchema>(schema, document);
}

KRXXMLSchema::KRXXMLSchema(_xmlSchema* schema, _xmlDoc* schemaDocument)
    : _schema(schema), _schemaDocument(schemaDocument) {}

KRXXMLSchema::~KRXXMLSchema() {
    // The schema goes first because it may point into the document.
    xmlSchemaFree(_schema);
    xmlFreeDoc(_schemaDocument);
}

bool KRXXMLSchema::validateDocumentError(const KRXXMLDocument& document,
                                         pf::Ref<pf::Error>* error) const {
    KRXXMLErrorCollector collector;
    xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(_schema);
    if (!validator) {
        pf::setError(error, collector.errorWithCode(kKRXXMLErrorNoUsableSchema, "Out of memory."));
        return false;
    }
    xmlSchemaSetValidStructuredErrors(validator, KRXXMLErrorCollector::collect, &collector);
    // Zero means valid, a positive value is the code of a violation found in the document, and -1
    // is an internal error; the error code below is chosen by that sign.
    const int result = xmlSchemaValidateDoc(validator, document.xmlDocument());
    xmlSchemaFreeValidCtxt(validator);
    if (result == 0) return true;
    // A negative answer is libxml2's own failure, not the document's.
    pf::setError(error, collector.errorWithCode(result > 0 ? kKRXXMLErrorSchemaViolation
                                                           : kKRXXMLErrorNoUsableSchema,
                                                "The document does not satisfy the schema."));
    return false;
}
