/*
 * Supplies a photo cycler with posters for one collection and tells it when the set of photos has
 * grown. The constructor settles the key photo from the cached item or else from the collection's
 * primary item, and queries the server when neither serves; the first focus sends a second query
 * for the shuffled photos. Both queries finish in _itemsQueryComplete, which fills _items and
 * posts GXProviderDataSetChangedNotification. Before a turn the cycler calls
 * cyclerWillCycleToItemAtIndex, which builds and keeps a poster, and cyclerItemAtIndex then hands
 * over that same poster if the index still matches.
 */
#include "photos/GXPhotoCollectionDataSource.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXStreamingPhotoAsset.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "photos/GXPhotoControlFactory.h"
#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

// Where a collection keeps the key photo once a query found it, so that later tiles of the same
// collection show it without asking again.
constexpr const char* kKeyAssetMediaItemKey = "GXPhotoCollectionKeyAssetMediaItem";
constexpr int kQueryPriority = 1;
constexpr uint64_t kShuffledPhotoCount = 30;

// Gives null when the value holds no KRXDataItem. Callers test the result before storing it, so
// _items has no null entries.
pf::Ref<GXStreamingPhotoAsset> assetForItemValue(const pf::Value& value, const pf::Ref<KRXDataClient>& client) {
    auto item = value.objectValueAs<KRXDataItem>();
    return item ? GXStreamingPhotoAsset::assetWithKRXMediaItemDataClient(item, client) : nullptr;
}

// A poster without a proxy counts as ready: there is no load to wait for, and a refusal would hold
// the cycler at its current photo. Availability is judged for the poster's own image size, since
// that is the one about to be drawn.
bool imageIsAvailable(const GXPosterControl& poster) {
    const auto& proxy = poster.imageProxy();
    if (!proxy) return true;
    if (auto available = proxy->imageForImageSizeIsAvailable(poster.imageSize()); available && *available) return true;
    // Asking for the image starts its load when it is not there yet.
    return bool(proxy->imageForImageSize(poster.imageSize()));
}

}  // namespace

GXPhotoCollectionDataSource::GXPhotoCollectionDataSource(pf::Ref<GXStreamingPhotoCollection> collection)
    : _collection(std::move(collection)), _controlFactory(GXPhotoControlFactory::make()) {
    // Room for the key photo and the 30 shuffled ones, 31 entries in all.
    _items.reserve(kShuffledPhotoCount + 1);
    const pf::Ref<KRXDataCollection>& platformCollection = _collection->krxCollection();
    if (!platformCollection) return;
    if (auto cached = assetForItemValue(platformCollection->objectForKey(kKeyAssetMediaItemKey), _collection->dataClient())) {
        _items.push_back(cached);
        return;
    }
    const pf::Value primary = platformCollection->valueForProperty(kKRXDataPropertyCollectionPrimaryItem);
    auto primaryItem = primary.objectValueAs<KRXDataItem>();
    // A faces tile is cropped to the face, so a primary item without the faces property does not
    // serve there. It falls through to the query, which asks for that property explicitly.
    const bool faces = _collection->collectionType() == GXMediaCollectionType::pixendraFaces();
    if (primaryItem && (!faces || !primaryItem->valueForProperty(kKRXDataPropertyFaces).isNull())) {
        if (auto asset = GXStreamingPhotoAsset::assetWithKRXMediaItemDataClient(primaryItem, _collection->dataClient())) {
            _items.push_back(asset);
            return;
        }
    }
    // The member is set before the query is submitted, because _itemsQueryComplete recognises a
    // query by comparing it with _keyItemQuery and _itemsQuery and drops one that matches neither.
    _keyItemQuery = _itemsQueryForCollectionRequestKeyAssetOnly(true);
    _submit(_keyItemQuery);
}

GXPhotoCollectionDataSource::~GXPhotoCollectionDataSource() {
    // _itemsQueryComplete sets a finished query's member back to null, so whatever is left here
    // has not been completed.
    for (auto* query : {_keyItemQuery.get(), _itemsQuery.get()}) {
        if (!query) continue;
        // The completion would otherwise still run, with this object gone.
        query->setCompletionFnContext(nullptr, nullptr);
        query->cancelProcessing();
    }
}

