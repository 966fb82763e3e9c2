#pragma once

#include "platform/base/Object.h"

#include <mutex>

class KRXFeedRootElement;
class KRXJSContext;
class KRXUpdatable;
class KRXXMLDocument;

// One built channel page: its root element, the script context its head scripts ran in, and,
// weakly, the screen that shows it.
class KRXFeedDocument final : public pf::Object {
public:
    KRXFeedDocument();

    // True when the page's context was made for this document; it is then destroyed with it.
    bool ownsJavascriptContext() const { return _ownsJavascriptContext; }
    void setOwnsJavascriptContext(bool owns) { _ownsJavascriptContext = owns; }
    pf::Ref<KRXFeedRootElement> rootElement() const;
    void setRootElement(pf::Ref<KRXFeedRootElement> rootElement);
    const pf::Ref<KRXJSContext>& javaScriptContext() const { return _javaScriptContext; }
    void setJavaScriptContext(pf::Ref<KRXJSContext> context);
    pf::IRef<KRXUpdatable> feedController() const;
    void setFeedController(const pf::IRef<KRXUpdatable>& controller);

private:
    ~KRXFeedDocument() override;

    bool _ownsJavascriptContext = false;
    // An in-place update swaps the root on a building thread while screens read it.
    mutable std::mutex _lock;
    pf::Ref<KRXFeedRootElement> _rootElement;
    pf::Ref<KRXJSContext> _javaScriptContext;
    pf::IWeak<KRXUpdatable> _feedController;
};

// The page built from an XML document; null when the object is not such a document, the page
// was never built from it, or the page is gone.
pf::Ref<KRXFeedDocument> KRXFeedDocumentForObject(const pf::Ref<pf::Object>& object);
// Links an XML document to the page built from it, without keeping the page alive.
void KRXFeedDocumentLinkXMLDocument(KRXXMLDocument& document,
                                    const pf::Ref<KRXFeedDocument>& feedDocument);
