/*
 * Shows the library's Merrow mixes as a strip of pages and starts the one chosen. A playlists
 * query, run on push and again when the library's data changes, fills _data, which the strip's
 * callbacks read by index. Choosing a page runs a second query for that mix's songs; its answer
 * goes to a player, and the query itself to the sentry that keeps the mix going. Both queries are
 * remembered in fields, and a completion whose query is no longer the remembered one does nothing.
 */
#include "musicmenus/MusicMerrowMixesController.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaUtilities.h"
#include "music/KRXPlayQueue.h"
#include "music/MusicController.h"
#include "music/MusicMerrowMixesInterface.h"
#include "music/MusicPlayersInterface.h"
#include "musicmenus/MerrowMixClusterDescriptionView.h"
#include "musicmenus/MerrowMixClusterView.h"
#include "musicmenus/MusicMenusSupport.h"
#include "musicmenus/MusicMerrowMixSentry.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

using musicmenus::textOf;

constexpr int32_t kItemsQueryType = 1;
constexpr int32_t kPlaylistsQueryType = 4;
constexpr int32_t kMediaTypeMatch = 10;
constexpr int32_t kConnected = 2;
constexpr int32_t kNoMixesError = 313;

// Resumes the search behind the inserted text, so a replacement that contains the searched text is
// not replaced again. In "A,,,B" the match at 1 gives "A, B" and the search goes on at 3. The
// searched text must not be empty, or the loop would not end.
std::string replacingAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

MusicMerrowMixesController::MusicMerrowMixesController(pf::Ref<KRXDataClient> dataClient, uint32_t dataClientType)
    : _dataClient(std::move(dataClient)), _dataClientType(dataClientType), _merrowMixesView(pf::make<GXPageStripView>()) {
    auto* center = pf::NotificationCenter::defaultCenter().get();
    if (_dataClient) {
        // Both observers are tied to this screen's own client, so news from another library does
        // not trigger a query or close the screen.
        center->addObserverSelectorNameObject(this, &MusicMerrowMixesController::_dataClientUpdated,
                                              kKRXDataClientDataUpdateNotification, _dataClient.get());
        center->addObserverSelectorNameObject(this, &MusicMerrowMixesController::_dataClientStatusChanged,
                                              kKRXDataClientStatusDidChangeNotification, _dataClient.get());
    }
    pf::Ref<MusicMerrowMixesController> self(this);
    // The screen owns the strip, so the strip refers back weakly; strong references both ways
    // would keep the two alive for good.
    _merrowMixesView->setDataSource(pf::IWeak<GXPageStripViewDataSource>(self));
    _merrowMixesView->setDelegate(pf::IWeak<GXPageStripViewDelegate>(self));
    _merrowMixesView->setTitle(GXLocalizedString("MerrowMixes"));
    _merrowMixesView->setOverlayImage(imageFromPrimaryBundle("MerrowMixesBackgroundGradient", "png"));
}

MusicMerrowMixesController::~MusicMerrowMixesController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // The timer and the query handlers hold the screen weakly and would find nothing by now;
    // stopping them ends work whose result has no taker.
    if (_spinnerTimer) _spinnerTimer->invalidate();
    if (_dataQuery) _dataQuery->cancelProcessing();
    if (_merrowMixSongsQuery) _merrowMixSongsQuery->cancelProcessing();
}

void MusicMerrowMixesController::wasPushed() {
    GXViewController::wasPushed();
    _executeDataQuery();
}

void MusicMerrowMixesController::wasExhumed() {
    GXViewController::wasExhumed();
    // Pays off a refresh that _dataClientUpdated put off while another screen was on top. However
    // many updates came in the meantime, one query answers them. It runs as an update, so the
    // mixes already shown stay up until the answer arrives.
    if (!_refreshNeeded) return;
    _refreshNeeded = false;
    _handlingDataClientUpdate = true;
    _executeDataQuery();
}

std::string MusicMerrowMixesController::accessibilityLabel() const { return _merrowMixesView->accessibilityLabel(); }

// The mixes.

void MusicMerrowMixesController::_setDataQuery(pf::Ref<KRXDataQuery> query) {
    // The cancelled query no longer matches _dataQuery, so a late completion of it is dropped.
    if (_dataQuery && _dataQuery != query) _dataQuery->cancelProcessing();
    _dataQuery = std::move(query);
}

