/*
 * Shows either the cloud photo collections of one type or the photos of one album in a grid, and
 * swaps in a wait prompt or a full-screen view when needed. A query sent on push fills
 * _resultData, which the grid and the full-screen view index by the same position. Selecting an
 * item opens its album, hands it to a caller's block or shows it full screen, while playing starts
 * a movie or a slideshow. Change notices from the data client mark the data stale, and the query
 * then runs again at once or on the next activation.
 */
#include "photos/KRXDPAPPhotoBrowserController.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXStreamingPhotoAsset.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "media/player/GXMediaPlayerManager.h"
#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserController.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "photos/GXPhotoControlFactory.h"
#include "photos/GXSlideshowSettingsController.h"
#include "photos/KRXPhotoBrowserView.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXListControlInterface.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>

namespace {

constexpr int32_t kSelectionSound = 1;
constexpr int32_t kLimitSound = 17;
constexpr int32_t kNothingToPlaySound = 18;
// Any other client status sends the stack back to its root controller.
constexpr int32_t kConnected = 2;
constexpr uint32_t kSharedPhotoLibraryClientType = 4;
// Seconds until the wait prompt takes over the view. A result that arrives sooner cancels the
// timer, so a quick load shows no prompt.
constexpr double kSpinnerDelay = 1.5;

// Columns and design heights of each kind of grid.
struct GridLook {
    int32_t columns;
    float itemHeight;
};
constexpr GridLook kCollectionLook{7, 146};
constexpr GridLook kEventsLook{5, 259};
constexpr GridLook kFacesLook{5, 202};

pf::Value photoType() { return pf::Value(pf::Ref<pf::Object>(kKRXDataTypePhoto)); }

// Both the list query and an album's refresh ask for these: a refreshed collection replaces
// _collection, and the header then reads its name and count from it.
void addPhotoCollectionQueryProperties(KRXDataQuery& query) {
    for (const char* property : {kKRXDataPropertyName, kKRXDataPropertyCollectionType, kKRXDataPropertyCollectionCount,
                                 kKRXDataPropertyCollectionPrimaryItemID, kKRXDataPropertyCollectionPrimaryItem})
        query.addProperty(property);
}

// A dropped query's completion may already wait on the main run loop: it must not reach a
// controller that is gone.
void detach(KRXDataQuery& query) {
    // The function is cleared before the cancel, so a completion set off by the cancel itself
    // finds nothing to call.
    query.setCompletionFnContext(nullptr, nullptr);
    query.cancelProcessing();
}

// No completion handler is passed here. A result comes back through the function set on the query
// itself, and a query without one has to be read later through its results().
void submit(const pf::Ref<KRXDataClient>& client, const pf::Ref<KRXDataQuery>& query) {
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, nullptr, nullptr);
}

bool isMovie(const GXMediaAsset& asset) {
    auto type = asset.mediaType();
    return type && type->isKindOfMediaType(GXMediaType::movie().get());
}

// Takes only the photo type itself, by identity or equality, whereas isMovie also takes the kinds
// below movie. An asset without a media type is neither.
bool isPhoto(const GXMediaAsset& asset) {
    auto type = asset.mediaType();
    auto photo = GXMediaType::photo();
    return type && (type.get() == photo.get() || type->isEqual(*photo));
}

}  // namespace

KRXDPAPPhotoBrowserController::KRXDPAPPhotoBrowserController() = default;

// The queries hold this controller as a bare context pointer, so they have to be detached before
// it goes.
KRXDPAPPhotoBrowserController::~KRXDPAPPhotoBrowserController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_spinnerTimer) _spinnerTimer->invalidate();
    _dropPendingQueries();
}

pf::Ref<KRXDPAPPhotoBrowserController> KRXDPAPPhotoBrowserController::controllerForCollectionTypeDataClient(
    std::string collectionType, pf::Ref<KRXDataClient> dataClient) {
    auto controller = pf::make<KRXDPAPPhotoBrowserController>();
    controller->initWithCollectionTypeCollectionDataClient(std::move(collectionType), nullptr, std::move(dataClient));
    return controller;
}

pf::Ref<KRXDPAPPhotoBrowserController> KRXDPAPPhotoBrowserController::controllerForCollectionDataClient(
    pf::Ref<KRXDataCollection> collection, pf::Ref<KRXDataClient> dataClient) {
    auto controller = pf::make<KRXDPAPPhotoBrowserController>();
    controller->initWithCollectionTypeCollectionDataClient("", std::move(collection), std::move(dataClient));
    return controller;
}