pf::IRef<GXSelectionHandler> GXPhotoCollectionDataSource::selectionHandler() const {
    return _controlFactory->selectionHandler();
}

void GXPhotoCollectionDataSource::setSelectionHandler(pf::IRef<GXSelectionHandler> handler) {
    _controlFactory->setSelectionHandler(std::move(handler));
}

pf::Ref<KRXDataQuery> GXPhotoCollectionDataSource::_itemsQueryForCollectionRequestKeyAssetOnly(bool keyAssetOnly) {
    const pf::Ref<KRXDataCollection>& platformCollection = _collection->krxCollection();
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    // The context is a bare pointer that does not keep this object alive, which is why the
    // destructor has to detach it from pending queries.
    query->setCompletionFnContext(&GXPhotoCollectionDataSource::_queryCompleted, this);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyMediaType, 0, pf::Value(pf::Ref<pf::Object>(kKRXDataTypePhoto))));
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyPhotoIncludeVideos, 0, 1));
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyID, 0, platformCollection->valueForProperty(kKRXDataPropertyID)));
    // Both kinds of query are limited to photos and videos of this collection. The key query
    // narrows that to the record ID of the primary item; the other one groups by the shuffle
    // property and takes the first 30 results.
    if (keyAssetOnly) {
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
            kKRXDataPropertyPhotoRecordID, 0, platformCollection->valueForProperty(kKRXDataPropertyCollectionPrimaryItemID)));
    } else {
        query->setGroupingProperty(kKRXDataPropertyPhotoShuffle);
        query->setGroupingDirection(1);
        query->setRange(KRXDataQueryMakeRange(0, kShuffledPhotoCount));
    }
    query->setProperties({kKRXDataPropertyPhotoRecordID, kKRXDataPropertyMediaType, kKRXDataPropertyDateCreated,
                          kKRXDataPropertyFaces});
    return query;
}

// Without a data client nothing is sent, so no completion follows and _items stays as it is.
void GXPhotoCollectionDataSource::_submit(const pf::Ref<KRXDataQuery>& query) {
    if (const auto& client = _collection->dataClient())
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, kQueryPriority, nullptr, nullptr);
}

void GXPhotoCollectionDataSource::_queryCompleted(KRXDataQuery* query, void* context) {
    static_cast<GXPhotoCollectionDataSource*>(context)->_itemsQueryComplete(query);
}

void GXPhotoCollectionDataSource::_itemsQueryComplete(KRXDataQuery* query) {
    // Observers of the notification posted at the end may let go of the tile and with it the last
    // reference to this object, so one is held until the method returns.
    pf::Ref<GXPhotoCollectionDataSource> protectedThis(this);
    const bool keyQuery = query == _keyItemQuery.get();
    if (!keyQuery && query != _itemsQuery.get()) return;
    std::vector<pf::Ref<GXStreamingPhotoAsset>> assets;
    const pf::Value results = query->results();
    for (size_t i = 0; i < results.count(); ++i)
        if (auto asset = assetForItemValue(results[i], _collection->dataClient())) assets.push_back(asset);
    bool changed = false;
    if (keyQuery) {
        _keyItemQuery = nullptr;
        // Exactly one match is accepted as the key photo; none or several change nothing. It goes
        // to the front because the shuffled photos may have arrived first: with 30 of them stored,
        // the key photo becomes index 0 and the count 31.
        if (assets.size() == 1) {
            _items.insert(_items.begin(), assets.front());
            if (const auto& platformCollection = _collection->krxCollection())
                platformCollection->setObjectForKey(pf::Value(pf::Ref<pf::Object>(assets.front()->mediaItem())),
                                                    kKeyAssetMediaItemKey);
            changed = true;
        }
    } else {
        _itemsQuery = nullptr;
        _items.insert(_items.end(), assets.begin(), assets.end());
        // Shuffled photos are stored in either case, but the change is announced only while the
        // cycler has the focus.
        changed = !assets.empty() && _cyclerFocused;
    }
    if (changed) pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProviderDataSetChangedNotification, this);
}

