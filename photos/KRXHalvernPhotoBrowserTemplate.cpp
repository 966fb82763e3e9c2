/*
 * Loads the photos of one collection into a sorted list and drives the full-screen browser,
 * slideshow player and context menu that work on that list. wasPushed starts the load,
 * _executeDataQuery fills _resultData, and _dataQueryComplete passes the result to the subclass's
 * _reloadView or, while a browser is open, to that browser. Data-client notifications raise
 * _dataRequiresUpdate, and the same load then runs again if the controller is on a stack.
 * initForCollectionDataClient has to come before the push, since without a collection the load
 * gives an empty list. Query completions are delivered on the main queue, so the shared state is
 * used without locks.
 */
#include "photos/KRXHalvernPhotoBrowserTemplate.h"

#include "media/model/GXKRXDataImageProxy.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXStreamingPhotoAsset.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "media/player/GXMediaPlayerManager.h"
#include "photos/GXSlideshowSettingsController.h"
#include "photos/KRXFullScreenPhotoBrowserController.h"
#include "photos/KRXHalvernDataClient.h"
#include "photos/KRXHalvernSelectionHandler.h"
#include "photos/KRXHalvernSharedFotorill.h"
#include "photos/KRXHalvernUtils.h"
#include "photos/KRXHalvernVideoMediaAsset.h"
#include "photos/KRXPhotoDetailView.h"
#include "photos/KRXSingleCommentView.h"
#include "platform/base/Format.h"
#include "platform//foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"

#include <algorithm>

namespace {

constexpr int kQueryPriority = 1;
constexpr int32_t kSelectionSound = 1;
// Any other client status makes _dataClientStatusChanged pop the stack to its first controller.
constexpr int32_t kConnected = 2;
// These three values fill PhotoDetails::commentStatus for the browser; a photo without comments
// gets the first one whatever its new-content flag says.
constexpr int32_t kCommentStatusNone = 0;
constexpr int32_t kCommentStatusRead = 1;
constexpr int32_t kCommentStatusUnread = 2;

pf::Ref<KRXDataItem> photoOf(const pf::Value& value) { return value.objectValueAs<KRXDataItem>(); }

// Every query delivers new item objects, so a photo is also the same photo when its ID is.
bool samePhoto(const KRXDataItem* a, const KRXDataItem* b) {
    // A null on either side is no match, even when both are null, so a failed cast upstream cannot
    // find a photo.
    if (!a || !b) return false;
    if (a == b || a->isEqual(*b)) return true;
    const pf::Value id = a->valueForProperty(kKRXDataPropertyID);
    // The ID must be a non-empty string before it is compared; otherwise two photos that both lack
    // an ID would count as the same one.
    return id.isString() && !id.stringValue().empty() && id == b->valueForProperty(kKRXDataPropertyID);
}

// Asks the video type whether it includes the photo's type instead of testing for equality, so a
// type that differs from kKRXDataTypeVideo can still count as video. An item without a type is not
// a video.
bool isVideo(const KRXDataItem& photo) {
    auto type = photo.valueForProperty(kKRXDataPropertyMediaType).objectValueAs<KRXDataType>();
    return type && kKRXDataTypeVideo->includes(type.get());
}

// Keeps order and length, so an index into the photos is also valid in the wrapped list given to
// the browser.
std::vector<pf::Value> wrapped(const KRXHalvernPhotoBrowserTemplate::Results& photos) {
    std::vector<pf::Value> values;
    values.reserve(photos.size());
    for (const auto& photo : photos) values.emplace_back(pf::Ref<pf::Object>(photo));
    return values;
}

// Entries that hold no KRXDataItem are dropped, so positions here can be lower than in the
// collection's raw array. A null collection gives an empty list.
KRXHalvernPhotoBrowserTemplate::Results mediaItemsOf(const KRXDataCollection* collection) {
    KRXHalvernPhotoBrowserTemplate::Results items;
    if (!collection) return items;
    for (const pf::Value& value : collection->valueForProperty(kKRXDataPropertyCollectionMediaItems).arrayValue())
        if (auto item = photoOf(value)) items.push_back(item);
    return items;
}

// The target goes into the filter and the new value is stored under the property's own name.
// wasPopped uses this for the collection's new-content flag and _markCommentsAsViewed for a
// photo's last-read comment.
pf::Ref<KRXDataQuery> updateQuery(const pf::Ref<KRXDataObject>& target, pf::Value value, const char* property) {
    auto query = pf::make<KRXDataQuery>(KRXHalvernDataClient::kQueryTypeUpdate);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyAssets, kKRXDataQueryFilterOpEqual, pf::Value::array({pf::Value(pf::Ref<pf::Object>(target))})));
    query->setObjectForKey(std::move(value), property);
    return query;
}

// Comment texts come from other people: shown as they stand, in the view's own fonts.
pf::Ref<KRXSingleCommentView> commentView(const pf::Value& data) {
    // Expects the dictionary built by _commentDataWithCommentFilterLikeAndCaption; callers test
    // that for null first.
    auto view = pf::make<KRXSingleCommentView>();
    view->setTextString(data.objectForKey("text").stringValue());
    view->setFooterString(data.objectForKey("footer").stringValue());
    return view;
}

}  // namespace

