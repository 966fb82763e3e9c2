#pragma once

#include "channels/script/KRXJSNode.h"

class KRXJSContext;
class KRXXMLDocument;
class KRXXMLSchema;

// The native side of a script `Document`. Made outside the engine (for a page being built) it
// waits for its script object until it is converted into a script value.
class KRXJSDocument final : public KRXJSNode, public KRXJSValueCopying {
public:
    KRXJSDocument(pf::Ref<KRXXMLDocument> document, pf::Ref<KRXXMLSchema> schema);

    // The wrapper of `document`; its script object is made when it is converted (on the
    // context's thread).
    static pf::Ref<KRXJSDocument> documentInContextWithDocumentWithSchema(
        KRXJSContext& context, const pf::Ref<KRXXMLDocument>& document,
        const pf::Ref<KRXXMLSchema>& schema);
    // Inside a context: a new `Document` over the document.
    static pf::Ref<KRXJSDocument> documentInContextWithDocumentWithSchema(JSContextRef js,
                                                                          const pf::Ref<KRXXMLDocument>& document,
                                                                          const pf::Ref<KRXXMLSchema>& schema);
    // "Object is not a Document." for anything else.
    static pf::Ref<KRXJSDocument> documentFromValueInContextException(JSValueRef value, JSContextRef js,
                                                                      JSValueRef* exception);

    pf::Ref<KRXXMLDocument> xmlDocument() const;
    const pf::Ref<KRXXMLDocument>& document() const { return _document; }
    const pf::Ref<KRXXMLSchema>& schema() const { return _schema; }
    const pf::Ref<KRXXMLSchema>& xmlSchema() const { return _schema; }

    // The script `Document` of this wrapper (a new wrapper's once this one has its object).
    JSValueRef jsCopyObjectWithContextWithException(JSContextRef js, JSValueRef* exception) override;

    static JSClassRef jsClass();

private:
    ~KRXJSDocument() override;

    pf::Ref<KRXXMLDocument> _document;
    pf::Ref<KRXXMLSchema> _schema;
};