void MusicMerrowMixesController::_executeDataQuery() {
    auto query = pf::make<KRXDataQuery>(kPlaylistsQueryType);
    query->addDataQueryFilter(pf::make<KRXDataQueryFilter>(kKRXDataPropertyMediaType, kMediaTypeMatch,
                                                           pf::Value(kKRXDataTypeSong)));
    // The playlist kind is needed by _dataQueryComplete, which picks the mixes out of the answer;
    // the name and artists go to the strip's pages.
    query->setProperties({kKRXDataPropertyName, kKRXDataPropertyPlaylistKind, kKRXDataPropertyMerrowMixArtists});
    _setDataQuery(query);
    // Showing the spinner clears the view, so an update skips it and leaves the current strip in
    // place.
    if (!_handlingDataClientUpdate) _showSpinner(true);
    if (!_dataClient) return;
    _submit(query, &MusicMerrowMixesController::_dataQueryComplete);
}

// The completion reaches the screen only while it lives, with the query it answers.
void MusicMerrowMixesController::_submit(const pf::Ref<KRXDataQuery>& query,
                                         void (MusicMerrowMixesController::*complete)(KRXDataQuery&)) {
    // Callers must have checked _dataClient and must keep the query in a field, since the handler
    // holds it only weakly. Completions run on the main queue, where the screen's other work
    // happens, so the fields need no lock.
    pf::Weak<MusicMerrowMixesController> weak(this);
    pf::Weak<KRXDataQuery> weakQuery(query);
    _dataClient->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, 1, pf::DispatchQueue::main(), [weak, weakQuery, complete] {
            auto screen = weak.strongRef();
            auto done = weakQuery.strongRef();
            if (screen && done) (screen.get()->*complete)(*done);
        });
}

void MusicMerrowMixesController::_dataQueryComplete(KRXDataQuery& query) {
    // One outcome per query: an answer to a query this screen no longer waits for is dropped.
    if (&query != _dataQuery.get() || query.status() == kKRXDataQueryStatusCancelled) return;
    // Keeps the screen alive to the end of this method, even if _removeFromStack gives up the
    // stack's reference to it.
    pf::Ref<MusicMerrowMixesController> hold(this);
    // Comes before any view is set: it also stops a timer still waiting, which would otherwise
    // fire later and put the wait prompt over the result.
    _showSpinner(false);
    // The query asks for song playlists in general, so the mixes are sorted out here. Results that
    // are not an array leave the list empty and end the same way as a library without mixes.
    pf::Value mixes = pf::Value::array();
    pf::Value results = query.results();
    if (results.isArray())
        for (const pf::Value& entry : results.arrayValue())
            if (auto playlist = entry.objectValueAs<KRXDataCollection>();
                playlist && playlist->valueForProperty(kKRXDataPropertyPlaylistKind).intValue() == kMerrowMixPlaylistKind)
                mixes.append(entry);
    // Remembered locally because the field is reset at once, so that a later ordinary load shows
    // the spinner again.
    const bool update = _handlingDataClientUpdate;
    _handlingDataClientUpdate = false;
    _dataQuery = nullptr;
    if (mixes.count() > 0) {
        // Must be replaced before the reload, which makes the strip ask for its pages from _data.
        _data = mixes;
        setView(_merrowMixesView);
        _merrowMixesView->reload();
        return;
    }
    // When an update finds no mixes left, the screen goes away; only an ordinary load explains the
    // lack with an alert.
    if (update) return _removeFromStack();
    pf::Ref<pf::Error> error = errorWithGXError(kNoMixesError);
    auto alert = pf::make<GXAlertControl>(0);
    alert->setTitle(GXLocalizedString("MerrowNotAvailablePrimary"));
    alert->setPrimaryText(error->userInfo()[pf::PFLocalizedFailureReasonErrorKey].stringValue());
    alert->setSecondaryText(error->userInfo()[PFLocalizedRecoverySuggestionErrorKey].stringValue());
    alert->setImage(GXThemeInfo::sharedTheme()->largeMerrowIcon());
    setView(alert);
    GXAXPostFocusContextChange(alert.get());
}

// The screen takes itself away only from a stack that holds it.
void MusicMerrowMixesController::_removeFromStack() {
    GXControllerStack* controllers = stack();
    if (!controllers) return;
    std::vector<pf::Ref<GXController>> held = controllers->controllers();
    if (std::find(held.begin(), held.end(), pf::Ref<GXController>(this)) == held.end()) return;
    controllers->removeController(pf::Ref<GXController>(this));
}