// Must run once, right after construction. The type and the collection are stored first because
// _kind() and the view's style are worked out from them, and the view has to exist before the grid
// and the buttons can be set up.
void KRXDPAPPhotoBrowserController::initWithCollectionTypeCollectionDataClient(std::string collectionType,
                                                                             pf::Ref<KRXDataCollection> collection,
                                                                             pf::Ref<KRXDataClient> dataClient) {
    _dataClient = std::move(dataClient);
    _collectionType = std::move(collectionType);
    _collection = std::move(collection);
    _resultData.clear();
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &KRXDPAPPhotoBrowserController::_dataClientDataUpdated,
                                          kKRXDataClientDataUpdateNotification, _dataClient.get());
    center->addObserverSelectorNameObject(this, &KRXDPAPPhotoBrowserController::_dataClientStatusChanged,
                                          kKRXDataClientStatusDidChangeNotification, _dataClient.get());

    // Kept by ordinary albums and by lists that are neither events nor faces. Only an album whose
    // own type is the all-photos one gets the all-photos style below.
    int32_t style = KRXPhotoBrowserViewStyleAlbumWithSlideshow;
    switch (_kind()) {
    case Kind::Events: style = KRXPhotoBrowserViewStyleEvents; break;
    case Kind::Faces: style = KRXPhotoBrowserViewStyleFaces; break;
    case Kind::Collection:
        if (_collection && _collection->valueForProperty(kKRXDataPropertyCollectionType).stringValue() ==
                               kKRXDataPropertyCollectionTypePhotoAll)
            style = KRXPhotoBrowserViewStyleAllPhotos;
        break;
    }
    _photoBrowserView = KRXPhotoBrowserView::photoBrowserViewWithStyle(style);
    pf::Ref<KRXDPAPPhotoBrowserController> self(this);
    // The grid gets weak references because the controller owns the view that holds it; strong
    // ones would keep both alive for good.
    _photoBrowserView->gridView()->setDataSource(pf::IWeak<GXGridViewDataSource>(self));
    _photoBrowserView->gridView()->setDelegate(pf::IWeak<GXGridViewDelegate>(self));
    if (GXPhotoBrowserBannerButton* slideshow = _photoBrowserView->slideshowButton()) {
        pf::Weak<KRXDPAPPhotoBrowserController> weak(this);
        slideshow->setSelectionHandler(pf::IRef<GXSelectionHandler>(
            GXInvocationSelectionHandler::handlerWithInvocation([weak](GXControl& control) {
                auto strong = weak.strongRef();
                return strong && strong->_handleSlideshowSelection(control);
            })));
    }
    // Neither block is set yet at this point. Setting one later runs this again.
    _updateButtons();
    _controlFactory = GXPhotoControlFactory::make();
    // The tiles get no handler of their own, as selection is dealt with in
    // gridDidSelectItemAtIndex.
    _controlFactory->setSelectionHandler(nullptr);
    center->addObserverSelectorNameObject(this, &KRXDPAPPhotoBrowserController::_screensaverPhotosDidChange,
                                          KRXSettingsFacadeScreenSaverArchiveChangedNotification, nullptr);
}

// Decides style, columns and row height. An album has no collection type and so comes out as
// Collection, as does a list of any type not named here.
KRXDPAPPhotoBrowserController::Kind KRXDPAPPhotoBrowserController::_kind() const {
    if (_collectionType == kKRXDataPropertyCollectionTypePhotoEvent) return Kind::Events;
    if (_collectionType == kKRXDataPropertyCollectionTypePhotoFaces) return Kind::Faces;
    return Kind::Collection;
}

void KRXDPAPPhotoBrowserController::setScreenSaverSetCollectionBlock(CollectionBlock block) {
    _screenSaverSetCollectionBlock = std::move(block);
    _updateButtons();
}

// Single-photo mode takes the buttons off the header, so they are rebuilt whenever the block
// changes.
void KRXDPAPPhotoBrowserController::setSinglePhotoSelectionBlock(PhotoBlock block) {
    _singlePhotoSelectionBlock = std::move(block);
    _updateButtons();
}

// Replacing a query detaches the old one, so that a late answer cannot overwrite newer data.
// Passing the query already pending changes nothing; without that test it would be cancelled while
// still wanted.
void KRXDPAPPhotoBrowserController::setPendingDataQuery(pf::Ref<KRXDataQuery> query) {
    if (_pendingDataQuery == query) return;
    if (_pendingDataQuery) detach(*_pendingDataQuery);
    _pendingDataQuery = std::move(query);
}

