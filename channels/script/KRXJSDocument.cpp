#include "channels/script/KRXJSDocument.h"

#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLSchema.h"

KRXJSDocument::KRXJSDocument(pf::Ref<KRXXMLDocument> document, pf::Ref<KRXXMLSchema> schema)
    : _document(std::move(document)), _schema(std::move(schema)) {}

KRXJSDocument::~KRXJSDocument() = default;

pf::Ref<KRXJSDocument> KRXJSDocument::documentInContextWithDocumentWithSchema(
    KRXJSContext&, const pf::Ref<KRXXMLDocument>& document, const pf::Ref<KRXXMLSchema>& schema) {
    return pf::make<KRXJSDocument>(document, schema);
}