KRXHalvernPhotoBrowserTemplate::~KRXHalvernPhotoBrowserTemplate() {
    // Drops all registrations at once, including those made on a media player that is still
    // running when the controller goes away.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (auto timer = _spinnerTimer.strongRef()) timer->invalidate();
    // The completion handler holds just a weak reference, so cancelling here saves work and is not
    // needed to keep the handler from reaching a dead object.
    if (_pendingCollectionMetaDataQuery) _pendingCollectionMetaDataQuery->cancelProcessing();
}

void KRXHalvernPhotoBrowserTemplate::initForCollectionDataClient(pf::Ref<KRXDataCollection> collection,
                                                                 pf::Ref<KRXDataClient> dataClient) {
    _collection = std::move(collection);
    _dataClient = std::move(dataClient);
    _resultData.clear();
    // Makes the first _executeDataQuery ask the client instead of using the media items the
    // collection already carries.
    _dataRequiresUpdate = true;
    auto center = pf::NotificationCenter::defaultCenter();
    // Removed before adding, so a second init neither registers twice nor keeps listening to the
    // former client. This clears every registration of this object, so a subclass has to add its
    // own observers after calling this method.
    center->removeObserver(this);
    center->addObserverSelectorNameObject(this, &KRXHalvernPhotoBrowserTemplate::_dataClientDataUpdated,
                                          kKRXDataClientDataUpdateNotification, _dataClient.get());
    center->addObserverSelectorNameObject(this, &KRXHalvernPhotoBrowserTemplate::_dataClientStatusChanged,
                                          kKRXDataClientStatusDidChangeNotification, _dataClient.get());
}

void KRXHalvernPhotoBrowserTemplate::setResultData(const Results& results) {
    // The list is sorted and stored before _reloadView runs, so the subclass's hook already finds
    // the new order in _resultData.
    _resultData = _sortedResultForResult(results);
    _dataRequiresUpdate = false;
    _reloadView();
}

pf::Timer* KRXHalvernPhotoBrowserTemplate::spinnerTimer() const { return _spinnerTimer.strongRef().get(); }

void KRXHalvernPhotoBrowserTemplate::setSpinnerTimer(pf::Timer* timer) {
    // Replacing the timer stops the old one, and passing null is how the callers cancel the
    // spinner. Setting the same timer again leaves it running.
    if (auto previous = _spinnerTimer.strongRef(); previous && previous.get() != timer && previous->isValid())
        previous->invalidate();
    // Held weakly: the scheduled timer is kept alive elsewhere, and once it is gone strongRef
    // gives null.
    _spinnerTimer = pf::Weak<pf::Timer>(timer);
}

void KRXHalvernPhotoBrowserTemplate::noteDataUpdate(pf::Notification* notification) {
    // The flag is raised here but not lowered, so a notification that doesn't concern this
    // collection cannot cancel the need left by an earlier one.
    if (_dataRequiresUpdateWithNotification(notification)) _dataRequiresUpdate = true;
}

// Linear search by samePhoto, which also finds a photo whose object was replaced by a later query.
// Returns the first match, or -1 for a null or unknown item.
int32_t KRXHalvernPhotoBrowserTemplate::_indexInResultData(const KRXDataItem* item) const {
    if (!item) return -1;
    for (size_t i = 0; i < _resultData.size(); ++i)
        if (samePhoto(_resultData[i].get(), item)) return int32_t(i);
    return -1;
}

// Loading.

void KRXHalvernPhotoBrowserTemplate::_executeDataQuery() {
    // With nothing new to fetch, or no client or collection to fetch with, the list is rebuilt
    // from the collection in hand and the load completes before this method returns. wasPushed
    // depends on knowing this.
    if (!_dataRequiresUpdate || !_dataClient || !_collection) {
        _resultData = _sortedResultForResult(mediaItemsOf(_collection.get()));
        _dataQueryComplete();
        return;
    }
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyID, kKRXDataQueryFilterOpEqual, _collection->valueForProperty(kKRXDataPropertyID)));
    query->setProperties({kKRXDataPropertyMetadataOnly, kKRXDataPropertyCollectionMediaItems});
    // Recorded before the query is submitted, because the handler accepts a result only if its
    // query is still the pending one.
    _pendingCollectionMetaDataQuery = query;
    // Cleared at submission and not on completion, so an update that arrives while the query is
    // running raises it again and leads to a new query.
    _dataRequiresUpdate = false;
    pf::Weak<KRXHalvernPhotoBrowserTemplate> weak(this);
    _dataClient->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kQueryPriority, pf::DispatchQueue::main(), [weak, query] {
            auto self = weak.strongRef();
            // A cancelled or replaced query fails this comparison and its late result is dropped,
            // so it cannot overwrite newer data.
            if (!self || self->_pendingCollectionMetaDataQuery != query) return;
            const pf::Value results = query->results();
            // The filter asks for one ID, so anything but exactly one result leaves the old
            // collection in place. The load still completes below, which ends the spinner and
            // shows the earlier photos.
            if (results.arrayValue().size() == 1)
                if (auto fresh = results.arrayValue()[0].objectValueAs<KRXDataCollection>()) self->_collection = fresh;
            self->_pendingCollectionMetaDataQuery = nullptr;
            self->_resultData = self->_sortedResultForResult(mediaItemsOf(self->_collection.get()));
            self->_dataQueryComplete();
        });
}