void KRXDPAPPhotoBrowserController::setPendingCollectionMetaDataQuery(pf::Ref<KRXDataQuery> query) {
    if (_pendingCollectionMetaDataQuery == query) return;
    if (_pendingCollectionMetaDataQuery) detach(*_pendingCollectionMetaDataQuery);
    _pendingCollectionMetaDataQuery = std::move(query);
}

void KRXDPAPPhotoBrowserController::_dropPendingQueries() {
    setPendingDataQuery(nullptr);
    setPendingCollectionMetaDataQuery(nullptr);
}

// Queries.

void KRXDPAPPhotoBrowserController::_executeDataQuery() {
    // Builds one of two queries: with a collection type, the collections of that type; otherwise
    // the items of the one album. With neither, or without a client, nothing is sent.
    if (!_dataClient) return;
    pf::Ref<KRXDataQuery> query;
    if (!_collectionType.empty()) {
        query = pf::make<KRXDataQuery>(2);
        query->addDataQueryFilter(
            KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyCollectionType, 0, pf::Value(_collectionType)));
        addPhotoCollectionQueryProperties(*query);
    } else if (_collection) {
        const pf::Value collectionID = _collection->valueForProperty(kKRXDataPropertyID);
        if (_dataRequiresUpdate) {
            // The album's own name and count may have changed too.
            auto meta = pf::make<KRXDataQuery>(2);
            meta->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, 0, photoType()));
            meta->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyID, 0, collectionID));
            addPhotoCollectionQueryProperties(*meta);
            // This query gets no completion function. _dataQueryComplete reads its results when
            // the album's items arrive, so it is sent ahead of the item query.
            setPendingCollectionMetaDataQuery(meta);
            submit(_dataClient, meta);
        }
        query = pf::make<KRXDataQuery>(1);
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyID, 0, collectionID));
        // Videos come along with the photos, which is why _photos() has to sift them out before a
        // slideshow.
        query->addDataQueryFilter(
            KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyPhotoIncludeVideos, 0, pf::Value(int64_t(1))));
        for (const char* property : {kKRXDataPropertyPhotoRecordID, kKRXDataPropertyMediaType, kKRXDataPropertyDateCreated,
                                     kKRXDataPropertyFaces, kKRXDataPropertyDuration, kKRXDataPropertyMediaItemPlaybackURL})
            query->addProperty(property);
    } else {
        return;
    }
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, 0, photoType()));
    // The context is an untyped pointer that keeps nothing alive. Whoever drops the query early
    // must go through detach.
    query->setCompletionFnContext(&KRXDPAPPhotoBrowserController::_dataQueryCompleteFn, this);
    // Stored before it is submitted, since _dataQueryComplete ignores a query that is not the
    // pending one and an early answer would be lost.
    setPendingDataQuery(query);
    submit(_dataClient, query);
}

void KRXDPAPPhotoBrowserController::_dataQueryCompleteFn(KRXDataQuery* query, void* context) {
    static_cast<KRXDPAPPhotoBrowserController*>(context)->_dataQueryComplete(query);
}

void KRXDPAPPhotoBrowserController::_dataQueryComplete(KRXDataQuery* query) {
    // A query that was replaced while its completion was on the way fails this test, and its
    // results are ignored.
    if (!query || query != _pendingDataQuery.get()) return;
    // Leaving the stack may release the last reference to this controller while the method is
    // still running.
    pf::Ref<KRXDPAPPhotoBrowserController> protectedThis(this);
    const pf::Value::Array& results = query->results().arrayValue();
    if (results.empty()) {
        // The empty album or list goes away, whatever stands above it.
        if (GXControllerStack* owner = stack()) owner->removeController(pf::Ref<GXController>(this));
        return;
    }
    std::vector<pf::Ref<pf::Object>> wrapped;
    if (_collectionType.empty()) {
        if (_pendingCollectionMetaDataQuery) {
            const pf::Value::Array& meta = _pendingCollectionMetaDataQuery->results().arrayValue();
            // Only an answer of exactly one collection replaces the album. Otherwise the old one
            // stays, with its old name and count.
            if (meta.size() == 1)
                if (auto fresh = meta.front().objectValueAs<KRXDataCollection>()) _collection = fresh;
        }
        // Results that are not data items, or that yield no asset, are left out. _resultData can
        // thus be shorter than the answer, and positions count only what was kept.
        for (const pf::Value& result : results)
            if (auto item = result.objectValueAs<KRXDataItem>())
                if (auto asset = GXStreamingPhotoAsset::assetWithKRXMediaItemDataClient(item, _dataClient))
                    wrapped.emplace_back(asset);
    } else {
        // The tiles are made from the wrapped collection; gridDidSelectItemAtIndex takes the inner
        // one out again to open the album.
        for (const pf::Value& result : results)
            if (auto collection = result.objectValueAs<KRXDataCollection>())
                wrapped.emplace_back(GXStreamingPhotoCollection::collectionWithKRXMediaCollection(collection));
    }
    _resultData = std::move(wrapped);
    // Cleared only once new data is in place, so a refresh that was dropped midway is asked for
    // again.
    _dataRequiresUpdate = false;
    // Left running, the timer would put the wait prompt over the finished grid.
    if (_spinnerTimer) _spinnerTimer->invalidate();
    _spinnerTimer = nullptr;
    // Assigned directly, not through the setters, because an answered query needs no detaching or
    // cancelling.
    _pendingDataQuery = nullptr;
    _pendingCollectionMetaDataQuery = nullptr;
    // A refresh that lands during full screen leaves that view up. Anything else on show, such as
    // the wait prompt, gives way to the grid.
    if (view() != _photoBrowserView.get() && (!_photoFullScreenView || view() != _photoFullScreenView.get()))
        setView(_photoBrowserView);
    _reload();
}

