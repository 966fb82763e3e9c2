/*
 * Runs the radio's now-playing screen, which shows a track view, a history strip or an audio ad
 * view and swaps them as assets, stations and remote presses change. _activeView records the one
 * shown and steers presses, page reports and transitions. Station changes come through a binding
 * and asset changes through notifications; both can rewrite the history, an oldest-first list that
 * _setHistory hands to the track and history views alike. Earlier tracks are loaded by an
 * asynchronous query and put in front. The installer at the end registers the view for assets that
 * belong to a radio client.
 */
#include "radio/screens/KRXRadioNPView.h"

#include "media/model/GXKRXDataImageProxy.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMusicContextMenuUtility.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "radio/screens/KRXRadioNPAdView.h"
#include "radio/screens/KRXRadioNPHistoryView.h"
#include "radio/screens/KRXRadioNPSupport.h"
#include "radio/screens/KRXRadioNPTrackView.h"
#include "radio/screens/KRXRadioNPTransitioningController.h"
#include "radio/screens/KRXRadioViewTransition.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>
#include <cmath>

namespace {

// Key path on the radio client that the constructor binds to; its value becomes _playbackStation.
constexpr const char* kCurrentPlayingStationKey = "currentPlayingStation";
constexpr double kCrossDissolve = 0.5;
// Presses within this long after the strip closed still belong to the strip.
constexpr double kPressesAfterTransition = 0.2;
// How long an audio ad of unknown length holds the screen saver off.
constexpr double kDefaultAdHoldOff = 60.0;
constexpr int kHistoryQueryPriority = 1;

// Events with another value do not open the history strip, nor close it, except for the Menu
// button, which closes it whatever its value.
bool isPress(const GXEvent& event) { return event.value() == 1; }

bool actionIn(int32_t action, std::initializer_list<int32_t> actions) {
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

}  // namespace

// Gives null when there is no player, no loaded asset, or an asset that is not a GXKRXMediaItem.
// Callers may pass the result straight to KRXRadioNPFlag, which accepts null.
pf::Ref<KRXDataItem> KRXRadioNPCurrentItem(const GXMediaPlayer* player) {
    if (!player) return nullptr;
    pf::IRef<GXMediaAsset> asset = player->media();
    auto* wrapper = asset ? dynamic_cast<GXKRXMediaItem*>(asset.get()) : nullptr;
    return wrapper ? wrapper->mediaItemRef() : nullptr;
}

// False covers a null object, a missing or non-numeric value and a real false, so callers cannot
// tell "no" from "unknown". A missing station, for instance, counts as not streaming.
bool KRXRadioNPFlag(const KRXDataObject* object, const char* property) {
    if (!object) return false;
    pf::Value value = object->valueForProperty(property);
    return value.isNumber() && value.boolValue();
}

// Builds the animation without starting it. The duration is not set here, so a caller that needs a
// particular one sets it before use.
pf::Ref<PFBasicAnimation> KRXRadioNPAnimation(const char* keyPath, pf::Value from, pf::Value to) {
    auto animation = PFBasicAnimation::animationWithKeyPath(keyPath);
    animation->setFromValue(std::move(from));
    animation->setToValue(std::move(to));
    animation->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    return animation;
}

pf::Ref<KRXCarouselView> KRXRadioNPMakeCarousel() {
    auto carousel = pf::make<KRXCarouselView>();
    carousel->setAutoAnimates(false);
    carousel->setCyclesItems(false);
    // KRXRadioNPView takes the focus itself and offers presses to its subviews through
    // gxEventAction, so the carousel stays out of focus handling.
    carousel->setAcceptsFocus(false);
    return carousel;
}

pf::Ref<GXPosterControl> KRXRadioNPView::posterWithDataItem(const pf::Ref<KRXDataItem>& item) {
    auto poster = GXPosterControl::posterButtonWithImageProxyTitle(
        pf::IRef<GXImageProxy>(GXKRXDataImageProxy::imageProxyWithMediaObject(item)), nullptr);
    poster->setDefaultImage(GXThemeInfo::sharedTheme()->musicPlaceholderImageLarge());
    poster->setAcceptsFocus(false);
    poster->setEnableDecoratedImageCache(true);
    poster->setDrawsFakeAntialiasTopLine(false);
    poster->setIgnoreLoadAndDisplayOnDemandDisableAnimations(true);
    poster->setReflectionAmount(kKRXRadioNPReflection);
    poster->setReflectionGradientFactor(kKRXRadioNPReflectionGradient);
    return poster;
}

KRXRadioNPView::KRXRadioNPView() {
    setAcceptsFocus(true);
    _historyView = pf::make<KRXRadioNPHistoryView>();
    _trackView = pf::make<KRXRadioNPTrackView>();
    _audioAdView = KRXRadioNPAdView::make();
    // The track view alone starts in the tree. The history and ad views are made now so that
    // players, histories and frames can be given to them before they are first shown.
    addSubview(_trackView);
    auto client = KRXRadioDataClient::radioDataClient();
    // Binding calls updateBoundPlaybackStation before it returns, so the subviews must exist by
    // then. No station was held before, so this first run does not reset the history.
    if (client) bindPlaybackStationBindingToObjectWithKeyPathOptions(*client, kCurrentPlayingStationKey, pf::Value());
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &KRXRadioNPView::_historyCleared, KRXRadioHistoryClearedNotification,
                                          client.get());
    center->addObserverSelectorNameObject(this, &KRXRadioNPView::_willAddStation, KRXRadioWillAddStationNotification,
                                          client.get());
    // No sender is named because the current track keeps changing; the handler compares the sender
    // with the track playing at that moment.
    center->addObserverSelectorNameObject(this, &KRXRadioNPView::_dataItemPropertyDidChange,
                                          kKRXDataItemPropertySetNotification, nullptr);
}

