#include "channels/pages/KRXFeedCatalogAgent.h"

#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "channels/pages/KRXFeedAuthenticationElement.h"
#include "channels/pages/KRXFeedAuthenticationResources.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/pages/KRXVideoAsset.h"
#include "channels/screens/KRXFeedAuthenticationResourcesMakers.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedController.h"
#include "channels/script/KRXFeedMerchant.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/store/QVURLRequestProperties.h"
#include "settings/store/KRXSettingsFacade.h"
#include "merchants/GXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXURLDocument.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <optional>
#include <string>

namespace {

// A page that could not be shown, as the log and the alert tell it.
struct PageFailure {
    std::string title;
    std::string url;
    std::string description;
};

pf::Ref<GXControl> alertForFailure(const PageFailure& failure) {
    auto alert = GXAlertControl::alertOfType(3);
    const pf::Value attributes = GXTextAttributesForFontStyle(18, 0, nullptr, 0, 1);
    alert->setPrimaryTextWithAttributes(failure.title, attributes);
    alert->setSecondaryTextWithAttributes(pf::format("%@\n\n%@", failure.url, failure.description), attributes);
    return alert;
}

// On the main thread: the page's control (or the failure's alert in the developer mode for
// user-added sites), announced to the screen that asked.
void announcePage(const pf::Ref<KRXURLDocument>& response, const pf::Ref<pf::Object>& token,
                  const pf::Ref<KRXFeedDocument>& page, const std::optional<PageFailure>& failure) {
    pf::Ref<GXControl> control;
    if (failure) {
        if (KRXSettingsFacade::sharedInstance()->addSiteIsEnabled()) control = alertForFailure(*failure);
    } else if (pf::Ref<KRXFeedRootElement> root = page->rootElement()) {
        control = KRXFeedControlFactory::controlForFeedElement(*root);
        if (auto controller = pf::dynamicCast<KRXFeedController>(control)) {
            controller->setFeedDocument(page);
            page->setFeedController(pf::IRef<KRXUpdatable>(controller.get()));
        }
    }
    pf::Value result = pf::Value::dictionary();
    if (control) {
        if (pf::Ref<GXMerchant> merchant = GXMerchant::merchantForObject(*response)) merchant->assignToControl(*control);
        result.setObjectForKey(pf::Value(control), GXAsyncControlCreationResultKey);
        if (!failure) result.setObjectForKey(pf::Value(page), KRXMusicStoreControlData);
    }
    KRXPostNotificationOnMainThread(GXAsyncControlCreationNotification, token, std::move(result));
}

// What scripts' page dictionaries ask of the channel agent: play a video asset, or make the
// item's control with its channel.
class ScriptItemAgent final : public KRXFeedCatalogAgentInterface {
public:
    void playItem(const pf::Value& item) override {
        pf::Ref<GXMediaPlayerManager> manager = GXMediaPlayerManager::sharedInstance();
        pf::Ref<pf::Error> error;
        pf::Ref<GXMediaPlayer> player = manager->playerForMediaAsset(pf::make<KRXVideoAsset>(item), &error);
        if (!player) {
            _KRXLog(3, "FEED_PARSER", "No player for the video asset: %@",
                    error ? error->localizedDescription() : std::string("(no error)"));
            return;
        }
        manager->presentPlayer(player);
    }
    pf::Ref<pf::Object> controlForItem(const pf::Value& item) override {
        return KRXFeedControlFactory::controlForDictionaryMerchant(item, GXMerchant::merchantForObject(item));
    }
};

}  // namespace

void KRXFeedCatalogAgent::installStartupService() {
    static ScriptItemAgent* items = new ScriptItemAgent();
    KRXFeedCatalogAgentInterface::setShared(items);
    KRXFeedAuthenticationResourcesMakers makers;
    makers.forElement = [](KRXFeedAuthenticationElement& element) -> pf::IRef<GXAuthenticationResources> {
        return pf::IRef<GXAuthenticationResources>(pf::make<FeedElementResources>(pf::Ref<KRXFeedAuthenticationElement>(&element)));
    };
    makers.forDictionary = [](const pf::Value& resources, const pf::Ref<GXMerchant>& merchant) -> pf::IRef<GXAuthenticationResources> {
        return pf::IRef<GXAuthenticationResources>(pf::make<PlistResources>(resources, pf::dynamicCast<KRXMerchant>(merchant)));
    };
    KRXFeedAuthenticationResourcesMakers::install(std::move(makers));
    KRXMerchantCoordinator::setChannelAuthenticationResourcesMaker(
        [](const pf::Ref<KRXMerchant>& merchant) -> pf::IRef<GXAuthenticationResources> {
            return pf::IRef<GXAuthenticationResources>(KRXFeedAuthenticationResources::resourcesWithMerchant(merchant));
        });
}