void KRXDPAPPhotoBrowserController::_reload() {
    // While full screen is up only that view reloads. The header and grid are put off until
    // _switchToPhotoBrowserView finds the flag set and calls this method again.
    if (_photoFullScreenView && view() == _photoFullScreenView.get()) {
        _photoFullScreenView->reload();
        _photoBrowserViewReloadPending = true;
        return;
    }
    if (_collectionType.empty() && _collection) {
        GXPhotoBrowserHeaderControl* header = _photoBrowserView->headerView();
        header->setTitle(_collection->valueForProperty(kKRXDataPropertyName).stringValue());
        // Has to be set before the grid reloads below, because numberOfItemsInGrid caps the album
        // by this count.
        _collectionItemCount = _collection->valueForProperty(kKRXDataPropertyCollectionCount).intValue();
        header->setCount(_collectionItemCount);
        // With no tile selected yet, the header shows the date of the first item.
        const int32_t selected = _photoBrowserView->gridView()->selectedIndex();
        _setSubtitleForObjectAtIndex(selected == GXNotFound ? 0 : selected);
    }
    _photoBrowserView->gridView()->reload();
}

void KRXDPAPPhotoBrowserController::_setSubtitleForObjectAtIndex(int32_t index) {
    // Only albums carry a date line. For a list, or an index outside the data, the subtitle stays
    // as it was.
    if (!_collectionType.empty() || index < 0 || size_t(index) >= _resultData.size()) return;
    auto* photo = dynamic_cast<GXStreamingPhotoAsset*>(_resultData[size_t(index)].get());
    if (!photo) return;
    // A photo without a date gets a single space, which replaces the date of the photo focused
    // before it.
    std::string subtitle = " ";
    if (auto date = photo->dateTaken()) {
        // Made on first use and then kept, as this runs on every move of the focus. The skeleton
        // asks for year, full month name and day.
        if (!_dateFormatter) _dateFormatter = std::make_unique<GXDateSkeletonFormatter>("yMMMMd", "", "");
        subtitle = _dateFormatter->stringFromDate(*date);
    }
    _photoBrowserView->headerView()->setSubtitle(subtitle);
}

// Buttons and the screen saver.

void KRXDPAPPhotoBrowserController::_updateButtons() {
    // Returns early when a block is set before the view has been made.
    if (!_photoBrowserView) return;
    const int32_t style = _photoBrowserView->style();
    // Event and face lists never get these buttons.
    if (style != KRXPhotoBrowserViewStyleAlbumWithSlideshow && style != KRXPhotoBrowserViewStyleAllPhotos) return;
    GXPhotoBrowserHeaderControl::Buttons buttons;
    if (!_singlePhotoSelectionBlock) {
        buttons.reserve(3);
        if (GXPhotoBrowserBannerButton* slideshow = _photoBrowserView->slideshowButton()) buttons.emplace_back(slideshow);
        // The button is offered only while this album is not already the screen saver.
        if (!_isScreenSaver()) {
            auto saver = GXPhotoBrowserBannerButton::button();
            saver->setText(localizedStoreString("PhotoCollectionUseForScreensaverTitle"));
            pf::Weak<KRXDPAPPhotoBrowserController> weak(this);
            saver->setSelectionHandler(pf::IRef<GXSelectionHandler>(
                GXInvocationSelectionHandler::handlerWithInvocation([weak](GXControl& control) {
                    auto strong = weak.strongRef();
                    return strong && strong->_handleUseForScreensaverSelection(control);
                })));
            buttons.emplace_back(saver);
        }
    }
    // Set even when the list is empty: on entering single-photo mode, buttons placed earlier have
    // to go.
    _photoBrowserView->headerView()->setButtons(buttons);
}