// Ends what could still call back into the view: notifications, a history query under way and the
// station binding.
KRXRadioNPView::~KRXRadioNPView() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_historyQuery) _historyQuery->cancelProcessing();
    if (_bindingAdaptor) _bindingAdaptor->releaseBindingAdaptor();
}

bool KRXRadioNPView::shouldUseMusicContextMenu() const {
    return _activeView == kActiveViewTrack || _activeView == kActiveViewAudioAd;
}

// Records the state and may report it, but does not touch the view tree; callers swap the subviews
// themselves. The early return keeps an unchanged view from being reported again.
void KRXRadioNPView::setActiveViewReportingPageView(int32_t view, bool report) {
    if (view == _activeView) return;
    _activeView = view;
    if (report) _reportPageView();
}

// The playing station.

void KRXRadioNPView::bindPlaybackStationBindingToObjectWithKeyPathOptions(pf::Object& object, const std::string& keyPath,
                                                                          const pf::Value& options) {
    if (!_bindingAdaptor) _bindingAdaptor = KRXBindingAdaptor::bindingAdaptorForObject(*this);
    // The view holds the adaptor, so a strong capture in the adaptor's callback would keep the
    // view alive through its own binding.
    pf::Weak<KRXRadioNPView> weak(this);
    _bindingAdaptor->establishBinding(PlaybackStationBinding(), object, keyPath, options, [weak] {
        if (auto view = weak.strongRef()) view->updateBoundPlaybackStation();
    });
    // Picks up the value the key path already has instead of waiting for its next change.
    updateBoundPlaybackStation();
}