void MusicMerrowMixesController::_dataClientUpdated(pf::Notification*) {
    // On top, the screen asks again right away, and _setDataQuery cancels a query still running.
    // Underneath another screen it only notes the need, which wasExhumed settles.
    GXControllerStack* controllers = stack();
    if (controllers && controllers->peekController() == this) {
        _handlingDataClientUpdate = true;
        _executeDataQuery();
    } else {
        _refreshNeeded = true;
    }
}

void MusicMerrowMixesController::_dataClientStatusChanged(pf::Notification*) {
    // Any status other than connected counts as a loss, and the stack then goes back to its root
    // rather than just closing this screen.
    if (!_dataClient || _dataClient->status() == kConnected) return;
    if (GXControllerStack* controllers = stack())
        if (GXController* root = controllers->rootController())
            controllers->popToController(pf::Ref<GXController>(root));
}

// The wait prompt shows only when the answer takes longer than the delay.

void MusicMerrowMixesController::_showSpinner(bool show) {
    // _showingSpinner is true from the request on, also during the delay before the prompt is
    // visible. Without this test a second request would start the delay over.
    if (show == _showingSpinner) return;
    if (_spinnerTimer) _spinnerTimer->invalidate();
    _spinnerTimer = nullptr;
    if (show) {
        // The screen stays blank until the prompt or the answer comes. Turning the spinner off
        // does not take the prompt down; the view set by _dataQueryComplete replaces it.
        setView(nullptr);
        pf::Weak<MusicMerrowMixesController> weak(this);
        _spinnerTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSpinnerDelay, false, [weak](pf::Timer*) {
            if (auto screen = weak.strongRef()) screen->_spinnerTimerFired();
        });
    }
    _showingSpinner = show;
}

void MusicMerrowMixesController::_spinnerTimerFired() {
    // The timer fires once, so its reference is dropped here and _showSpinner has nothing left to
    // invalidate.
    _spinnerTimer = nullptr;
    auto prompt = pf::make<GXWaitPromptControl>();
    prompt->setPromptText(pf::format(GXLocalizedString("LoadingLibraryNamed"), _dataClient ? _dataClient->name() : ""));
    setView(prompt);
}

// The strip.

pf::Ref<KRXDataCollection> MusicMerrowMixesController::_mixAtIndex(int32_t index) const {
    // Null for an index outside the list and for an entry that is not a collection; every caller
    // tests for it. That matters most for _merrowQueryIndex, which is kept while a query runs and
    // may lie past the end of a list that has since become shorter.
    if (index < 0 || size_t(index) >= _data.count()) return nullptr;
    return _data.arrayValue()[size_t(index)].objectValueAs<KRXDataCollection>();
}

std::string MusicMerrowMixesController::basedOnTextForMix(const KRXDataCollection& mix) {
    pf::Value artists = mix.valueForProperty(kKRXDataPropertyMerrowMixArtists);
    // Without artists the text is empty, so the "and others" ending does not stand alone.
    if (!artists.isString()) return std::string();
    // The artists arrive as one string parted by triple commas: "A,,,B,,,C" becomes "A, B, C"
    // before the localized ending is added.
    return replacingAll(artists.stringValue(), ",,,", ", ") + GXLocalizedString("MerrowMixBasedOnAndOthers");
}

int32_t MusicMerrowMixesController::numberOfPagesInPageStripView(GXPageStripView&) { return int32_t(_data.count()); }

pf::Ref<GXControl> MusicMerrowMixesController::pageStripViewPageAtIndex(GXPageStripView&, int32_t index) {
    pf::Ref<KRXDataCollection> mix = _mixAtIndex(index);
    if (!mix) return nullptr;
    auto tile = MerrowMixClusterView::clusterControlWithMerrowMix(mix);
    tile->setMerrowMixName(textOf(*mix, kKRXDataPropertyName));
    tile->setMerrowMixBasedOnArtists(basedOnTextForMix(*mix));
    tile->setFrame(pf::Rect(0, 0, GXScaleWidthToScreen(372), GXScaleHeightToScreen(580)));
    return tile;
}