// Archives the shown album in the same form as the stored setting, then compares type, server ID
// and collection ID. A changed name or count therefore does not matter, while the same collection
// ID under another server ID counts as a different album.
bool KRXDPAPPhotoBrowserController::_isScreenSaver() const {
    auto* archiver = KRXScreenSaverArchiverInterface::shared();
    // A list has no album to compare, so the answer is no.
    if (!archiver || !_collection) return false;
    const pf::Value current = KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive();
    auto album = GXStreamingPhotoCollection::collectionWithKRXMediaCollection(_collection);
    const pf::Value mine = archiver->archiveForCollectionCustomKeys(album.get(), {});
    if (current.isNull() || mine.isNull()) return false;
    return archiver->screenSaverTypeFromArchive(current) == archiver->screenSaverTypeFromArchive(mine) &&
           archiver->screenSaverServerIDFromArchive(current) == archiver->screenSaverServerIDFromArchive(mine) &&
           archiver->screenSaverCollectionIDFromArchive(current) == archiver->screenSaverCollectionIDFromArchive(mine);
}

bool KRXDPAPPhotoBrowserController::_handleUseForScreensaverSelection(GXControl&) {
    if (!_collection) return false;
    // Keeps the controller, and with it _collection, alive until the question is answered, even if
    // the stack lets go of it meanwhile.
    pf::Ref<KRXDPAPPhotoBrowserController> protectedThis(this);
    if (!GXPhotoBrowserController::askToUseForScreensaver(_collection->valueForProperty(kKRXDataPropertyName).stringValue()))
        return true;
    // The button is not removed here. The row is rebuilt in _screensaverPhotosDidChange, on the
    // notice that the archive has changed.
    if (const auto& store = KRXSettingsFacade::sharedInstance()->screenSaverSetCollectionBlock())
        store(GXStreamingPhotoCollection::collectionWithKRXMediaCollection(_collection));
    return true;
}

void KRXDPAPPhotoBrowserController::_screensaverPhotosDidChange(pf::Notification*) { _updateButtons(); }

// Waiting.

void KRXDPAPPhotoBrowserController::wasPushed() {
    GXViewController::wasPushed();
    _executeDataQuery();
    // A second push would otherwise leave the earlier timer running beside the new one.
    if (_spinnerTimer) _spinnerTimer->invalidate();
    pf::Weak<KRXDPAPPhotoBrowserController> weak(this);
    // Fires once. The block holds the controller weakly, so one popped within the delay is not
    // kept alive by its timer.
    _spinnerTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSpinnerDelay, false, [weak](pf::Timer*) {
        if (auto self = weak.strongRef()) self->_showSpinner();
    });
}

void KRXDPAPPhotoBrowserController::_showSpinner() {
    // The timer has fired and will not repeat, so it is let go without being invalidated.
    _spinnerTimer = nullptr;
    auto prompt = pf::make<GXWaitPromptControl>();
    prompt->setPrompt(pf::AttributedString::withString(GXLocalizedString("LoadingDataFromZelto"),
                                                       GXThemeInfo::sharedTheme()->waitSpinnerPromptAttributes()));
    // _dataQueryComplete later puts the grid in the prompt's place.
    setView(prompt);
}

// Grid.

std::optional<int32_t> KRXDPAPPhotoBrowserController::numberOfItemsInGrid(GXGridView&) {
    // An album shows the smaller of its stated count and the assets at hand, with a negative count
    // taken as 0. A count of 40 with 38 assets gives 38; a count of 12 with 20 assets gives 12.
    if (_collectionType.empty())
        return int32_t(std::min<int64_t>(std::max<int64_t>(_collectionItemCount, 0), int64_t(_resultData.size())));
    return int32_t(_resultData.size());
}

std::optional<int32_t> KRXDPAPPhotoBrowserController::numberOfColumnsInGrid(GXGridView&) {
    switch (_kind()) {
    case Kind::Events: return kEventsLook.columns;
    case Kind::Faces: return kFacesLook.columns;
    case Kind::Collection: break;
    }
    return kCollectionLook.columns;
}

std::optional<pf::Ref<GXControl>> KRXDPAPPhotoBrowserController::gridItemAtIndex(GXGridView& grid, int32_t index) {
    // An index outside the data is answered with a null control inside a filled optional, not with
    // an empty optional.
    if (index < 0 || size_t(index) >= _resultData.size()) return pf::Ref<GXControl>();
    return _controlFactory->controlForData(pf::Value(_resultData[size_t(index)]), nullptr, &grid);
}

