#pragma once

#include "platform/base/Object.h"

#include <JavaScriptCore/JavaScript.h>

class KRXFeedDocument;
class KRXJSContext;
class KRXXMLDocument;

// Brings a script's edits of a shown page's document to the screen: all changes one evaluation
// makes to one document lead to one update of its page, after the evaluation.
class KRXJSPageDocumentUpdating {
public:
    // Inside the context that changed the document.
    static void applyDocumentUpdateWithXMLDocumentContext(const pf::Ref<KRXXMLDocument>& document, JSContextRef js);
    // Makes this the receiver of every script's document changes.
    static void installDocumentUpdateHandler();
    // Whether an update of the document is waiting for its evaluation to end.
    static bool isPending(const KRXXMLDocument& document);
};

// One update of a page from its changed XML document. The copy it applies is taken where it is
// made, inside the context (which alone edits the document); the page model is rebuilt on the
// global queue and the screen takes the new root on the main thread.
class KRXJSDocumentUpdator final : public pf::Object {
public:
    // Inside the context: null unless the document backs a page of a channel runtime.
    static pf::Ref<KRXJSDocumentUpdator> documentUpdatorForContextXmlDocument(const pf::Ref<KRXJSContext>& context,
                                                                             const pf::Ref<KRXXMLDocument>& document);
    KRXJSDocumentUpdator(pf::Ref<KRXJSContext> context, pf::Ref<KRXFeedDocument> feedDocument,
                         pf::Ref<KRXXMLDocument> xmlDocument);
    // Once per updator.
    void updateDocument();

private:
    ~KRXJSDocumentUpdator() override;

    bool _isUsed = false;
    const pf::Ref<KRXJSContext> _context;
    const pf::Ref<KRXFeedDocument> _feedDocument;
    const pf::Ref<KRXXMLDocument> _xmlDocument;
};
