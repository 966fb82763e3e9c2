#pragma once

#include "store/catalog/KRXMusicStoreCatalogScreens.h"
#include "store/catalog/KRXVideoStorePage.h"

#include <vector>

class GXControl;

// The store's page screens as far as the Movies and TV Shows categories need them: a store page
// opened in the catalog screen is loaded on a worker and shown as the grid of its titles
// (KRXVideoStorePageControl); a page that does not load, is answered other than 2xx, is no
// property list or has no titles is announced without a control, so the catalog screen shows its
// error content. Store items play their previews as the top shelf's titles do. No item has
// extras. Installed once at start-up.
class KRXVideoStoreScreens final : public KRXMusicStoreCatalogScreens {
public:
    // Titles beyond these are not shown: a store page lists a few dozen.
    static constexpr size_t kMostTitles = 200;

    // Makes these the catalog agent's store screens; at start-up.
    static void installStartupService();
    static KRXVideoStoreScreens& shared();

    // The page a store object names: a URL string, request properties or an item dictionary's
    // "url"; null for anything else and for a URL that is no web URL.
    static pf::URL pageURLForStoreObject(const pf::Value& object);
    // The catalog screen's control for a page's titles; null without titles. Main thread.
    static pf::Ref<GXControl> controlForTitles(std::vector<KRXVideoStorePage::Title> titles);

    // KRXMusicStoreCatalogScreens. The outcome of a load is posted on the main thread with the
    // store object as the notification's object, exactly once.
    pf::Ref<pf::Object> controlForObjectMerchant(const pf::Value& object, const pf::Ref<GXMerchant>& merchant) override;
    void processResponseDocument(const pf::Ref<KRXURLDocument>& document) override;
    // Main thread: plays the item's preview for the appliance on screen, after its privacy
    // welcome when one is due; nothing for an item without a preview.
    void playStoreItem(const pf::Value& item) override;
    void playItem(const pf::Value& item) override { playStoreItem(item); }
    pf::Ref<GXController> extrasPageForStoreItemIgnoreParentalControls(const pf::Value& item,
                                                                       bool ignoreParentalControls) override;

private:
    KRXVideoStoreScreens() = default;
};
