#include "channels/pages/KRXFeedDocumentFactory.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSDocument.h"
#include "merchants/KRXURLDocument.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "platform/services/KRXXMLSchema.h"

#include <semaphore>

namespace {

constexpr const char* kOriginalURLKey = "catalogagent.internal.original-url";

std::vector<std::string> headScripts(const KRXXMLDocument& document) {
    std::vector<std::string> scripts;
    auto root = document.rootElement();
    auto head = root ? root->childElementByName("head") : nullptr;
    if (!head) return scripts;
    for (const auto& script : head->childElementsByName("script"))
        if (auto source = script->attributeValueForName("src")) scripts.push_back(*source);
    return scripts;
}

std::optional<pf::URL> urlFromValue(const pf::Value& value) {
    if (!value.isString()) return std::nullopt;
    auto url = pf::URL::URLWithString(value.stringValue(""));
    if (!url) return std::nullopt;
    return url;
}

}  // namespace

pf::Ref<KRXFeedDocument> KRXFeedDocumentFactory::feedDocumentFromURLDocumentError(
    const KRXURLDocument& document, pf::Ref<pf::Error>* error) {
    if (!document.propertyList().isNull()) return _feedDocumentWithPlistError(document, error);
    return _feedDocumentWithXMLError(document, error);
}

pf::Ref<KRXFeedDocument> KRXFeedDocumentFactory::_feedDocumentWithPlistError(
    const KRXURLDocument&, pf::Ref<pf::Error>*) {
    // Property-list pages belong to the store's catalog agent.
    return nullptr;
}

pf::Ref<KRXFeedDocument> KRXFeedDocumentFactory::_feedDocumentWithXMLError(
    const KRXURLDocument& document, pf::Ref<pf::Error>* error) {
    const pf::Bytes& content = document.content();
    return feedDocumentWithXMLDataMerchantSourceURLError(
        std::string_view(reinterpret_cast<const char*>(content.data()), content.size()),
        GXMerchant::merchantForObject(document), urlFromValue(document.metadataForKey(kOriginalURLKey)),
        error);
}

pf::Ref<KRXFeedDocument> KRXFeedDocumentFactory::feedDocumentWithXMLDataMerchantSourceURLError(
    std::string_view data, const pf::Ref<GXMerchant>& merchant,
    const std::optional<pf::URL>& sourceURL, pf::Ref<pf::Error>* error) {
    if (!pf::dynamicCast<KRXFeedMerchant>(merchant)) return nullptr;
    pf::Ref<pf::Error> xmlError;
    auto document = KRXXMLDocument::initWithDataError(data, &xmlError);
    if (!document) {
        if (xmlError) pf::setError(error, _feedDocumentErrorFromXMLError(*xmlError));
        return nullptr;
    }
    return feedDocumentWithXMLDocumentMerchantSourceURLError(document, merchant, sourceURL, error);
}

pf::Ref<KRXFeedDocument> KRXFeedDocumentFactory::feedDocumentWithXMLDocumentMerchantSourceURLError(
    const pf::Ref<KRXXMLDocument>& document, const pf::Ref<GXMerchant>& merchant,
    const std::optional<pf::URL>& sourceURL, pf::Ref<pf::Error>* error) {
    return feedDocumentWithXMLDocumentMerchantSourceURLJsContextJsXMLDocumentError(
        document, merchant, sourceURL, nullptr, nullptr, error);
}

