/*
 * Starts photo searches on the shared monitor and answers each with at most one provider for the
 * photos found. searchIgnoringCache notes the term as pending and observes the monitor's
 * completion notice; _searchComplete strikes the term off, wraps the photos in assets and a
 * collection, and posts the outcome. The observation lasts only while terms are pending.
 */
#include "photos/KRXFlickrSearchAgent.h"

#include "photos/KRXFlickrAsset.h"
#include "photos/KRXFlickrCollection.h"
#include "photos/KRXFlickrMonitor.h"
#include "photos/KRXFlickrProviderForCollection.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"

#include <vector>

KRXFlickrSearchAgent::~KRXFlickrSearchAgent() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void KRXFlickrSearchAgent::searchIgnoringCache(const std::string& term, bool) {
    KRXFlickrMonitor* monitor = KRXFlickrMonitor::sharedInstance();
    if (term.empty() || !monitor) return;
    // One observation however often the term is searched; the handler picks out this agent's terms.
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserverNameObject(this, KRXInternetPhotosMonitorSearchComplete, monitor);
    center->addObserverSelectorNameObject(this, &KRXFlickrSearchAgent::_searchComplete,
                                          KRXInternetPhotosMonitorSearchComplete, monitor);
    // Noted before the monitor is asked, so that a reply delivered during the call already finds
    // its term pending.
    _pendingTerms.insert(term);
    monitor->searchWithSearchTerm(term);
}

void KRXFlickrSearchAgent::_searchComplete(pf::Notification* notification) {
    const pf::Value& info = notification->userInfo();
    const pf::Value& termValue = info[KRXInternetPhotosMonitorSearchTerm];
    // erase() both tests and settles the term: a search of another agent erases nothing and is
    // ignored, and a term asked twice before its reply is answered once, since the set holds it
    // once.
    if (!termValue.isString() || !_pendingTerms.erase(termValue.stringValue())) return;
    const std::string term = termValue.stringValue();
    const pf::Value::Array& photos = info[KRXInternetPhotosMonitorSearchResults].arrayValue();
    std::vector<pf::IRef<GXProvider>> providers;
    if (!photos.empty()) {
        std::vector<pf::IRef<GXMediaAsset>> assets;
        for (const pf::Value& photo : photos) assets.push_back(pf::IRef<GXMediaAsset>(KRXFlickrAsset::assetWithAssetInfo(photo)));
        auto collection = pf::make<KRXFlickrCollection>(pf::Value::dictionary(
            {{"photosetID", KRXFlickrSearchResultsCollectionID}, {"title", term}, {"primaryPhotoInfo", photos.front()}}));
        collection->setMediaAssets(std::move(assets));
        // The photos were just fetched: the provider need not ask for them again.
        collection->setLastCheckedDate(pf::Date::now());
        if (auto provider = KRXFlickrProviderForCollection::providerForCollection(collection))
            providers.push_back(pf::IRef<GXProvider>(provider.object(), static_cast<GXProvider*>(provider.get())));
    }
    // Dropped before the outcome is posted, so a listener that starts the next search from within
    // the completion gets an observation that stays.
    if (_pendingTerms.empty())
        pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, KRXInternetPhotosMonitorSearchComplete,
                                                                          notification->object());
    postSearchComplete(term, providers);
}