void KRXRadioNPView::updateBoundPlaybackStation() {
    // Read before _playbackStation is overwritten. It means a station was already held, not that
    // the two differ: going from none to A leaves the history as it is, while A to B, or A to
    // none, starts it over.
    const bool changed = _playbackStation && !_ignoreUpdateViews;
    _playbackStation = _bindingAdaptor ? pf::dynamicCast<KRXDataCollection>(
                                             _bindingAdaptor->valueForBinding(PlaybackStationBinding()).objectValue())
                                       : nullptr;
    if (changed) {
        auto player = this->player();
        if (player && player->media()) {
            pf::Ref<KRXDataItem> track = _currentPlayingTrack();
            // The list restarts with the current track, or empty if the asset carries no radio
            // item; _fetchHistoryItems then puts the new station's past in front.
            _setHistory(track ? Items{track} : Items{}, KRXRadioNPHistoryEventStart);
            _switchToTrackViewReportingPageView(false);
        }
        _fetchHistoryItems();
    } else {
        _switchToTrackViewIfNeeded();
    }
    // The single report for this update. The switches above pass false, so a station change that
    // also closes the strip is not reported twice.
    _reportPageView();
    // The flag spares one update only; the next one resets the history as usual.
    _ignoreUpdateViews = false;
}

// When the station about to be added is the one already playing, the binding update that follows
// must not throw away its history, so the flag tells updateBoundPlaybackStation to skip the reset.
void KRXRadioNPView::_willAddStation(pf::Notification* notification) {
    pf::Ref<pf::Object> station = notification->userInfo()[kKRXDataPropertyStation].objectValue();
    if (station && station.get() == static_cast<pf::Object*>(_playbackStation.get())) _ignoreUpdateViews = true;
}

// The current track.

pf::Ref<KRXDataItem> KRXRadioNPView::_currentPlayingTrack() const { return KRXRadioNPCurrentItem(player().get()); }

bool KRXRadioNPView::_isCurrentPlayingTrackAudioAd() const {
    pf::Ref<KRXDataItem> track = _currentPlayingTrack();
    // A null track fails this test too, which is why track can be used below without another
    // check.
    if (!KRXRadioNPFlag(track.get(), kKRXDataPropertyRadioAssetIsAd)) return false;
    pf::Ref<pf::Object> type = track->valueForProperty(kKRXDataPropertyMediaType).objectValue();
    // Types are compared by identity with the shared song type. An ad of another type is kept out
    // of the history by _playbackAssetChanged but does not bring up the audio ad view.
    return type && type.get() == kKRXDataTypeSong.get();
}

// A station that is not streaming allows history. A streaming one allows it if the current track
// supports station creation, or if the station is a preview without being preview-only.
bool KRXRadioNPView::_canViewHistoryForCurrentPlayingTrack() const {
    if (!KRXRadioNPFlag(_playbackStation.get(), kKRXDataPropertyIsStreaming)) return true;
    if (KRXRadioNPFlag(_currentPlayingTrack().get(), kKRXDataPropertyRadioAssetSupportsStationCreation)) return true;
    return KRXRadioNPFlag(_playbackStation.get(), kKRXDataPropertyStationIsPreview) &&
           !KRXRadioNPFlag(_playbackStation.get(), kKRXDataPropertyStationIsPreviewOnly);
}

// The player and activation.

void KRXRadioNPView::setPlayer(pf::Ref<GXMediaPlayer> player) {
    auto center = pf::NotificationCenter::defaultCenter();
    // The old player is asked for before the base class takes the new one; afterwards player()
    // could no longer name it.
    if (auto old = this->player()) center->removeObserverNameObject(this, "", old.get());
    GXAudioVisualizerControl::setPlayer(player);
    if (player) {
        // Clears earlier registrations for this player, so setting the same one again does not
        // make _playbackAssetChanged run twice per change.
        center->removeObserverNameObject(this, "", player.get());
        center->addObserverSelectorNameObject(this, &KRXRadioNPView::_playbackAssetChanged, GXMPCurrentAssetChanged,
                                              player.get());
    }
    _trackView->setPlayer(player);
    _historyView->setPlayer(player);
    _audioAdView->setPlayer(player);
    // An ad may already be playing when the player arrives, with no asset change to announce it.
    // The views are swapped at once here, without the cross dissolve of _switchToAudioAdView.
    if (_isCurrentPlayingTrackAudioAd() && _activeView != kActiveViewAudioAd) {
        if (GXControl* shown = _shownView()) shown->removeFromSuperview();
        addSubview(_audioAdView);
        setActiveView(kActiveViewAudioAd);
    }
}