void KRXHalvernPhotoBrowserTemplate::_dataQueryComplete() {
    // Stops the timer first, so a load that finishes within the delay doesn't get covered by the
    // wait prompt afterwards.
    setSpinnerTimer(nullptr);
    if (!_fullScreenController) {
        _reloadView();
        return;
    }
    // The view lies under the browser, so its reload is put off until wasExhumed.
    _viewReloadPending = true;
    // The local reference keeps the browser alive through the calls below, even if
    // _fullScreenController is reset while it is being removed from the stack.
    pf::Ref<KRXFullScreenPhotoBrowserController> browser = _fullScreenController;
    std::vector<pf::Value> photos;
    // A browser opened on a subset keeps its own selection of photos: those gone from the
    // collection drop out, and newly added ones do not come in. An unlabelled browser gets the
    // whole new list.
    if (browser->isLabelled(kResultSubsetLabel)) {
        for (const pf::Value& shown : browser->photos())
            if (_indexInResultData(photoOf(shown).get()) >= 0) photos.push_back(shown);
    } else {
        photos = wrapped(_resultData);
    }
    // Nothing is left to show, so the browser is taken off the stack instead of being given an
    // empty list.
    if (photos.empty()) {
        if (auto* browserStack = browser->stack()) browserStack->removeController(browser);
        return;
    }
    // Fallback for when the selected photo itself is gone. With index 7 selected and 5 photos left
    // this gives 4, the last one; if the selected photo is found at 2, the loop below uses 2
    // instead.
    const int32_t clamped = std::min(browser->selectedIndex(), int32_t(photos.size()) - 1);
    int32_t index = clamped;
    if (auto selected = photoOf(browser->selectedPhoto()))
        for (size_t i = 0; i < photos.size(); ++i)
            if (samePhoto(photoOf(photos[i]).get(), selected.get())) {
                index = int32_t(i);
                break;
            }
    // The list is not empty here, so 0 is a valid index when the browser had none and reported a
    // negative one.
    browser->setPhotosInitialIndex(std::move(photos), std::max(index, 0));
}

void KRXHalvernPhotoBrowserTemplate::_cancelPendingQuery() {
    // The member is emptied before the cancel, so a completion handler that runs because of it no
    // longer finds its query pending and returns at once.
    if (auto query = std::move(_pendingCollectionMetaDataQuery)) query->cancelProcessing();
    _pendingCollectionMetaDataQuery = nullptr;
}

void KRXHalvernPhotoBrowserTemplate::_showSpinner(pf::Timer*) {
    // The timer has fired and does not repeat; this drops the reference before the prompt replaces
    // the view.
    setSpinnerTimer(nullptr);
    auto prompt = pf::make<GXWaitPromptControl>();
    prompt->setPrompt(pf::AttributedString::withString(GXLocalizedString("LoadingDataFromZelto"),
                                                       GXThemeInfo::sharedTheme()->waitSpinnerPromptAttributes()));
    setView(prompt);
}

// Lifecycle.

void KRXHalvernPhotoBrowserTemplate::wasPushed() {
    GXViewController::wasPushed();
    // A weak reference lets the controller be released before the delay is over; the timer then
    // fires without effect.
    pf::Weak<KRXHalvernPhotoBrowserTemplate> weak(this);
    auto timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSpinnerDelay, false, [weak](pf::Timer* fired) {
        if (auto self = weak.strongRef()) self->_showSpinner(fired);
    });
    // Set before the load starts, because _executeDataQuery can complete at once and
    // _dataQueryComplete then has to find the timer to stop it. In the other order the prompt
    // would later replace a view that had already loaded.
    setSpinnerTimer(timer.get());
    _executeDataQuery();
}

void KRXHalvernPhotoBrowserTemplate::wasPopped() {
    GXViewController::wasPopped();
    setSpinnerTimer(nullptr);
    // Read before _cancelPendingQuery clears the pointer. A query cut short by the pop means the
    // data was not refreshed, so the next push has to ask again.
    _dataRequiresUpdate = _pendingCollectionMetaDataQuery != nullptr;
    _cancelPendingQuery();
    // Leaving the collection marks its content as seen. The update is sent only while the flag is
    // set, and no handler is given because nothing here waits for the outcome.
    if (_collection && _dataClient && _collection->valueForProperty(kKRXDataPropertyHasNewContent).boolValue())
        _dataClient->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
            updateQuery(_collection, pf::Value(false), kKRXDataPropertyHasNewContent), kQueryPriority, nullptr, nullptr);
}

void KRXHalvernPhotoBrowserTemplate::wasExhumed() {
    GXViewController::wasExhumed();
    // Comes before the focus step below, so the photo is focused in the reloaded view and not in
    // one about to be replaced.
    if (_viewReloadPending) _reloadView();
    if (auto browser = std::move(_fullScreenController)) {
        const auto& photos = browser->photos();
        const int32_t selected = browser->selectedIndex();
        // The browser's index counts in its own photos, which may be a subset, so the photo is
        // looked up again. Item 1 of a three-photo subset may be item 12 of _resultData, and 12 is
        // what gets the focus. A photo no longer in the list moves nothing.
        if (selected >= 0 && size_t(selected) < photos.size())
            if (int32_t index = _indexInResultData(photoOf(photos[size_t(selected)]).get()); index >= 0)
                _focusPhotoAtIndex(index);
    }
    _fullScreenController = nullptr;
}