int32_t GXPhotoCollectionDataSource::numberOfItemsInCycler(GXCyclerControl&) {
    // With no photos yet the cycler is still told 1, so it asks for index 0 and gets a poster that
    // carries the title and default image.
    return std::max<int32_t>(1, int32_t(_items.size()));
}

pf::Ref<GXControl> GXPhotoCollectionDataSource::_controlForIndex(int32_t index, GXControl* currentControl,
                                                                 GXCyclerControl& cycler) {
    pf::Value datum;
    // An index outside _items leaves the datum null, which the factory accepts for a cycler and
    // turns into a poster without a photo.
    if (index >= 0 && size_t(index) < _items.size()) datum = pf::Value(pf::Ref<pf::Object>(_items[size_t(index)]));
    pf::Ref<GXControl> control = _controlFactory->controlForData(datum, currentControl, &cycler);
    if (auto* poster = dynamic_cast<GXPosterControl*>(control.get())) {
        // Replaces the factory's subtitle, which counts the assets of the collection object, with
        // the count the server reports. A count of 1 gives OneItemLabel; 12 gives
        // NumberOfItemsLabel formatted with 12.
        const pf::Value count = _collection->krxCollection()
                                    ? _collection->krxCollection()->valueForProperty(kKRXDataPropertyCollectionCount)
                                    : pf::Value();
        const std::string subtitle = count.intValue() == 1
                                         ? GXLocalizedString("OneItemLabel")
                                         : pf::format(GXLocalizedString("NumberOfItemsLabel"), int64_t(count.intValue()));
        poster->setNonAttributedSubtitle(&subtitle);
    }
    return control;
}

pf::Ref<GXControl> GXPhotoCollectionDataSource::cyclerItemAtIndex(GXCyclerControl& cycler, int32_t index) {
    pf::Ref<GXControl> control;
    // The prefetched poster is given away once and its index cleared, so a later request for the
    // same index builds a new one. If index 4 was prefetched but 2 is asked for, a poster for 2 is
    // built and the one for 4 stays kept.
    if (index == _prefetchControlIndex && _prefetchControl) {
        control = std::move(_prefetchControl);
        _prefetchControlIndex = kGXCyclerNotFound;
    } else {
        control = _controlForIndex(index, nullptr, cycler);
    }
    _currentControlIndex = index;
    return control;
}

std::optional<int32_t> GXPhotoCollectionDataSource::cyclerWillCycleToItemAtIndex(GXCyclerControl& cycler, int32_t index) {
    // Staying on the same item, or showing the first one, needs no prefetch and is agreed to at
    // once.
    if (index == _currentControlIndex || _currentControlIndex == kGXCyclerNotFound) return index;
    // A poster left from a refused turn is passed back in as the current control, so repeated
    // requests refill it instead of creating another.
    _prefetchControl = _controlForIndex(index, _prefetchControl.get(), cycler);
    _prefetchControlIndex = _prefetchControl ? index : kGXCyclerNotFound;
    auto* poster = dynamic_cast<GXPosterControl*>(_prefetchControl.get());
    // The cycler asks again on its next turn, by when the image may have come.
    if (poster && !imageIsAvailable(*poster)) return kGXCyclerNotFound;
    return index;
}

void GXPhotoCollectionDataSource::cyclerWasFocused(GXCyclerControl&) {
    // The flag is not reset, so the shuffled photos are requested once in this object's life,
    // however often the focus returns.
    if (!_itemsQueried) {
        _itemsQueried = true;
        _itemsQuery = _itemsQueryForCollectionRequestKeyAssetOnly(false);
        _submit(_itemsQuery);
    }
    _cyclerFocused = true;
}

void GXPhotoCollectionDataSource::cyclerWasUnfocused(GXCyclerControl&) { _cyclerFocused = false; }
