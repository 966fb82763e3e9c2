#pragma once

#include "platform/base/Object.h"

class KRXJSContext;
class KRXXMLDocument;
class KRXXMLSchema;

// The script-side object of a page's XML document.
class KRXJSDocument final : public pf::Object {
public:
    KRXJSDocument(pf::Ref<KRXXMLDocument> document, pf::Ref<KRXXMLSchema> schema);

    static pf::Ref<KRXJSDocument> documentInContextWithDocumentWithSchema(
        KRXJSContext& context, const pf::Ref<KRXXMLDocument>& document,
        const pf::Ref<KRXXMLSchema>& schema);

    const pf::Ref<KRXXMLDocument>& document() const { return _document; }
    const pf::Ref<KRXXMLSchema>& schema() const { return _schema; }

private:
    ~KRXJSDocument() override;

    pf::Ref<KRXXMLDocument> _document;
    pf::Ref<KRXXMLSchema> _schema;
};