// Data-client events.

void KRXHalvernPhotoBrowserTemplate::_dataClientDataUpdated(pf::Notification* notification) {
    noteDataUpdate(notification);
    // Off the stack the flag simply stays raised, and the next wasPushed does the query.
    if (!_dataRequiresUpdate || !stack()) return;
    // The running query may have been answered before this change, so it is dropped and a new one
    // is sent.
    _cancelPendingQuery();
    _executeDataQuery();
}

void KRXHalvernPhotoBrowserTemplate::_dataClientStatusChanged(pf::Notification*) {
    if (!_dataClient || _dataClient->status() == kConnected) return;
    if (auto* own = stack()) {
        const auto& controllers = own->controllers();
        // The first controller is the root of the stack, so this controller leaves the screen too
        // unless it is that root.
        if (!controllers.empty()) own->popToController(controllers.front());
    }
}

// The full-screen browser.

void KRXHalvernPhotoBrowserTemplate::_pushFullScreenControllerWithTypeResultSubsetInitialIndex(int32_t type,
                                                                                               const Results* subset,
                                                                                               uint32_t initialIndex) {
    auto browser = KRXFullScreenPhotoBrowserController::initWithType(type);
    // Contributor names are shown only for a collection that allows several contributors; without
    // a collection the line is off.
    browser->setShouldDisplayContributorLine(
        _collection && _collection->valueForProperty(kKRXDataPropertyFotorillAllowsMultipleContributors).boolValue());
    browser->setShouldDisplayFullScreenCommentsBadge(true);
    // Installed before the photos are set, so the browser already has its callbacks when it
    // receives them.
    _installBlocks(*browser);
    std::vector<pf::Value> photos;
    // A null and an empty subset both mean the whole list. The label is what later tells
    // _dataQueryComplete to filter the shown photos instead of replacing them.
    if (subset && !subset->empty()) {
        browser->addLabel(kResultSubsetLabel);
        photos = wrapped(*subset);
    } else {
        photos = wrapped(_resultData);
    }
    // A start index past the end falls back to the first photo: 9 with 4 photos gives 0.
    const int32_t index = initialIndex < photos.size() ? int32_t(initialIndex) : 0;
    browser->setPhotosInitialIndex(std::move(photos), index);
    // The type is tested first, so opening a browser of another type does not use up one of the
    // counted displays of the hint.
    if (type == KRXFullScreenPhotoBrowserTypeSwitchable &&
        KRXHalvernUtils::decrementCommentsScreenTransitionInstructionsDisplayCount()) {
        auto hint = GXTextControl::textControl();
        hint->setTextWithAttributes(GXLocalizedString("FotorillTransitionToCommentsInstructions"),
                                    GXTextAttributesForFontStyle(20, 0, nullptr, 2, 1));
        if (auto* detail = browser->photoDetailView()) detail->updateFullScreenDescriptiveTextView(hint);
    }
    // At most one browser is kept. The old one is moved out of the field before it leaves the
    // stack.
    if (auto previous = std::move(_fullScreenController))
        if (auto* previousStack = previous->stack()) previousStack->removeController(previous);
    // Assigned after the old browser is removed, since wasExhumed clears this field, and before
    // the push, so the field is set when the new browser appears. _handleItemPlay reads it right
    // after this method returns.
    _fullScreenController = browser;
    if (auto* own = stack()) own->pushController(browser);
}