std::optional<pf::Ref<GXControl>> MusicMerrowMixesController::pageStripViewDetailedPageAtIndex(GXPageStripView&,
                                                                                               int32_t index) {
    pf::Ref<KRXDataCollection> mix = _mixAtIndex(index);
    // A set optional holding a null control, which is not the same answer as an empty optional.
    if (!mix) return pf::Ref<GXControl>();
    auto description = pf::make<MerrowMixClusterDescriptionView>();
    description->setClusterName(textOf(*mix, kKRXDataPropertyName));
    description->setBasedOnText(basedOnTextForMix(*mix));
    description->setFrame(pf::Rect(0, 0, GXScaleWidthToScreen(1280), GXScaleHeightToScreen(100)));
    return pf::Ref<GXControl>(description);
}

std::optional<double> MusicMerrowMixesController::xPagePositionOffsetForPageStripView(GXPageStripView&) {
    // Scaled like the page frames above, so position and size keep their proportion on each screen
    // size.
    return GXScaleWidthToScreen(501);
}
std::optional<double> MusicMerrowMixesController::yPagePositionOffsetForPageStripView(GXPageStripView&) {
    return GXScaleHeightToScreen(-66);
}
std::optional<double> MusicMerrowMixesController::yDetailedPagePositionOffsetForPageStripView(GXPageStripView&) {
    return GXScaleHeightToScreen(140);
}

// Starting a mix.

std::optional<bool> MusicMerrowMixesController::pageStripViewDidSelectPageAtIndex(GXPageStripView&, int32_t index) {
    pf::Ref<KRXDataCollection> mix = _mixAtIndex(index);
    // False only when there is no mix at this index; the choice counts as handled even if no query
    // can be sent.
    if (!mix) return false;
    auto query = pf::make<KRXDataQuery>(kItemsQueryType);
    pf::Value mixID = mix->valueForProperty(kKRXDataPropertyID);
    if (!mixID.isNull())
        query->addDataQueryFilter(pf::make<KRXDataQueryFilter>(kKRXDataPropertyMerrowSeedPlaylistID, 0, mixID));
    MusicController::addPropertiesForSongsQuery(query.get());
    if (!_dataClient) return true;
    // A new choice replaces one still loading, so only the last mix chosen starts.
    if (_merrowMixSongsQuery) _merrowMixSongsQuery->cancelProcessing();
    _merrowMixSongsQuery = query;
    // The completion receives just the query, so the index is kept to find the mix's name again.
    _merrowQueryIndex = index;
    _submit(query, &MusicMerrowMixesController::_merrowMixSongsQueryComplete);
    return true;
}

// The play key does the same as select, as a mix has no separate page to open.
std::optional<bool> MusicMerrowMixesController::pageStripViewDidPlayPageAtIndex(GXPageStripView& view, int32_t index) {
    return pageStripViewDidSelectPageAtIndex(view, index);
}

void MusicMerrowMixesController::_merrowMixSongsQueryComplete(KRXDataQuery& query) {
    if (&query != _merrowMixSongsQuery.get() || query.status() == kKRXDataQueryStatusCancelled) return;
    // Keeps the finished query for the sentry once the field is cleared. The sentry submits copies
    // of it, so it does not matter that this one has already run.
    pf::Ref<KRXDataQuery> songs = _merrowMixSongsQuery;
    _merrowMixSongsQuery = nullptr;
    std::vector<pf::Ref<KRXDataItem>> items = musicmenus::itemsOf(query.results());
    pf::Ref<KRXDataCollection> mix = _mixAtIndex(_merrowQueryIndex);
    // Tested before the active player is touched, so an empty answer or a vanished mix leaves the
    // current playback as it is.
    if (items.empty() || !mix) return;
    // The user chose to keep what they queued.
    if (KRXPlayQueue::isQueueingEnabled() && !KRXPlayQueue::shouldMerrowPlaybackReplaceQueue()) return;
    std::vector<pf::IRef<GXMediaAsset>> assets = GXMediaUtilities::mediaAssetsFromMediaItems(items);
    if (GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared())
        if (pf::Ref<GXMediaPlayer> playing = manager->activePlayer()) playing->setStateWithError(0, nullptr);
    MusicMerrowMixesInterface* mixes = MusicMerrowMixesInterface::shared();
    pf::Ref<GXMediaPlayer> player = mixes ? mixes->playerForMix(assets, textOf(*mix, kKRXDataPropertyName)) : nullptr;
    if (player)
        if (MusicPlayersInterface* players = MusicPlayersInterface::shared()) players->presentPlayer(player);
    // Arming comes last because the sentry shuts down on a stop reported by any player; armed
    // earlier, it could be switched off by the end of the previous playback.
    MusicMerrowMixSentry::sharedInstance()->enableWithQueryDataClient(songs, _dataClient);
}