// The height depends on the kind of grid alone, not on the item, and is scaled from the design
// height to the screen.
std::optional<float> KRXDPAPPhotoBrowserController::gridHeightForItemAtIndex(GXGridView&, int32_t) {
    switch (_kind()) {
    case Kind::Events: return GXScaleHeightToScreen(kEventsLook.itemHeight);
    case Kind::Faces: return GXScaleHeightToScreen(kFacesLook.itemHeight);
    case Kind::Collection: break;
    }
    return GXScaleHeightToScreen(kCollectionLook.itemHeight);
}

bool KRXDPAPPhotoBrowserController::gridDidFocusItemAtIndex(GXGridView&, int32_t index) {
    // Has an effect only in an album, where the date line follows the focus.
    _setSubtitleForObjectAtIndex(index);
    return true;
}

bool KRXDPAPPhotoBrowserController::gridDidSelectItemAtIndex(GXGridView&, int32_t index) {
    // A stale index counts as handled, and no sound is played for it.
    if (index < 0 || size_t(index) >= _resultData.size()) return true;
    // The blocks and the stack called below may release this controller before the method returns.
    pf::Ref<KRXDPAPPhotoBrowserController> protectedThis(this);
    GXSoundHandler::playSound(kSelectionSound);
    const pf::Ref<pf::Object>& result = _resultData[size_t(index)];
    if (!_collectionType.empty()) {
        auto collection = pf::Ref<GXStreamingPhotoCollection>(dynamic_cast<GXStreamingPhotoCollection*>(result.get()));
        if (!collection) return true;
        // When the list is there to pick a screen saver, the collection goes to the caller and no
        // album is opened.
        if (_screenSaverSetCollectionBlock) {
            _screenSaverSetCollectionBlock(collection);
            return true;
        }
        if (!stack()) return true;
        auto browser = controllerForCollectionDataClient(collection->krxCollection(), _dataClient);
        // Passed on so that the album one level down also picks a single photo. The screen-saver
        // block needs no passing on, since a list that has one returned above.
        browser->setSinglePhotoSelectionBlock(_singlePhotoSelectionBlock);
        stack()->pushController(browser);
        return true;
    }
    if (_singlePhotoSelectionBlock) {
        // An item that is not a photo asset is passed over, and full screen does not open in this
        // mode either way.
        if (auto photo = pf::Ref<GXPhotoMediaAsset>(dynamic_cast<GXPhotoMediaAsset*>(result.get())))
            _singlePhotoSelectionBlock(photo);
        return true;
    }
    // The grid's index can be used as it is, because the full-screen view also reads its items
    // from _resultData.
    _photoFullScreenView = KRXPhotoFullScreenView::fullScreenWithStartIndex(index);
    _photoFullScreenView->setDataSource(pf::IWeak<KRXPhotoFullScreenViewDataSource>(protectedThis));
    _photoFullScreenView->setDelegate(pf::IWeak<KRXPhotoFullScreenViewDelegate>(protectedThis));
    // Sized before it is shown; later changes of size reach it through layoutSubcontrols.
    _photoFullScreenView->setFrame(bounds());
    setView(_photoFullScreenView);
    return true;
}

bool KRXDPAPPhotoBrowserController::gridDidPlayItemAtIndex(GXGridView&, int32_t index) {
    // While the caller is waiting for a choice, Play only makes a sound.
    if (_screenSaverSetCollectionBlock || _singlePhotoSelectionBlock) {
        GXSoundHandler::playSound(kLimitSound);
        return true;
    }
    _playItemAtIndex(index);
    return true;
}

// Full screen.

int32_t KRXDPAPPhotoBrowserController::numberOfItemsInFullScreenView(KRXPhotoFullScreenView&) {
    return int32_t(_resultData.size());
}

pf::Ref<KRXDataObject> KRXDPAPPhotoBrowserController::fullScreenViewObjectAtIndex(KRXPhotoFullScreenView&, int32_t index) {
    if (index < 0 || size_t(index) >= _resultData.size()) return nullptr;
    auto* photo = dynamic_cast<GXStreamingPhotoAsset*>(_resultData[size_t(index)].get());
    // Hands over the data item inside the asset, not the wrapper the grid uses. An entry of
    // another class gives null.
    return photo ? pf::Ref<KRXDataObject>(photo->mediaItemRef()) : nullptr;
}

