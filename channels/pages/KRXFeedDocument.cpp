#include "channels/pages/KRXFeedDocument.h"

#include "channels/pages/KRXFeedMapTable.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/screens/KRXUpdatable.h"
#include "channels/script/KRXJSContext.h"
#include "platform/services/KRXXMLDocument.h"

namespace {
constexpr const char* kFeedDocumentKey = "FeedDocument";
}

KRXFeedDocument::KRXFeedDocument() = default;

KRXFeedDocument::~KRXFeedDocument() {
    if (_ownsJavascriptContext && _javaScriptContext) _javaScriptContext->destroy();
}

pf::Ref<KRXFeedRootElement> KRXFeedDocument::rootElement() const {
    std::lock_guard guard(_lock);
    return _rootElement;
}

void KRXFeedDocument::setRootElement(pf::Ref<KRXFeedRootElement> rootElement) {
    pf::Ref<KRXFeedRootElement> previous;
    std::lock_guard guard(_lock);
    previous = std::exchange(_rootElement, std::move(rootElement));
}

void KRXFeedDocument::setJavaScriptContext(pf::Ref<KRXJSContext> context) {
    _javaScriptContext = std::move(context);
}

pf::IRef<KRXUpdatable> KRXFeedDocument::feedController() const {
    std::lock_guard guard(_lock);
    return _feedController.strongRef();
}

void KRXFeedDocument::setFeedController(const pf::IRef<KRXUpdatable>& controller) {
    std::lock_guard guard(_lock);
    _feedController = controller;
}

pf::Ref<KRXFeedDocument> KRXFeedDocumentForObject(const pf::Ref<pf::Object>& object) {
    auto document = pf::dynamicCast<KRXXMLDocument>(object);
    if (!document) return nullptr;
    auto table = pf::dynamicCast<KRXFeedMapTable>(document->associatedObject());
    if (!table) return nullptr;
    return pf::dynamicCast<KRXFeedDocument>(table->objectForKey(kFeedDocumentKey));
}

void KRXFeedDocumentLinkXMLDocument(KRXXMLDocument& document,
                                    const pf::Ref<KRXFeedDocument>& feedDocument) {
    auto table = pf::make<KRXFeedMapTable>();
    table->setObjectForKey(feedDocument, kFeedDocumentKey);
    document.setAssociatedObject(std::move(table));
}
