/*
 * Wraps a schema of the XML layer and checks a markup document by handing its underlying XML tree
 * to it.
 */
#include "platform/markupkit/LKDOMSchema.h"

#include "platform/markupkit/LKAppDocument.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLSchema.h"

pf::Ref<LKDOMSchema> LKDOMSchema::initWithSchemaData(std::string_view data) {
    pf::Ref<KRXXMLSchema> schema = KRXXMLSchema::initWithSchemaDataError(data, nullptr);
    // Failing here means no object is made around a null schema, which validation would
    // dereference.
    if (!schema) return nullptr;
    return pf::make<LKDOMSchema>(std::move(schema));
}

LKDOMSchema::LKDOMSchema(pf::Ref<KRXXMLSchema> schema) : _schema(std::move(schema)) {}

bool LKDOMSchema::validateDocumentError(const LKAppDocument& document, pf::Ref<pf::Error>* error) const {
    return _schema->validateDocumentError(*document.xmlDocument(), error);
}