void KRXHalvernPhotoBrowserTemplate::_installBlocks(KRXFullScreenPhotoBrowserController& browser) {
    using Browser = KRXFullScreenPhotoBrowserController;
    // This controller owns the browser and the browser owns these blocks, so a strong capture
    // would make a cycle that keeps both alive. Blocks that use the controller take a strong
    // reference for the length of the call.
    pf::Weak<KRXHalvernPhotoBrowserTemplate> weak(this);
    browser.setPhotoDetails([](const pf::Value& value) {
        Browser::PhotoDetails details;
        auto photo = photoOf(value);
        if (!photo) return details;
        // A caption has the same dictionary form as a comment, so the same builder serves both;
        // false lets it through although it need not have the regular comment type.
        const pf::Value caption =
            _commentDataWithCommentFilterLikeAndCaption(photo->valueForProperty(kKRXDataPropertyDescription), false);
        if (!caption.isNull()) {
            details.captionText = caption.objectForKey("text").stringValue();
            details.captionFooter = caption.objectForKey("footer").stringValue();
        }
        const pf::Value total = photo->valueForProperty(kKRXDataPropertyTotalCommentCount);
        // Without comments the new-content flag is ignored. A total of 3 with the flag set gives
        // unread, 3 without it gives read, and 0 or a missing total gives none.
        if (total.isNumber() && total.intValue() != 0) {
            const pf::Value fresh = photo->valueForProperty(kKRXDataPropertyHasNewContent);
            details.commentStatus = fresh.isNumber() && fresh.boolValue() ? kCommentStatusUnread : kCommentStatusRead;
        } else {
            details.commentStatus = kCommentStatusNone;
        }
        details.isVideo = isVideo(*photo);
        return details;
    });
    browser.setPhotoAssetDetails([](const pf::Value& value) {
        Browser::PhotoAssetDetails details;
        auto photo = photoOf(value);
        if (!photo) return details;
        // Without a readable size the width and height keep their defaults, but the image proxy is
        // still supplied.
        if (auto size = pf::sizeFromValue(photo->valueForProperty(kKRXDataPropertyAssetImageSize))) {
            details.pixelWidth = float(size->width);
            details.pixelHeight = float(size->height);
        }
        details.imageProxy = pf::IRef<GXImageProxy>(GXKRXDataImageProxy::imageProxyWithMediaObject(photo));
        return details;
    });
    browser.setPhotoMetadataDetails([](const pf::Value& value, int32_t* commentIndex) {
        Browser::PhotoMetadataDetails details;
        auto photo = photoOf(value);
        if (!photo) return details;
        const pf::Value name = photo->valueForProperty(kKRXDataPropertyFullName);
        if (name.isString())
            details.contributorLine = pf::format(GXLocalizedString("FotorillContributorLineFormat"), name.stringValue());
        if (const pf::Value liked = photo->valueForProperty(kKRXDataPropertyLiked); liked.isNumber())
            details.liked = liked.boolValue();
        details.likeStatus = KRXHalvernUtils::likeButtonTitleForItem(photo.get());
        // Clamped before the cast to unsigned, as -1 would otherwise turn into 4294967295
        // comments.
        if (const pf::Value total = photo->valueForProperty(kKRXDataPropertyTotalCommentCount); total.isNumber())
            details.totalCommentCount = uint32_t(std::max<int64_t>(0, total.intValue()));
        const pf::Value caption =
            _commentDataWithCommentFilterLikeAndCaption(photo->valueForProperty(kKRXDataPropertyDescription), false);
        if (!caption.isNull()) {
            details.captionView = commentView(caption);
        }
        const pf::Value comments = photo->valueForProperty(kKRXDataPropertyComments);
        // Returning here leaves *commentIndex as the caller set it.
        if (comments.arrayValue().empty()) return details;
        const pf::Value lastRead = photo->valueForProperty(kKRXDataPropertyLastAccessedItem);
        int32_t lastViewed = Browser::kNotFound;
        for (const pf::Value& comment : comments.arrayValue()) {
            // Passing true filters out entries that are not regular comments, along with malformed
            // or empty ones.
            const pf::Value data = _commentDataWithCommentFilterLikeAndCaption(comment, true);
            if (data.isNull()) continue;
            // The index counts the views built so far, not the raw entries. With a like followed
            // by comments A and B, and B last read, the result is 1 and not 2. If the last-read ID
            // belongs to a filtered entry, kNotFound remains.
            if (lastViewed == Browser::kNotFound && lastRead.isString() &&
                data.objectForKey("id").stringValue() == lastRead.stringValue())
                lastViewed = int32_t(details.commentViews.size());
            auto view = commentView(data);
            view->setShowsDivider(true);
            details.commentViews.push_back(view);
        }
        if (commentIndex) *commentIndex = lastViewed;
        return details;
    });
    browser.setOnPhotoSelection([weak](Browser& shown) {
        auto self = weak.strongRef();
        if (!self) return;
        auto photo = photoOf(shown.selectedPhoto());
        // Videos play inside the browser and photos start a slideshow. A video for which no media
        // asset can be made does nothing, because the return stands outside the inner tests.
        if (photo && isVideo(*photo)) {
            if (auto video = pf::dynamicCast<KRXHalvernSharedFotorillItem>(photo))
                if (auto asset = KRXHalvernVideoMediaAsset::mediaAssetWithHalvernVideo(video))
                    shown.startPlaybackForSelectedPhotoWithMediaAsset(pf::IRef<GXMediaAsset>(asset));
            return;
        }
        // Takes the photos the browser is showing and not _resultData, so a slideshow started from
        // a subset stays within it.
        Results photos;
        for (const pf::Value& value : shown.photos())
            if (auto item = photoOf(value)) photos.push_back(item);
        self->_initiateSlideshowPlaybackAtIndexInPhotosWithOptions(shown.selectedIndex(), photos, pf::Value());
    });
    browser.setOnLikeSelection([](Browser& shown) {
        auto photo = photoOf(shown.selectedPhoto());
        if (!photo) return;
        // This menu item is not displayed; it just carries the photo and the action's identifier
        // to the handler that also serves the context menu.
        auto item = GXMenuItem::control();
        // The photo's present state picks the action, so the same button both likes and removes a
        // like.
        item->setIdentifier(photo->valueForProperty(kKRXDataPropertyLiked).boolValue() ? "KRXHalvernActionItemRemoveLike"
                                                                                        : "KRXHalvernActionItemLike");
        item->setObject(pf::Value(pf::Ref<pf::Object>(photo)));
        KRXHalvernSelectionHandler::selectionHandler()->handleSelectionForControl(*item);
    });
    browser.setOnMetadataRequiresUpdate([](Browser& shown) { shown.reloadPhotoMetadata(); });
    browser.setOnMarkCommentsAsViewed([weak](Browser& shown, int32_t index) {
        auto self = weak.strongRef();
        // The index comes from the browser and is checked against its current photos, which may
        // have been replaced since.
        if (!self || index < 0 || size_t(index) >= shown.photos().size()) return;
        if (auto photo = photoOf(shown.photos()[size_t(index)])) self->_markCommentsAsViewed(photo);
    });
    browser.setOnContextMenu([weak](Browser&, int32_t index) {
        auto self = weak.strongRef();
        // The index is resolved against the open browser's photos first. Once the controller is
        // gone the menu gets no entries.
        return self ? self->_standardProvidersForPhotoContextMenuPhotoAtIndex(index) : std::vector<pf::IRef<GXProvider>>();
    });
}