pf::Ref<KRXFeedDocument>
KRXFeedDocumentFactory::feedDocumentWithXMLDocumentMerchantSourceURLJsContextJsXMLDocumentError(
    const pf::Ref<KRXXMLDocument>& document, const pf::Ref<GXMerchant>& merchant,
    const std::optional<pf::URL>& sourceURL, const pf::Ref<KRXJSContext>& jsContext,
    const pf::Ref<KRXXMLDocument>& jsXMLDocument, pf::Ref<pf::Error>* error) {
    auto feedMerchant = pf::dynamicCast<KRXFeedMerchant>(merchant);
    if (!feedMerchant) return nullptr;
    auto feedDocument = KRXBaseFeedDocumentFactory::feedDocumentWithXMLDocumentMerchantSourceURLError(
        document, feedMerchant, sourceURL, error);
    if (!feedDocument) return nullptr;

    const std::vector<std::string> scripts = headScripts(*document);
    // Each head script's completion arrives on the main thread: waiting for it there would never
    // end, in any build.
    if (!scripts.empty() && KRXIsMainThread()) {
        _KRXForceLog(5, "GXLog", "A page with head scripts was built on the main thread.");
        pf::setError(error, pf::Error::withDescription(
                                KRXFeedDocumentErrorDomain, kKRXFeedDocumentErrorOther,
                                "Pages with head scripts are not built on the main thread."));
        return nullptr;
    }

    pf::Ref<KRXJSContext> context = jsContext;
    const bool owns = !context;
    if (context) {
        if (jsXMLDocument) KRXFeedDocumentLinkXMLDocument(*jsXMLDocument, feedDocument);
    } else {
        KRXFeedDocumentLinkXMLDocument(*document, feedDocument);
        context = KRXJSContext::contextWithConfigurationMerchantFeedDocument(
            KRXJSContext::kKRXJSContextConfigurationPage, feedMerchant, feedDocument);
        if (context) {
            pf::Ref<KRXJSDocument> scriptDocument =
                KRXJSDocument::documentInContextWithDocumentWithSchema(*context, document, krxSchema());
            // Queued before the head scripts, so they find their page's document.
            context->evaluate([scriptDocument](JSContextRef js) {
                KRXJSSetProperty(js, JSContextGetGlobalObject(js), "document",
                                 scriptDocument->jsCopyObjectWithContextWithException(js, nullptr),
                                 kJSPropertyAttributeDontDelete, nullptr);
            });
        }
    }
    if (context && !scripts.empty()) _evaluateScriptsInContext(scripts, *context);

    feedDocument->setOwnsJavascriptContext(owns && context);
    feedDocument->setJavaScriptContext(std::move(context));
    return feedDocument;
}

void KRXFeedDocumentFactory::_evaluateScriptsInContext(const std::vector<std::string>& scripts,
                                                       KRXJSContext& context) {
    for (const std::string& text : scripts) {
        auto url = pf::URL::URLWithString(text);
        if (!url) continue;
        // Scripts are code from outside: only a connection that proves its server may bring them.
        if (url.scheme() != "https") {
            _KRXLog(3, "FEED_PARSER", "Can't load an unsecure JavaScript URL: %@",
                    url.scheme() + "://" + url.host() + url.path());
            continue;
        }
        // The semaphore lives until the wait ends; the completion runs exactly once.
        auto done = std::make_shared<std::binary_semaphore>(0);
        context.evaluateScriptAtURLCompletionHandler(url, [done](bool) { done->release(); });
        done->acquire();
    }
}

bool KRXFeedDocumentFactory::updateFeedDocumentWithXMLDocumentError(
    KRXFeedDocument& feedDocument, const pf::Ref<KRXXMLDocument>& document,
    pf::Ref<pf::Error>* error) {
    if (!document) {
        pf::setError(error, pf::Error::withDescription(KRXFeedDocumentErrorDomain,
                                                       kKRXFeedDocumentErrorOther,
                                                       "There is no page."));
        return false;
    }
    auto rootXML = _validatedPageRootXML(*document, error);
    if (!rootXML) return false;
    auto current = feedDocument.rootElement();
    auto root = pf::dynamicCast<KRXFeedRootElement>(
        KRXFeedElementFactory::elementWithXMLElementMerchantParent(
            *rootXML, current ? current->merchant() : nullptr, nullptr));
    if (!root) {
        pf::setError(error, pf::Error::withDescription(
                                KRXFeedDocumentErrorDomain, kKRXFeedDocumentErrorOther,
                                "The page's first element is not a page root."));
        return false;
    }
    if (current) root->setOriginalURL(current->originalURL());
    root->setOwner(pf::Ref<KRXFeedDocument>(&feedDocument));
    feedDocument.setRootElement(std::move(root));
    return true;
}
