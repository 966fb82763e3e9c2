/*
 * Builds the radio's tab list on push, picks the starting tab and then edits that list in place as
 * notifications arrive. Two paths change the tabs afterwards: player state changes add or remove
 * the tab at the front, and station list changes add or remove the Edit tab just before the last
 * one. Both read the bar's current list, alter a copy and hand it back, then repair the selection
 * where needed. The bar exists only between push and pop, so the code that runs later checks for
 * it first.
 */
#include "radio/screens/KRXRadioNavigationBarController.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "radio/screens/KRXRadioStationsController.h"
#include "radio/screens/KRXRadioSubScreens.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioMonitor.h"
#include "radio/service/KRXRadioStationsDataSource.h"
#include "settings/parental/GXParentalControlManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/lists/GXMenuSavedState.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXNavigationBarController.h"

namespace {

constexpr const char* kSelectionKey = "GXMenuSavedStateSelection";

// A missing player reads as state 0, so callers treat "no player" and a player in state 0 alike.
int32_t activePlayerState() {
    pf::Ref<GXMediaPlayer> player = GXMediaPlayerManager::sharedInstance()->activeAudioPlayer();
    return player ? player->playerState() : 0;
}

// Looks at the front tab only, because Now Playing is inserted nowhere else.
bool isNowPlaying(const std::vector<pf::Ref<GXController>>& tabs) {
    return !tabs.empty() && tabs.front()->identifier() == KRXRadioNavigationBarController::kNowPlayingIdentifier;
}

}  // namespace

KRXRadioNavigationBarController::KRXRadioNavigationBarController() = default;

KRXRadioNavigationBarController::~KRXRadioNavigationBarController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

// Follows the active player to its media, the media's item and the item's client. A gap anywhere
// along that chain, or media that isn't a streaming asset, counts as not radio, so other audio
// doesn't bring up the Now Playing tab.
bool KRXRadioNavigationBarController::_isRadioPlayerActive() {
    pf::Ref<GXMediaPlayer> player = GXMediaPlayerManager::sharedInstance()->activeAudioPlayer();
    if (!player) return false;
    pf::IRef<GXMediaAsset> media = player->media();
    auto* streaming = dynamic_cast<GXStreamingMediaAsset*>(media.get());
    if (!streaming) return false;
    pf::Ref<KRXDataItem> item = streaming->mediaItemRef();
    pf::Ref<KRXDataClient> client = item ? item->dataClient() : nullptr;
    return client && client->clientType() == kKRXDataClientTypeRadio;
}

pf::Ref<GXController> KRXRadioNavigationBarController::_makeNowPlayingController() {
    pf::Ref<GXMediaPlayerController> controller =
        GXMediaPlayerController::controllerForPlayer(GXMediaPlayerManager::sharedInstance()->activeAudioPlayer());
    if (!controller) return nullptr;
    controller->setIdentifier(kNowPlayingIdentifier);
    controller->setTitle(localizedStoreString(kNowPlayingIdentifier));
    // The cast holds because the block is set on a GXMediaPlayerController and receives that same
    // controller. It captures nothing, so the controller doesn't end up holding a reference to
    // itself. _refreshNowPlaying passes null to the same manager call when the tab goes away.
    controller->setWasPushedBlock([](GXController& pushed) {
        GXMediaPlayerManager::sharedInstance()->manageExternallyPresentedPlayerController(
            pf::Ref<GXMediaPlayerController>(static_cast<GXMediaPlayerController*>(&pushed)));
    });
    return controller;
}