KRXCatalogAgent* KRXCatalogAgent::agentForMerchant(const pf::Ref<GXMerchant>& merchant) {
    if (!merchant) return nullptr;
    if (merchant == GXMerchant::lmrs()) return storeAgent();
    if (pf::dynamicCast<KRXFeedMerchant>(merchant)) return &KRXFeedCatalogAgent::shared();
    return nullptr;
}

std::string KRXFeedCatalogAgent::titleForPageErrorCode(int64_t code) {
    if (code == kKRXFeedDocumentErrorValidation) return "Validation Error";
    if (code == 3) return "Script Error";
    return "Parse Error";
}

KRXFeedCatalogAgent& KRXFeedCatalogAgent::shared() {
    static KRXFeedCatalogAgent* agent = new KRXFeedCatalogAgent();
    return *agent;
}

std::string KRXFeedCatalogAgent::displayURLForMetadata(const pf::Value& metadata) {
    std::optional<pf::URL> url;
    if (auto properties = metadata.objectValueAs<QVURLRequestProperties>()) url = properties->url();
    else if (metadata.isString()) url = pf::URL::URLWithString(metadata.stringValue());
    if (!url || url->scheme().empty() || url->host().empty())
        return metadata.isString() ? metadata.stringValue() : metadata.description();
    std::string text = url->scheme() + "://" + url->host();
    if (url->port() >= 0) text += ":" + std::to_string(url->port());
    return text + url->percentEncodedPath();
}

pf::Ref<pf::Object> KRXFeedCatalogAgent::controlForObjectMerchant(const pf::Value& object,
                                                                 const pf::Ref<GXMerchant>& merchant) {
    auto properties = object.objectValueAs<QVURLRequestProperties>();
    if (!properties) {
        KRXCatalogAgent* store = storeAgent();
        return store ? store->controlForObjectMerchant(object, merchant) : nullptr;
    }
    pf::Ref<KRXURLDocument> document = KRXURLDocument::documentWithRequestPropertiesForMerchant(properties, merchant);
    if (!document) return nullptr;
    document->setMetadataForKey(object, kKRXCatalogLoadedMetadataKey);
    // The loading document keeps itself alive; a cancelled one never answers.
    pf::Weak<KRXURLDocument> weak(document);
    document->loadWithReponseBlock([weak] {
        if (pf::Ref<KRXURLDocument> loaded = weak.strongRef()) shared().processResponseDocument(loaded);
    });
    return document;
}

void KRXFeedCatalogAgent::processResponseDocument(const pf::Ref<KRXURLDocument>& document) {
    if (!document) return;
    const pf::Value metadata = document->metadataForKey(kKRXCatalogLoadedMetadataKey);
    const pf::Ref<pf::Object> token = metadata.objectValue();
    if (document->statusCode() == 401) {
        KRXPostNotificationOnMainThread(GXAsyncControlRequiresAuthentication, token, pf::Value::dictionary());
        return;
    }
    // Head scripts block the building queue until they have run.
    pf::DispatchQueue::global()->async([document, metadata, token] {
        pf::Ref<pf::Error> error;
        pf::Ref<KRXFeedDocument> page = KRXFeedDocumentFactory::feedDocumentFromURLDocumentError(*document, &error);
        if (!error && !page) {
            // A property list: the store's pages.
            pf::DispatchQueue::main()->async([document] {
                if (KRXCatalogAgent* store = storeAgent()) store->processResponseDocument(document);
            });
            return;
        }
        std::optional<PageFailure> failure;
        if (error || !page->rootElement()) {
            PageFailure f;
            f.title = KRXFeedCatalogAgent::titleForPageErrorCode(error ? error->code() : kKRXFeedDocumentErrorOther);
            f.description = error ? error->localizedDescription() : std::string("The page has no root element.");
            f.url = displayURLForMetadata(metadata);
            if (pf::Ref<pf::Error> loadError = document->error()) {
                f.title = std::to_string(document->statusCode());
                f.description = loadError->localizedDescription();
            }
            _KRXLog(3, "FEED_PARSER", "%@ in %@: %@", f.title, f.url, f.description);
            failure = std::move(f);
        }
        KRXPerformBlockOnMainThread([document, token, page, failure] { announcePage(document, token, page, failure); });
    });
}

void KRXFeedCatalogAgent::playStoreItem(const pf::Value& item) {
    if (KRXCatalogAgent* store = storeAgent()) store->playStoreItem(item);
}

void KRXFeedCatalogAgent::playItem(const pf::Value& item) {
    if (KRXCatalogAgent* store = storeAgent()) store->playItem(item);
}