void KRXRadioNPView::controlWasActivated() {
    GXAudioVisualizerControl::controlWasActivated();
    // Tests whether a list was ever set, not whether it is empty: once there is one, even an empty
    // one, later activations neither reseed nor fetch.
    if (!_historyItems) {
        auto player = this->player();
        pf::Ref<KRXDataItem> track = _currentPlayingTrack();
        const bool withTrack = player && player->media() && track && !_isCurrentPlayingTrackAudioAd() &&
                               !KRXRadioNPFlag(track.get(), kKRXDataPropertyRadioAssetIsAd);
        _setHistory(withTrack ? Items{track} : Items{}, KRXRadioNPHistoryEventStart);
        _fetchHistoryItems();
    }
    if (GXMusicContextMenuUtility::hasSelectedAdditionalAlbumOfferItem()) {
        // The flag is used up here, so a later activation without a new selection leaves the
        // store's application context alone.
        GXMusicContextMenuUtility::setHasSelectedAdditionalAlbumOfferItem(false);
        if (auto handler = KRXMusicStoreCatalogAgent::catalogHandler()) handler->setApplicationContext(pf::Value());
    }
}

void KRXRadioNPView::layoutSubcontrols() {
    pf::Rect bounds = this->bounds();
    // With no area yet, the subviews keep the frames they had.
    if (bounds.size.width == 0 || bounds.size.height == 0) return;
    _trackView->setFrame(bounds);
    // Views outside the tree get the same frame too, so a transition brings them in at the right
    // size.
    _historyView->setFrame(bounds);
    _audioAdView->setFrame(bounds);
}

// The history list.

void KRXRadioNPView::_setHistory(Items items, KRXRadioNPHistoryEvent event) {
    // The list should change through this method, or the two views drift apart. Its last entry is
    // the newest track, and the event tells the views what kind of change to show.
    _historyItems = std::move(items);
    _trackView->setHistory(*_historyItems, event);
    _historyView->setHistory(*_historyItems, event);
}

// Adds the new track to the history unless it is an ad or already the last entry, then picks the
// view to show. Intros and outros hold a place in the list only for a time.
void KRXRadioNPView::_playbackAssetChanged(pf::Notification*) {
    pf::Ref<KRXDataItem> track = _currentPlayingTrack();
    // Stands in for a history not set yet, and must live as long as the reference bound to it
    // below.
    const Items none;
    const Items& list = _historyItems ? *_historyItems : none;
    if (track && !KRXRadioNPFlag(track.get(), kKRXDataPropertyRadioAssetIsAd) && (list.empty() || list.back() != track)) {
        Items items = list;
        KRXRadioNPHistoryEvent event = KRXRadioNPHistoryEventTrackAdded;
        if (!items.empty()) {
            // An intro gives way to what follows it: [A, intro] and then B becomes [A, B], one
            // entry exchanged and none added.
            if (KRXRadioNPFlag(items.back().get(), kKRXDataPropertyRadioAssetIsIntro)) {
                items.pop_back();
                event = KRXRadioNPHistoryEventTrackReplaced;
            }
            // An outro takes the place of its track: [A, B] and then the outro becomes [A, outro],
            // with B kept in _trackForOutro.
            if (KRXRadioNPFlag(track.get(), kKRXDataPropertyRadioAssetIsOutro) && !items.empty()) {
                // The track the outro belongs to comes back once the outro is over.
                _trackForOutro = items.back();
                items.pop_back();
                event = KRXRadioNPHistoryEventTrackReplaced;
            }
            // The next track undoes that: from [A, outro], C first drops the outro, then restores
            // B, and the list ends as [A, B, C]. The list has grown by one, hence the added event.
            if (!items.empty() && KRXRadioNPFlag(items.back().get(), kKRXDataPropertyRadioAssetIsOutro)) {
                items.pop_back();
                if (_trackForOutro) items.push_back(_trackForOutro);
                _trackForOutro = nullptr;
                event = KRXRadioNPHistoryEventTrackAdded;
            }
        }
        items.push_back(track);
        _setHistory(std::move(items), event);
    }
    if (_isCurrentPlayingTrackAudioAd()) {
        _switchToAudioAdView();
        auto player = this->player();
        double duration = player ? player->duration() : 0;
        // Written this way round so that NaN takes the default as well as zero and negative
        // lengths. A 30-second ad holds the screen saver off for 30 seconds, one of unknown length
        // for 60.
        if (!(duration > 0)) duration = kDefaultAdHoldOff;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            KRXScreenSaverHoldOff, this, pf::Value::dictionary({{KRXScreenSaverHoldOffDuration, duration}}));
    } else if (_activeView == kActiveViewAudioAd) {
        // Leaves the ad view once something else plays. An open history strip is not closed by a
        // mere change of track.
        _switchToTrackView();
    }
}