void KRXRadioNavigationBarController::wasPushed() {
    if (auto monitor = KRXRadioMonitor::existingInstance()) monitor->setRadioAppActive(true);
    // A fresh screen starts with the Edit tab in the bar; the data source below corrects it.
    auto parental = GXParentalControlManager::sharedInstance();
    // Both conditions must hold for stations to be watched. Otherwise the data source is null,
    // _stationsChanged returns early and the Edit tab stays in the bar.
    if (parental->accessControlEnabled() && parental->explicitAccessModeForMediaType(*GXMediaType::song()) != 0) {
        _dataSource = KRXRadioStationsDataSource::stationsDataSourceWithObserver(pf::IWeak<KRXRadioStationsChangeObserver>(this));
        // A list already loaded reports no change: correct the Edit tab once now.
        if (_dataSource->status() == KRXRadioStationsDataSource::kStatusLoaded)
            radioStationsDataSourceDidChangeStations(*_dataSource);
    } else {
        _dataSource = nullptr;
    }
    KRXRadioDataClient::radioDataClient()->updateAdActivity();

    std::vector<pf::Ref<GXController>> tabs;
    tabs.reserve(5);
    // Reset on each push, since the flag may still hold the value from an earlier visit.
    _isPlayingRadio = false;
    if (_isRadioPlayerActive()) {
        if (pf::Ref<GXController> nowPlaying = _makeNowPlayingController()) {
            _isPlayingRadio = true;
            tabs.push_back(nowPlaying);
        }
    }
    auto stations = pf::make<KRXRadioStationsController>();
    tabs.push_back(stations);
    tabs.push_back(KRXRadioSubScreens::makeAddController());
    // Kept in a member as well as in the bar, so that _stationsChanged can take the tab out and
    // later put the same controller back.
    _editViewController = KRXRadioSubScreens::makeEditController();
    tabs.push_back(_editViewController);
    tabs.push_back(KRXRadioSubScreens::makeHistoryController());

    _navigationBarController = pf::make<KRXNavigationBarController>();
    stations->bindFeaturedStationsDividerHiddenBindingToObjectWithKeyPathOptions(*_navigationBarController,
                                                                                "navigationBarHidden", pf::Value());
    _navigationBarController->setViewControllers(tabs);

    size_t index = 0;
    pf::Value saved = GXMenuSavedState::selectionInfoForOwnerKey(kSavedStateOwnerKey)[kSelectionKey];
    if (saved.isString()) {
        for (size_t position = 0; position < tabs.size(); ++position) {
            if (tabs[position]->identifier() == saved.stringValue()) {
                index = position;
                break;
            }
        }
    }
    // Index 0 means either that Now Playing was saved or that nothing saved matched a tab. With
    // radio playing the tabs are Now Playing, Stations, Add, Edit, History, so in player state 1
    // the start moves from 0 to 1, Stations. Without radio, index 0 is already Stations.
    if (index == 0 && _isPlayingRadio && activePlayerState() == 1) index = 1;
    _navigationBarController->setSelectedViewController(tabs[index]);
    setView(pf::Ref<GXControl>(_navigationBarController->view()));

    // Registers for the opposite of the present state: a player that is already running is watched
    // for its stop, an idle one for its start.
    _observePlayerState(activePlayerState() != 0);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXRadioNavigationBarController::_dataClientStatusChanged, kKRXDataClientStatusDidChangeNotification,
        KRXRadioDataClient::radioDataClient().get());
    GXViewController::wasPushed();
}

void KRXRadioNavigationBarController::wasPopped() {
    // The selection has to be read before the bar is released below. A tab without an identifier
    // couldn't be found again on the next push, so the saved entry is cleared instead.
    GXController* selected = _navigationBarController ? _navigationBarController->selectedViewController() : nullptr;
    if (selected && !selected->identifier().empty())
        GXMenuSavedState::saveSelection(selected->identifier(), 0, kSavedStateOwnerKey);
    else
        GXMenuSavedState::clearSavedSelectionForOwnerKey(kSavedStateOwnerKey);
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserverNameObject(this, GXMPStateChanged, nullptr);
    center->removeObserverNameObject(this, kKRXDataClientStatusDidChangeNotification, nullptr);
    setView(nullptr);
    _navigationBarController = nullptr;
    if (auto monitor = KRXRadioMonitor::existingInstance()) monitor->setRadioAppActive(false);
    GXViewController::wasPopped();
}

void KRXRadioNavigationBarController::switchToShowNowPlayingController() {
    if (!_isPlayingRadio || !_navigationBarController || _navigationBarController->viewControllers().empty()) return;
    _navigationBarController->setSelectedViewController(_navigationBarController->viewControllers().front());
}

void KRXRadioNavigationBarController::radioStationsDataSourceDidChangeStations(KRXRadioStationsDataSource& dataSource) {
    if (dataSource.status() != KRXRadioStationsDataSource::kStatusLoaded) return;
    pf::Weak<KRXRadioNavigationBarController> weak(this);
    // Deferred to the main run loop because wasPushed calls this before the tabs exist; run
    // inline, the update would find no bar on a first push and be lost. The weak reference lets
    // the controller go away in the meantime.
    pf::RunLoop::main()->performAfterDelay(0, [weak] {
        if (auto self = weak.strongRef()) self->_stationsChanged();
    });
}

void KRXRadioNavigationBarController::_dataClientStatusChanged(pf::Notification*) {
    if (KRXRadioDataClient::radioDataClient()->status() == kKRXDataClientStatusConnected) return;
    GXControllerStack* stack = this->stack();
    if (!stack || !stack->rootController()) return;
    // Popping can drop the stack's reference to this controller while this method is still
    // running, so a local one holds it until the call returns.
    pf::Ref<KRXRadioNavigationBarController> keep(this);
    stack->popToController(pf::Ref<GXController>(stack->rootController()));
}