void KRXHalvernPhotoBrowserTemplate::_markCommentsAsViewed(const pf::Ref<KRXDataItem>& photo) {
    const auto& comments = photo->valueForProperty(kKRXDataPropertyComments).arrayValue();
    if (comments.empty() || !_dataClient) return;
    // The last entry of the array is recorded as the reading position, whatever its type.
    const pf::Value last = comments.back().objectForKey(kKRXDataPropertyID);
    // If that comment is already recorded no update is sent, so viewing the same photo again costs
    // no query.
    if (last.isNull() || last == photo->valueForProperty(kKRXDataPropertyLastAccessedItem)) return;
    _dataClient->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        updateQuery(photo, last, kKRXDataPropertyLastAccessedItem), kQueryPriority, nullptr, nullptr);
}

pf::Value KRXHalvernPhotoBrowserTemplate::_commentDataWithCommentFilterLikeAndCaption(const pf::Value& comment,
                                                                                      bool filter) {
    // A null result means "do not show this entry", and callers test for it. It is given for
    // anything that isn't a dictionary, has a field missing or of the wrong type, has empty text,
    // or is kept out by the filter.
    if (!comment.isDictionary()) return {};
    const pf::Value& text = comment.objectForKey(kKRXDataPropertyDescription);
    const pf::Value& name = comment.objectForKey(kKRXDataPropertyFullName);
    const pf::Value& type = comment.objectForKey(kKRXDataPropertyFotorillCommentType);
    const pf::Value& id = comment.objectForKey(kKRXDataPropertyID);
    const pf::Value& created = comment.objectForKey(kKRXDataPropertyDateCreated);
    if (!text.isString() || !name.isString() || !type.isString() || !id.isString() || !created.isDate()) return {};
    if (text.stringValue().empty()) return {};
    // The filter lets regular comments through and stops likes and captions.
    if (filter && type.stringValue() != kKRXDataPropertyFotorillRegularCommentType) return {};
    const pf::Date date = created.dateValue();
    std::string footer;
    // The footer gets shorter the more recent the comment is: name and time for today and
    // yesterday, each with its own wording, and name, date and time for anything older.
    if (isToday(date))
        footer = pf::format(GXLocalizedString("FotorillTodaysCommentFooter"), name.stringValue(),
                            stringForDisplayingTime12H(date));
    else if (isYesterday(date))
        footer = pf::format(GXLocalizedString("FotorillYesterdaysCommentFooter"), name.stringValue(),
                            stringForDisplayingTime12H(date));
    else
        footer = pf::format(GXLocalizedString("FotorillOlderCommentFooter"), name.stringValue(),
                            stringForGeneralDisplay(date), stringForDisplayingTime12H(date));
    // These are the keys commentView reads, plus the ID that the metadata block compares with the
    // last-read comment.
    return pf::Value::dictionary({{"id", id}, {"text", text}, {"footer", footer}});
}

// Selecting and playing.

void KRXHalvernPhotoBrowserTemplate::_handleItemSelection(pf::Notification* notification) {
    auto photo = notification ? pf::dynamicCast<KRXDataItem>(pf::Ref<pf::Object>(notification->object())) : nullptr;
    const int32_t index = _indexInResultData(photo.get());
    // A missing notification, another kind of object and a photo no longer listed all end up as
    // -1, so nothing opens and no sound is played.
    if (index < 0) return;
    GXSoundHandler::playSound(kSelectionSound);
    // No subset is passed, so the index into _resultData is also the index in the browser.
    _pushFullScreenControllerWithTypeResultSubsetInitialIndex(_fullScreenControllerType(), nullptr, uint32_t(index));
}

void KRXHalvernPhotoBrowserTemplate::_handleItemPlay(pf::Notification* notification) {
    auto photo = notification ? pf::dynamicCast<KRXDataItem>(pf::Ref<pf::Object>(notification->object())) : nullptr;
    const int32_t index = _indexInResultData(photo.get());
    if (index < 0) return;
    GXSoundHandler::playSound(kSelectionSound);
    // A video needs the browser as its playing surface, so that is opened first and playback is
    // started on the photo it then reports as selected. The index test above guarantees that photo
    // is not null.
    if (isVideo(*photo)) {
        _pushFullScreenControllerWithTypeResultSubsetInitialIndex(_fullScreenControllerType(), nullptr, uint32_t(index));
        if (auto browser = _fullScreenController)
            if (auto video = pf::dynamicCast<KRXHalvernSharedFotorillItem>(photoOf(browser->selectedPhoto())))
                if (auto asset = KRXHalvernVideoMediaAsset::mediaAssetWithHalvernVideo(video))
                    browser->startPlaybackForSelectedPhotoWithMediaAsset(pf::IRef<GXMediaAsset>(asset));
        return;
    }
    _initiateSlideshowPlaybackAtIndexInPhotosWithOptions(index, _resultData, pf::Value());
}