// The last entry survives as the newest track: [A, B, C] becomes [C]. Lists of one or none stay
// untouched.
void KRXRadioNPView::_historyCleared(pf::Notification*) {
    if (!_historyItems || _historyItems->size() <= 1) return;
    _setHistory(Items{_historyItems->back()}, KRXRadioNPHistoryEventHistoryCleared);
}

void KRXRadioNPView::_dataItemPropertyDidChange(pf::Notification* notification) {
    pf::Ref<KRXDataItem> track = _currentPlayingTrack();
    // Closes the strip if the changed property means that the current track no longer allows
    // history.
    if (track && notification->object() && notification->object()->isEqual(*track)) _switchToTrackViewIfNeeded();
}

// The running query is dropped before the early returns, so moving to a streaming station, or to
// none, also ends the load for the former one.
void KRXRadioNPView::_fetchHistoryItems() {
    if (_historyQuery) _historyQuery->cancelProcessing();
    _historyQuery = nullptr;
    if (!_playbackStation || KRXRadioNPFlag(_playbackStation.get(), kKRXDataPropertyIsStreaming)) return;
    auto client = KRXRadioDataClient::radioDataClient();
    if (!client) return;
    auto query = pf::make<KRXDataQuery>(1);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyHistory, kKRXDataQueryFilterOpEqual, true));
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyStation, kKRXDataQueryFilterOpEqual,
                                                                            pf::Value(pf::Ref<pf::Object>(_playbackStation))));
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyRadioAssetIsAd, kKRXDataQueryFilterOpEqual, false));
    query->setRange(KRXDataQueryMakeRange(0, kHistoryLoadLength));
    _historyQuery = query;
    pf::Weak<KRXRadioNPView> weak(this);
    // The handler does not keep the query alive; _historyQuery holds it for the view. If the query
    // or the view is gone by completion, the handler does nothing.
    pf::Weak<KRXDataQuery> weakQuery(query);
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kHistoryQueryPriority, pf::DispatchQueue::main(), [weak, weakQuery] {
            auto view = weak.strongRef();
            auto query = weakQuery.strongRef();
            if (!view || !query) return;
            // A newer fetch may have replaced the field meanwhile, and its query must not be
            // cleared here.
            if (view->_historyQuery == query) view->_historyQuery = nullptr;
            pf::Value results = query->results();
            // A failed or empty load leaves the list as it stands.
            if (query->status() != kKRXDataQueryStatusFinished || !results.isArray() || results.arrayValue().empty()) return;
            pf::Value first = results.arrayValue().front();
            if (!first.isDictionary()) return;
            // The service lists the newest first and may send more than asked for: the newest
            // of a load, oldest first, go in front.
            Items older;
            for (const pf::Value& entry : first["tracks"].arrayValue()) {
                // The limit counts accepted items; entries that are not a KRXDataItem are skipped
                // without using up a place.
                if (older.size() == kHistoryLoadLength) break;
                if (auto item = pf::dynamicCast<KRXDataItem>(entry.objectValue())) older.push_back(item);
            }
            std::reverse(older.begin(), older.end());
            // Reads the list as it is now, not as it was when the query was sent, so tracks added
            // meanwhile are kept. Results T3, T2, T1 in front of [now] give [T1, T2, T3, now].
            if (view->_historyItems) older.insert(older.end(), view->_historyItems->begin(), view->_historyItems->end());
            view->_setHistory(std::move(older), KRXRadioNPHistoryEventHistoryLoaded);
        });
}