void KRXDPAPPhotoBrowserController::fullScreenViewDidSelectItemAtIndex(KRXPhotoFullScreenView&, int32_t index) {
    _playItemAtIndex(index);
}

void KRXDPAPPhotoBrowserController::fullScreenViewDidDisplayItemAtIndex(KRXPhotoFullScreenView&, int32_t index) {
    // Keeps the focus of the hidden grid in step, so that leaving full screen returns to the item
    // last shown.
    _photoBrowserView->focusControlAtIndex(index);
}

// Playing.

std::vector<pf::Ref<GXStreamingPhotoAsset>> KRXDPAPPhotoBrowserController::_photos() const {
    // Keeps the album's order but leaves movies out, so positions here can differ from those in
    // _resultData. With [movie, A, B], photo A is 1 there and 0 here.
    std::vector<pf::Ref<GXStreamingPhotoAsset>> photos;
    for (const auto& result : _resultData)
        if (auto* asset = dynamic_cast<GXStreamingPhotoAsset*>(result.get()); asset && isPhoto(*asset))
            photos.emplace_back(asset);
    return photos;
}

void KRXDPAPPhotoBrowserController::_playItemAtIndex(int32_t index) {
    // Collections cannot be played from a list; Play does nothing there.
    if (!_collectionType.empty() || index < 0 || size_t(index) >= _resultData.size()) return;
    auto* chosen = dynamic_cast<GXStreamingPhotoAsset*>(_resultData[size_t(index)].get());
    if (!chosen) return;
    // A movie is presented alone, without the album's other items.
    if (isMovie(*chosen)) {
        GXMediaPlayerManager::sharedInstance()->presentMediaAsset(
            pf::IRef<GXMediaAsset>(_resultData[size_t(index)], static_cast<GXMediaAsset*>(chosen)));
        return;
    }
    const auto photos = _photos();
    // Reached with an empty list only if the chosen item is neither a movie nor a photo and the
    // album holds no photo at all.
    if (photos.empty()) {
        GXSoundHandler::playSound(kNothingToPlaySound);
        return;
    }
    // Translates the grid's position into one among the photos. With [movie, A, B], choosing B
    // gives index 2 in the grid and start 1 here. It stays -1, the value the slideshow settings
    // also pass, if the chosen item is not a photo.
    int64_t start = -1;
    for (size_t i = 0; i < photos.size(); ++i)
        if (photos[i].get() == chosen) start = int64_t(i);
    _initiateSlideshowPlaybackAtIndexInPhotos(start, photos);
}

void KRXDPAPPhotoBrowserController::_initiateSlideshowPlaybackAtIndexInPhotos(
    int64_t index, const std::vector<pf::Ref<GXStreamingPhotoAsset>>& photos) {
    std::vector<pf::IRef<GXMediaAsset>> list;
    list.reserve(photos.size());
    for (const auto& photo : photos) list.emplace_back(pf::Ref<pf::Object>(photo), static_cast<GXMediaAsset*>(photo.get()));
    auto manager = GXMediaPlayerManager::sharedInstance();
    auto player = manager->playerForMediaAssetAtIndexInTrackList(index, list, nullptr);
    if (!player) return;
    auto center = pf::NotificationCenter::defaultCenter();
    // Both observers are tied to this one player and added before it is presented, so that its
    // first changes are seen too. _playerStateChanged takes them away again.
    center->addObserverSelectorNameObject(this, &KRXDPAPPhotoBrowserController::_playerLastPlayedAsset,
                                          GXMPCurrentAssetChanged, player.get());
    center->addObserverSelectorNameObject(this, &KRXDPAPPhotoBrowserController::_playerStateChanged, GXMPStateChanged,
                                          player.get());
    manager->presentPlayer(player);
}

void KRXDPAPPhotoBrowserController::_playerLastPlayedAsset(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    if (!player) return;
    auto media = player->media();
    if (!media) return;
    for (size_t i = 0; i < _resultData.size(); ++i) {
        // Equality is tried as well as identity, because a refresh during playback may have filled
        // _resultData with new objects for the same photos.
        if (_resultData[i].get() == media.object().get() || _resultData[i]->isEqual(*media.object())) {
            // The grid needs the position in _resultData, not the one in the player's track list.
            _photoBrowserView->focusControlAtIndex(int32_t(i));
            return;
        }
    }
}