bool KRXHalvernPhotoBrowserTemplate::_handleSlideshowSelection(GXControl&) {
    // Without a stack there is nowhere to push the settings, and false reports the selection as
    // not handled.
    if (!stack()) return false;
    std::vector<pf::Ref<GXStreamingPhotoAsset>> assets;
    for (const auto& photo : _resultData)
        if (auto asset = GXStreamingPhotoAsset::assetWithKRXMediaItemDataClient(photo, _dataClient)) assets.push_back(asset);
    auto collection = GXStreamingPhotoCollection::initWithStreamingAssetsDataClient(assets, _dataClient);
    // Stays empty when the collection has no photos, so the settings screen opens without a play
    // action.
    GXSlideshowSettingsController::PlayHandler play;
    if (!_resultData.empty()) {
        pf::Weak<KRXHalvernPhotoBrowserTemplate> weak(this);
        play = [weak](GXSlideshowSettingsController* settings) {
            auto self = weak.strongRef();
            if (!self) return;
            // Reads _resultData when play is chosen, so changes made while the settings were open
            // are included. The index -1 asks for no particular starting photo.
            self->_initiateSlideshowPlaybackAtIndexInPhotosWithOptions(-1, self->_resultData, pf::Value());
            if (settings && settings->stack()) settings->stack()->removeController(pf::Ref<GXController>(settings));
        };
    }
    stack()->pushController(GXSlideshowSettingsController::initWithMediaCollectionPlayHandler(collection, std::move(play)));
    return true;
}

void KRXHalvernPhotoBrowserTemplate::_initiateSlideshowPlaybackAtIndexInPhotosWithOptions(int32_t index,
                                                                                          const Results& photos,
                                                                                          const pf::Value& options) {
    // An index outside the list gives a null start, which matches no photo, so startIndex stays
    // -1.
    const pf::Ref<KRXDataItem> start = index >= 0 && size_t(index) < photos.size() ? photos[size_t(index)] : nullptr;
    GXMediaPlayer::AssetList list;
    int64_t startIndex = -1;
    for (const auto& photo : photos) {
        auto type = photo->valueForProperty(kKRXDataPropertyMediaType).objectValueAs<KRXDataType>();
        // Only items of exactly the photo type go into the slideshow, which leaves out videos.
        if (type != kKRXDataTypePhoto) continue;
        // The start is counted in the filtered list, where the photo is about to be appended. For
        // a video followed by P1 and P2, index 2 becomes start index 1.
        if (photo == start) startIndex = int64_t(list.size());
        if (auto asset = GXStreamingPhotoAsset::assetWithKRXMediaItemDataClient(photo, _dataClient))
            list.emplace_back(pf::Ref<pf::Object>(asset), static_cast<GXMediaAsset*>(asset.get()));
    }
    // Reached with an empty list when, for example, the photos are all videos; no player is
    // created then.
    if (list.empty()) return;
    auto manager = GXMediaPlayerManager::sharedInstance();
    auto player = manager->playerForMediaAssetAtIndexInTrackList(startIndex, list, nullptr);
    if (!player) return;
    auto center = pf::NotificationCenter::defaultCenter();
    // Registered before the player is presented, so its first changes are heard. Both
    // registrations are bound to this one player and end in _playerStateChanged.
    center->addObserverSelectorNameObject(this, &KRXHalvernPhotoBrowserTemplate::_playerLastPlayedAsset,
                                          GXMPCurrentAssetChanged, player.get());
    center->addObserverSelectorNameObject(this, &KRXHalvernPhotoBrowserTemplate::_playerStateChanged, GXMPStateChanged,
                                          player.get());
    manager->presentPlayer(player, options);
}

void KRXHalvernPhotoBrowserTemplate::_playerLastPlayedAsset(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    if (!player) return;
    auto media = player->media();
    auto asset = media ? pf::dynamicCast<GXStreamingPhotoAsset>(media.object()) : nullptr;
    if (!asset) return;
    // Moves the focus along with the slideshow, so the view beneath is at the photo last played
    // when the player closes. A photo outside _resultData is ignored.
    if (int32_t index = _indexInResultData(asset->mediaItem().get()); index >= 0) _focusPhotoAtIndex(index);
}

void KRXHalvernPhotoBrowserTemplate::_playerStateChanged(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    // Other state changes leave the observers and the stack alone.
    if (!player || player->playerState() != 0) return;
    auto center = pf::NotificationCenter::defaultCenter();
    // Removed by name and player, because removing all registrations would also end the
    // data-client notifications.
    center->removeObserverNameObject(this, GXMPCurrentAssetChanged, player);
    center->removeObserverNameObject(this, GXMPStateChanged, player);
    // Returns to this controller and takes everything above it off the stack, including a browser
    // from which the slideshow was started.
    if (auto* own = stack()) own->popToController(pf::Ref<GXController>(this));
}

