/*
 * Brings trick-play configurations into one dictionary form, whether they are fetched from a URL
 * or already in hand. loadConfiguration tries the fetched document as a property list and then as
 * a channel page, while configurationFromObject makes the same choice for a value. Both pass page
 * elements through configurationFromElement, and failures end in an empty value rather than an
 * error.
 */
#include "channels/pages/KRXTrickPlayConfigurationLoader.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/pages/KRXFeedTrickPlayConfigElement.h"
#include "merchants/GXMerchant.h"
#include "merchants/KRXURLDocument.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/QVURLRequestProperties.h"

#include <memory>

pf::Value KRXTrickPlayConfigurationLoader::configurationFromElement(const KRXFeedTrickPlayConfigElement& element) {
    pf::Value configuration = pf::Value::dictionary({
        {"frameTimeDifferenceInSeconds", element.frameTimeDifferenceInSeconds()},
        {"trickplay-count", int64_t(element.trickPlayCount())},
        {"one-based-naming-scheme", element.oneBasedNamingScheme()},
    });
    // The URL and the name format are written only when the element has them, so a missing key
    // means that the page gave none. The three entries above are always present.
    if (element.trickPlayURL()) configuration.setObjectForKey(*element.trickPlayURL(), "trickplay-url");
    if (element.thumbnailNameFormat())
        configuration.setObjectForKey(*element.thumbnailNameFormat(), "thumbnail-name-format");
    return configuration;
}

pf::Value KRXTrickPlayConfigurationLoader::configurationFromObject(const pf::Value& value) {
    if (value.isDictionary()) return value;
    if (auto element = value.objectValueAs<KRXFeedTrickPlayConfigElement>()) return configurationFromElement(*element);
    return {};
}

void KRXTrickPlayConfigurationLoader::loadConfiguration(const std::string& url, GXMerchantInterface* merchant,
                                                        Completion completion) {
    pf::URL parsed = pf::URL::URLWithString(url);
    // One answer whatever happens, always on the main thread.
    auto answer = [completion](pf::Value configuration) {
        pf::RunLoop::performOnMainThread([completion, configuration] { completion(configuration); });
    };
    if (!parsed) {
        answer({});
        return;
    }
    // A merchant that is not a GXMerchant gives a null owner, and the document is then requested
    // without one.
    pf::Ref<GXMerchant> owner(dynamic_cast<GXMerchant*>(merchant));
    pf::Ref<KRXURLDocument> document =
        KRXURLDocument::documentWithRequestPropertiesForMerchant(pf::make<QVURLRequestProperties>(parsed), owner);
    if (!document) {
        answer({});
        return;
    }
    // The document keeps itself alive while it loads; the block must not keep it past that.
    KRXURLDocument* loading = document.get();
    document->loadWithReponseBlock([loading, answer] {
        // Only a successful answer is a configuration: an error page's body is none.
        const int32_t status = loading->statusCode();
        // A status of 0 fails this test as well, unlike in the event group fetch of KRXVideoAsset,
        // which lets it through.
        if (loading->error() || status < 200 || status > 299) {
            answer({});
            return;
        }
        pf::Value plist = loading->propertyList();
        // A dictionary is passed on without a check of its keys. Anything else, an array included,
        // goes on to the page parser.
        if (plist.isDictionary()) {
            answer(plist);
            return;
        }
        pf::Ref<pf::Error> error;
        pf::Ref<KRXFeedDocument> page = KRXFeedDocumentFactory::feedDocumentFromURLDocumentError(*loading, &error);
        pf::Ref<KRXFeedRootElement> root = page ? page->rootElement() : nullptr;
        auto* element = dynamic_cast<KRXFeedTrickPlayConfigElement*>(root.get());
        // The parse error is not passed on: a page that cannot be parsed and a page with another
        // root both give the empty value.
        answer(element ? configurationFromElement(*element) : pf::Value());
    });
}
