#include "apps/store/KRXVideoStoreScreens.h"

#include "apps/store/KRXStoreTitlePlayback.h"
#include "apps/store/KRXVideoStorePageControl.h"
#include "channels/pages/KRXCatalogAgent.h"
#include "merchants/KRXURLDocument.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/QVURLRequestProperties.h"
#include "ui/controllers/GXController.h"
#include "ui/core/foundation/GXAsyncTask.h"

namespace {

// What controlForObjectMerchant answers: the load runs to its end whether or not the screen
// still holds this, and the screen stops listening when it goes.
class PageLoad final : public pf::Object {
private:
    ~PageLoad() override = default;
};

pf::URL webURL(const pf::URL& url) { return url && url.isHTTPFamilyURL() ? url : pf::URL(); }

// On the main thread: the page's control (none without titles) to the screen that waits for the
// store object.
void announceTitles(pf::Ref<pf::Object> storeObject, std::vector<KRXVideoStorePage::Title> titles) {
    KRXPerformBlockOnMainThread([storeObject = std::move(storeObject), titles = std::move(titles)]() mutable {
        pf::Value result = pf::Value::dictionary();
        pf::Ref<GXControl> control = KRXVideoStoreScreens::controlForTitles(std::move(titles));
        if (control) result.setObjectForKey(pf::Value(control), GXAsyncControlCreationResultKey);
        KRXPostNotificationOnMainThread(GXAsyncControlCreationNotification, storeObject, std::move(result));
        if (control) KRXPostNotificationOnMainThread(KRXVideoStorePageTitlesShownNotification, control);
    });
}

}  // namespace

void KRXVideoStoreScreens::installStartupService() { KRXMusicStoreCatalogScreens::setShared(&shared()); }

KRXVideoStoreScreens& KRXVideoStoreScreens::shared() {
    static KRXVideoStoreScreens* screens = new KRXVideoStoreScreens();
    return *screens;
}

pf::URL KRXVideoStoreScreens::pageURLForStoreObject(const pf::Value& object) {
    if (auto properties = object.objectValueAs<QVURLRequestProperties>()) return webURL(properties->url());
    if (object.isString()) return webURL(pf::URL::URLWithString(object.stringValue()));
    if (object.isDictionary() && object["url"].isString()) return webURL(pf::URL::URLWithString(object["url"].stringValue()));
    return pf::URL();
}

pf::Ref<GXControl> KRXVideoStoreScreens::controlForTitles(std::vector<KRXVideoStorePage::Title> titles) {
    if (titles.empty()) return nullptr;
    return pf::make<KRXVideoStorePageControl>(std::move(titles));
}

pf::Ref<pf::Object> KRXVideoStoreScreens::controlForObjectMerchant(const pf::Value& object, const pf::Ref<GXMerchant>&) {
    pf::Ref<pf::Object> storeObject = object.objectValue();
    const pf::URL page = pageURLForStoreObject(object);
    GXAsyncTask::taskWithBlock([storeObject, page] {
        std::vector<KRXVideoStorePage::Title> titles;
        // An object that names no page is answered as a page that failed, never left waiting.
        if (page) {
            if (std::optional<pf::Bytes> body = KRXVideoStorePage::loadPage(page))
                titles = KRXVideoStorePage::titlesOfPage(*body, kMostTitles);
        }
        announceTitles(storeObject, std::move(titles));
    })->run();
    return pf::make<PageLoad>();
}

void KRXVideoStoreScreens::processResponseDocument(const pf::Ref<KRXURLDocument>& document) {
    if (!document) return;
    const int32_t status = document->statusCode();
    // A document of content loaded elsewhere has no status; one the server refused shows nothing.
    const bool loaded = !document->error() && (status == 0 || (status >= 200 && status <= 299));
    std::vector<KRXVideoStorePage::Title> titles;
    if (loaded) titles = KRXVideoStorePage::titlesOfPageDictionary(document->propertyList(), kMostTitles);
    announceTitles(document->metadataForKey(kKRXCatalogLoadedMetadataKey).objectValue(), std::move(titles));
}

void KRXVideoStoreScreens::playStoreItem(const pf::Value& item) {
    // The item read as a page of its own gives the title (the first leaf) that a page would.
    std::vector<KRXVideoStorePage::Title> titles =
        KRXVideoStorePage::titlesOfPageDictionary(pf::Value::dictionary({{"items", pf::Value::array({item})}}), 1);
    if (titles.empty()) return;
    // The callers have no answer to give for an item without a preview: nothing plays.
    (void)KRXPlayStoreTitlePreview(KRXApplianceOnScreen(), titles.front());
}

// Left empty on the box: the store has no item pages on this box, so an item's extras have none
// to open; the caller pushes nothing.
pf::Ref<GXController> KRXVideoStoreScreens::extrasPageForStoreItemIgnoreParentalControls(const pf::Value&, bool) {
    return nullptr;
}