// Context menu and updates.

std::vector<pf::IRef<GXProvider>> KRXHalvernPhotoBrowserTemplate::_standardProvidersForPhotoContextMenuPhotoAtIndex(
    int32_t index) {
    std::vector<pf::IRef<GXProvider>> providers;
    pf::Ref<KRXDataItem> photo;
    // With a browser open the index counts in its photos, which can differ from _resultData when
    // it shows a subset.
    if (_fullScreenController && index >= 0 && size_t(index) < _fullScreenController->photos().size())
        photo = photoOf(_fullScreenController->photos()[size_t(index)]);
    else if (index >= 0 && size_t(index) < _resultData.size())
        photo = _resultData[size_t(index)];
    if (!photo) return providers;
    pf::Weak<KRXHalvernPhotoBrowserTemplate> weak(this);
    // This lambda may capture by reference because it is called only within this method. The
    // selection handler inside is kept by the row and so takes its own weak copy.
    auto entry = [&](const char* title, const char* identifier) {
        auto row = GXMenuItem::control();
        row->setObject(pf::Value(pf::Ref<pf::Object>(photo)));
        row->setIdentifier(identifier);
        row->setTextWithAttributes(GXLocalizedString(title), row->centeredTextAttributes());
        row->setSelectionHandler(pf::IRef<GXSelectionHandler>(
            GXInvocationSelectionHandler::handlerWithInvocation([weak](GXControl& control) {
                auto self = weak.strongRef();
                return self && self->_handleContextMenuSelection(control);
            })));
        providers.emplace_back(
            GXMediatorProvider::providerWithMediator(GXControlMediator::mediatorWithControlIdentifier(row, std::nullopt)));
    };
    // The entry is offered when the photo's parent container is not the collection on show, since
    // otherwise the user is already in that album.
    if (_collection && photo->valueForProperty(kKRXDataPropertyParentContainerID) !=
                           _collection->valueForProperty(kKRXDataPropertyID))
        entry("FotorillShowInAlbumTitle", "KRXHalvernActionItemShowInAlbum");
    if (photo->valueForProperty(kKRXDataPropertyCanBeDeleted).boolValue()) {
        // The type changes only the title; deleting a clip and deleting a photo share one
        // identifier.
        const bool clip =
            photo->valueForProperty(kKRXDataPropertyMediaType).objectValueAs<KRXDataType>() == kKRXDataTypeVideoClip;
        entry(clip ? "FotorillDeleteVideoTitle" : "FotorillDeletePhotoTitle", "KRXHalvernActionItemDeletePhoto");
    }
    return providers;
}

bool KRXHalvernPhotoBrowserTemplate::_handleContextMenuSelection(GXControl& item) {
    // Handling the selection may release the last outside reference to this controller, and its
    // members are still used afterwards.
    pf::Ref<KRXHalvernPhotoBrowserTemplate> protectedThis(this);
    const bool handled = KRXHalvernSelectionHandler::selectionHandler()->handleSelectionForControl(item);
    // The menu is closed by the controller that opened it, the browser if there is one. It stays
    // open when the selection was not handled.
    if (handled) {
        if (_fullScreenController) _fullScreenController->dismissContextMenu();
        else dismissContextMenu();
    }
    return handled;
}

void KRXHalvernPhotoBrowserTemplate::_updateItemInResultDataWithItem(const pf::Ref<KRXDataItem>& item) {
    const int32_t index = _indexInResultData(item.get());
    if (index < 0) return;
    // The item takes the old one's place without a new sort, so indexes held elsewhere stay valid.
    Results updated = _resultData;
    updated[size_t(index)] = item;
    _resultData = std::move(updated);
    if (!_fullScreenController) return;
    const auto& shown = _fullScreenController->photos();
    // The browser is searched separately, because a subset puts the photo at another index. Only
    // that one photo is updated, and a browser that doesn't show it is left alone.
    for (size_t i = 0; i < shown.size(); ++i)
        if (samePhoto(photoOf(shown[i]).get(), item.get())) {
            _fullScreenController->updatePhotoAtIndexUpdatedPhoto(int32_t(i), pf::Value(pf::Ref<pf::Object>(item)));
            return;
        }
}

void KRXHalvernPhotoBrowserTemplate::_updateFullScreenPhotoMetadataWithProperties(
    const std::optional<std::vector<std::string>>& properties) {
    if (!_fullScreenController) return;
    // Absent properties mean that anything may have changed, so everything is reloaded. A list of
    // just liked and likes count needs only the header, while one more property, such as comments,
    // forces the full reload. An empty list also passes as likes only.
    const bool likesOnly = properties && std::all_of(properties->begin(), properties->end(), [](const std::string& p) {
                               return p == kKRXDataPropertyLiked || p == kKRXDataPropertyLikesCount ||
                                      p == kKRXDataPropertyUsersWhoLikeThisItem;
                           });
    if (likesOnly) _fullScreenController->reloadPhotoMetadataHeader();
    else _fullScreenController->reloadPhotoMetadata();
}