void KRXDPAPPhotoBrowserController::_playerStateChanged(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    // Acts on state 0 alone; in the others the observers and the view stay as they are.
    if (!player || player->playerState() != 0) return;
    auto center = pf::NotificationCenter::defaultCenter();
    // Every slideshow adds its own pair of observers, which would pile up if they were left in
    // place.
    center->removeObserverNameObject(this, GXMPCurrentAssetChanged, player);
    center->removeObserverNameObject(this, GXMPStateChanged, player);
    // Returns to the grid if playback began in full screen. Started from the grid, it changes
    // nothing.
    _switchToPhotoBrowserView();
}

bool KRXDPAPPhotoBrowserController::_handleSlideshowSelection(GXControl&) {
    if (!stack()) return false;
    const auto photos = _photos();
    auto collection = GXStreamingPhotoCollection::initWithStreamingAssetsDataClient(photos, _dataClient);
    GXSlideshowSettingsController::PlayHandler play;
    // For an album without photos the handler stays empty, and the settings screen is still
    // pushed.
    if (!photos.empty()) {
        pf::Weak<KRXDPAPPhotoBrowserController> weak(this);
        // The handler carries its own copy of the list, so the slideshow plays the photos as they
        // were when the settings opened, even if _resultData has been refreshed since.
        play = [weak, photos](GXSlideshowSettingsController* settings) {
            auto self = weak.strongRef();
            if (!self) return;
            self->_initiateSlideshowPlaybackAtIndexInPhotos(-1, photos);
            // Comes after the start of the slideshow, and only if the settings screen is still on
            // a stack.
            if (settings && settings->stack()) settings->stack()->removeController(pf::Ref<GXController>(settings));
        };
    }
    stack()->pushController(GXSlideshowSettingsController::initWithMediaCollectionPlayHandler(collection, std::move(play)));
    return true;
}

// Menu, layout and the library's changes.

void KRXDPAPPhotoBrowserController::_switchToPhotoBrowserView() {
    // Does nothing unless full screen is showing, so the Menu button and the end of a slideshow
    // can both end up here in either order.
    if (!_photoFullScreenView || view() != _photoFullScreenView.get()) return;
    // The view is switched before _reload runs. With full screen still up, _reload would put the
    // grid off once more and set the flag again.
    setView(_photoBrowserView);
    _photoFullScreenView = nullptr;
    if (_photoBrowserViewReloadPending) {
        _photoBrowserViewReloadPending = false;
        _reload();
    }
}

bool KRXDPAPPhotoBrowserController::gxEventAction(GXEvent& event) {
    // The base class has the first say. After it, only Menu pressed over full screen is used here;
    // anything else is reported as not handled.
    if (GXViewController::gxEventAction(event)) return true;
    if (event.remoteAction() != kGXRemoteMenuButton) return false;
    if (!_photoFullScreenView || view() != _photoFullScreenView.get()) return false;
    _switchToPhotoBrowserView();
    return true;
}

void KRXDPAPPhotoBrowserController::layoutSubcontrols() {
    // Only the view now on show is sized to the controller.
    if (GXControl* shown = view()) shown->setFrame(bounds());
    GXViewController::layoutSubcontrols();
}

void KRXDPAPPhotoBrowserController::controlWasActivated() {
    GXViewController::controlWasActivated();
    _active = true;
    // Fetches changes noted while the controller was inactive. The flag stays set until the
    // results arrive, which also makes _executeDataQuery ask for the album's name and count again.
    if (_dataRequiresUpdate) {
        _dropPendingQueries();
        _executeDataQuery();
    }
}

void KRXDPAPPhotoBrowserController::controlWasDeactivated() {
    GXViewController::controlWasDeactivated();
    _active = false;
    // A refresh is dropped, but the flag stays set, so the next activation asks again. A first
    // load, with the flag still clear, is left to finish.
    if (_dataRequiresUpdate) _dropPendingQueries();
}

void KRXDPAPPhotoBrowserController::_dataClientDataUpdated(pf::Notification* notification) {
    if (notification->userInfo()[kKRXDataClientDataUpdateClientType].intValue() != kSharedPhotoLibraryClientType) return;
    // Marked stale if there is data to replace or the controller is inactive. During a first load
    // on an active screen the flag stays clear, and the query simply starts over below.
    if (!_resultData.empty() || !_active) _dataRequiresUpdate = true;
    if (_active) {
        _dropPendingQueries();
        _executeDataQuery();
    }
}

void KRXDPAPPhotoBrowserController::_dataClientStatusChanged(pf::Notification*) {
    // Without a connection the stack goes back to its root controller, which takes this browser
    // and whatever stands above it off the screen.
    if (!_dataClient || _dataClient->status() == kConnected) return;
    if (GXControllerStack* owner = stack()) owner->popToController(pf::Ref<GXController>(owner->rootController()));
}