// Reports nothing without a station, or while the ad view shows.
void KRXRadioNPView::_reportPageView() {
    if (!_playbackStation) return;
    auto client = KRXRadioDataClient::radioDataClient();
    auto metrics = client ? client->metricsController() : nullptr;
    if (!metrics) return;
    if (_activeView == kActiveViewTrack) metrics->reportViewedNowPlayingTrackPageForStation(_playbackStation);
    if (_activeView == kActiveViewHistory) metrics->reportViewedNowPlayingHistoryPageForStation(_playbackStation);
}

// Presses.

bool KRXRadioNPView::_transitionRuns() const { return bool(_transitioningController); }

bool KRXRadioNPView::gxEventAction(GXEvent& event) {
    const int32_t action = event.remoteAction();
    if (_activeView == kActiveViewTrack) {
        // The shown subview gets the event first; what it declines may open or close the strip.
        // True means the event is used up, false hands it back to the caller.
        if (_trackView->gxEventAction(event)) return true;
        // The presses that closed the strip must not reopen it: they are dropped while the
        // morph runs and just after, before the history is looked at.
        const bool justClosed = _transitionRuns() ||
                                (_transitioningEndTimeStamp &&
                                 pf::Clock::currentUptime() - *_transitioningEndTimeStamp < kPressesAfterTransition);
        // If the morph ended at uptime 10.0, Up at 10.15 is swallowed, while at 10.25 it opens the
        // history. Right is not among the opening buttons below, so after that time it goes
        // unhandled.
        if (justClosed && actionIn(action, {kGXRemoteUpButton, kGXRemoteRightButton, kGXRemoteTouchRight, kGXRemoteTouchUp}))
            return true;
        if (_canViewHistoryForCurrentPlayingTrack() && isPress(event) &&
            actionIn(action, {kGXRemoteUpButton, kGXRemoteDownButton, kGXRemoteLeftButton, kGXRemoteTouchLeft,
                              kGXRemoteTouchUp, kGXRemoteTouchDown})) {
            // During a morph the press is still used up, but no second controller is made over the
            // running one.
            if (!_transitionRuns()) _switchToHistoryViewWithEvent(event);
            return true;
        }
        return false;
    }
    if (_activeView == kActiveViewHistory) {
        if (_historyView->gxEventAction(event)) return true;
        if (action == kGXRemoteMenuButton ||
            (isPress(event) && actionIn(action, {kGXRemoteUpButton, kGXRemoteRightButton, kGXRemoteTouchRight, kGXRemoteTouchUp}))) {
            // The opening morph has to finish before the strip can close; presses until then are
            // swallowed.
            if (_transitionRuns()) return true;
            if (_isCurrentPlayingTrackAudioAd())
                _switchToAudioAdView();
            else
                _switchToTrackView();
            return true;
        }
        return false;
    }
    // While the ad view shows, no press is handled here.
    return false;
}

// Switching views.