// Keeps just one of the two handlers registered. Removing the old registration first means the
// handlers can call this to hand over to each other: a stop arms the wait for a start, and a start
// arms the wait for a stop.
void KRXRadioNavigationBarController::_observePlayerState(bool waitForStop) {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserverNameObject(this, GXMPStateChanged, nullptr);
    if (waitForStop)
        center->addObserverSelectorNameObject(this, &KRXRadioNavigationBarController::_checkStoppedStateHandler,
                                              GXMPStateChanged, nullptr);
    else
        center->addObserverSelectorNameObject(this, &KRXRadioNavigationBarController::_checkPlayedStateHandler,
                                              GXMPStateChanged, nullptr);
}

// The observer isn't tied to one player, so the handler ignores the notification's contents and
// asks for the active player's state. While that isn't 0 it stays registered and waits on.
void KRXRadioNavigationBarController::_checkStoppedStateHandler(pf::Notification*) {
    if (activePlayerState() != 0) return;
    if (_isPlayingRadio) {
        _isPlayingRadio = false;
        _refreshNowPlaying();
    }
    _observePlayerState(false);
}

void KRXRadioNavigationBarController::_checkPlayedStateHandler(pf::Notification*) {
    if (activePlayerState() == 0) return;
    // Other audio starting leaves the tabs alone, but the wait still switches to the stop, as it
    // does for radio.
    if (_isRadioPlayerActive()) {
        _isPlayingRadio = true;
        _refreshNowPlaying();
    }
    _observePlayerState(true);
}

// Brings the front tab in line with _isPlayingRadio, so callers set the flag first. When the two
// already agree, the tab list goes back unchanged.
void KRXRadioNavigationBarController::_refreshNowPlaying() {
    if (!_navigationBarController) return;
    std::vector<pf::Ref<GXController>> tabs = _navigationBarController->viewControllers();
    bool present = isNowPlaying(tabs);
    if (_isPlayingRadio && !present) {
        if (pf::Ref<GXController> nowPlaying = _makeNowPlayingController()) tabs.insert(tabs.begin(), nowPlaying);
    } else if (!_isPlayingRadio && present) {
        tabs.erase(tabs.begin());
        GXMediaPlayerManager::sharedInstance()->manageExternallyPresentedPlayerController(nullptr);
    }
    // Held by a strong reference, since the new list may no longer contain this controller and it
    // is still compared below.
    pf::Ref<GXController> selected(_navigationBarController->selectedViewController());
    _navigationBarController->setViewControllers(tabs);
    bool stillThere = false;
    for (const auto& tab : tabs) stillThere = stillThere || tab == selected;
    // If Now Playing was selected and has just been removed, the front tab, Stations, takes over.
    // Otherwise the user's tab is selected again if setting the list moved the selection, so a Now
    // Playing tab that appears doesn't pull the user away.
    if (!stillThere && !tabs.empty()) _navigationBarController->setSelectedViewController(tabs.front());
    else if (selected && _navigationBarController->selectedViewController() != selected.get())
        _navigationBarController->setSelectedViewController(selected);
}

// Compares what the bar shows with what the data source holds and acts only on a difference, so
// repeated change reports do no harm.
void KRXRadioNavigationBarController::_stationsChanged() {
    if (!_navigationBarController || !_dataSource || !_editViewController) return;
    std::vector<pf::Ref<GXController>> tabs = _navigationBarController->viewControllers();
    std::optional<size_t> edit;
    for (size_t index = 0; index < tabs.size(); ++index)
        if (tabs[index]->identifier() == KRXRadioSubScreens::kEditIdentifier) {
            edit = index;
            break;
        }
    // A missing list of personal stations counts the same as an empty one: there is nothing to
    // edit.
    bool hasPersonal = _dataSource->personalStations() && !_dataSource->personalStations()->empty();
    if (hasPersonal && !edit) {
        // History is the last tab, so inserting before it turns Stations, Add, History into
        // Stations, Add, Edit, History, with or without Now Playing in front.
        tabs.insert(tabs.end() - 1, _editViewController);
        _navigationBarController->setViewControllers(tabs);
    } else if (!hasPersonal && edit) {
        pf::Ref<GXController> selected(_navigationBarController->selectedViewController());
        tabs.erase(tabs.begin() + long(*edit));
        _navigationBarController->setViewControllers(tabs);
        // Only a user who was on the Edit tab is moved. The target is Stations, which is at index
        // 1 behind Now Playing and at index 0 without it.
        if (selected && selected->identifier() == KRXRadioSubScreens::kEditIdentifier)
            _navigationBarController->setSelectedViewController(tabs[isNowPlaying(tabs) ? 1 : 0]);
    }
}