GXControl* KRXRadioNPView::_shownView() const {
    switch (_activeView) {
        case kActiveViewTrack: return _trackView.get();
        case kActiveViewHistory: return _historyView.get();
        default: return _audioAdView.get();
    }
}

void KRXRadioNPView::_switchToTrackViewReportingPageView(bool report) {
    if (_activeView == kActiveViewTrack) return;
    if (_activeView == kActiveViewAudioAd) {
        KRXRadioTransitionFromViewToView(*_audioAdView, _trackView, kCrossDissolve);
    } else {
        // Kept in a field because _transitionRuns takes its presence to mean a morph is running;
        // the completion clears it.
        _transitioningController = pf::make<KRXRadioNPTransitioningController>(_trackView, _historyView);
        pf::Weak<KRXRadioNPView> weak(this);
        _transitioningController->transitionToViewHistoryItemsCompletion(*_trackView, _historyItems.value_or(Items{}), [weak] {
            if (auto view = weak.strongRef()) {
                view->_transitioningController = nullptr;
                // Starts the short period in which gxEventAction still drops closing presses.
                // Opening the strip sets no such time.
                view->_transitioningEndTimeStamp = pf::Clock::currentUptime();
            }
        });
    }
    // Set as soon as the morph starts, not when it ends, so presses made meanwhile already take
    // the track view's branch in gxEventAction.
    setActiveViewReportingPageView(kActiveViewTrack, report);
}

void KRXRadioNPView::_switchToHistoryViewWithEvent(GXEvent& event) {
    if (_activeView == kActiveViewHistory) return;
    // Done before the strip appears, so it does not open on the selection left from last time.
    _historyView->resetSelection();
    if (_activeView == kActiveViewAudioAd) {
        KRXRadioTransitionFromViewToView(*_audioAdView, _historyView, kCrossDissolve);
        _historyView->simulateEvent(event);
    } else {
        _transitioningController = pf::make<KRXRadioNPTransitioningController>(_trackView, _historyView);
        pf::Weak<KRXRadioNPView> weak(this);
        _transitioningController->transitionToViewHistoryItemsCompletion(*_historyView, _historyItems.value_or(Items{}), [weak] {
            if (auto view = weak.strongRef()) view->_transitioningController = nullptr;
        });
    }
    setActiveView(kActiveViewHistory);
}

void KRXRadioNPView::_switchToAudioAdView() {
    if (_activeView == kActiveViewAudioAd) return;
    GXControl* shown = _activeView == kActiveViewTrack ? static_cast<GXControl*>(_trackView.get()) : _historyView.get();
    // A view without a parent is not on screen and has nothing to dissolve from, so the ad view is
    // simply added.
    if (shown->parent())
        KRXRadioTransitionFromViewToView(*shown, _audioAdView, kCrossDissolve);
    else
        addSubview(_audioAdView);
    setActiveView(kActiveViewAudioAd);
}

// Affects an open history strip alone, and closes it without a page report.
void KRXRadioNPView::_switchToTrackViewIfNeeded() {
    if (_activeView == kActiveViewHistory && !_canViewHistoryForCurrentPlayingTrack()) _switchToTrackViewReportingPageView(false);
}

// Installation.

void KRXRadioNowPlayingInstall() {
    // Returning null declines the asset. The checks run from asset to item to data client, and a
    // gap in that chain or a client of another type ends in null.
    GXMediaPlayerController::setAudioVisualizerMaker([](const GXMediaAsset& asset) -> pf::Ref<GXAudioVisualizerControl> {
        auto* wrapper = dynamic_cast<const GXKRXMediaItem*>(&asset);
        pf::Ref<KRXDataItem> item = wrapper ? wrapper->mediaItemRef() : nullptr;
        pf::Ref<KRXDataClient> client = item ? item->dataClient() : nullptr;
        if (!client || client->clientType() != kKRXDataClientTypeRadio) return nullptr;
        return pf::make<KRXRadioNPView>();
    });
}
