/*
 * Decides what the Music area of the main menu shows and fills its shelf from three sources: now
 * playing, library items and the store's top music. Changes in the providers, the sync status, the
 * network and the language lead to _validateTopShelf, which picks one state of the view: error,
 * shelf, text panel or product logo. The view is made on first request and data may arrive
 * earlier, so updates test for it. Library items come through the top shelf helper and stay in
 * _mediaItems until the next answer or the loss of the library. Selecting and playing branch on
 * the same three sections.
 */
#include "music/MUSICTopShelfController.h"

#include "media/model/GXMediaType.h"
#include "music/MUSICDataClientTopShelfHelper.h"
#include "music/MUSICNEWAppliance.h"
#include "music/MUSICTopShelfLumoraMatchView.h"
#include "music/MusicItemsController.h"
#include "music/MusicTopShelfServicesInterface.h"
#include "music/PlayHandler.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/store/QVAccount.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXMainMenuShelfErrorControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXTopShelfView.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXMainMenuControlFactory.h"
#include "ui/lists/GXMediaShelfView.h"

namespace {

constexpr const char* kMusicSyncStatusBinding = "MusicSyncStatusBinding";
constexpr int32_t kSelectSound = 1;
// Description widths: the first two go with panels that show the logo, the last with those without
// it.
constexpr float kTurnOnWidth = 550;
constexpr float kAdvertWidth = 585;
constexpr float kCenteredWidth = 750;

std::string musicString(const std::string& key) { return GXApplianceLocalizedString(key, kMusicApplianceIdentifier); }

pf::Ref<GXControllerStack> applicationStack() {
    return pf::Ref<GXControllerStack>(GXApplicationStackManager::sharedInstance()->stack());
}

// No active store account, or Lumora Match switched off.
bool accountsMatchIsOff() {
    pf::Ref<QVAccount> account = KRXStoreAccountManager::sharedInstance()->activeAccount();
    return !account || !KRXCloudDataClient::cloudDataClient()->isFennickEnabled();
}

}  // namespace

MUSICTopShelfController::MUSICTopShelfController(pf::IRef<GXAppliance> appliance)
    : _appliance(std::move(appliance)), _cloudClient(KRXCloudDataClient::cloudDataClient()),
      _topShelfHelper(pf::make<MUSICDataClientTopShelfHelper>()),
      _libraryFactory(pf::IRef<GXControlFactory>(GXMainMenuControlFactory::factory())) {
    auto center = pf::NotificationCenter::defaultCenter();
    // Without the services both providers stay null, and each later use tests for that.
    if (auto* services = MusicTopShelfServicesInterface::shared()) {
        _topMusic = services->newTopMusicProvider();
        _nowPlayingProvider = services->nowPlayingProviderForTypes(
            {GXMediaType::song(), GXMediaType::musicVideo(), GXMediaType::audioBook(), GXMediaType::melvira(),
             GXMediaType::radioStation(), GXMediaType::podcast(), GXMediaType::streamingPodcast()});
    }
    center->addObserverSelectorNameObject(this, &MUSICTopShelfController::_dataClientDataUpdated,
                                          kKRXDataClientDataUpdateNotification, _cloudClient.get());
    center->addObserverSelectorNameObject(this, &MUSICTopShelfController::_validateTopShelfOn, GXLanguageChanged,
                                          nullptr);
    // Two names for each of two providers, each observed for that provider only, so changes in
    // other providers do not reach the shelf.
    for (const char* name : {GXProviderDataSetChangedNotification, GXProviderItemsModifiedNotification}) {
        if (_topMusic)
            center->addObserverSelectorNameObject(this, &MUSICTopShelfController::_topMusicUpdated, name,
                                                  _topMusic.object().get());
        if (_nowPlayingProvider)
            center->addObserverSelectorNameObject(this, &MUSICTopShelfController::_nowPlayingProviderUpdated, name,
                                                  _nowPlayingProvider.object().get());
    }
    // Either answer of the network tests may change; the physical one is announced on its own too.
    center->addObserverSelectorNameObject(this, &MUSICTopShelfController::_networkChanged,
                                          pf::kNetworkAvailabilityChangedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &MUSICTopShelfController::_networkChanged,
                                          kKRXPhysicalNetworkStateChanged, nullptr);
    _bindings = pf::make<KRXBindingAdaptor>();
    // The adaptor belongs to this object; a strong reference kept in its callback would make a
    // cycle, and the destructor would not run.
    pf::Weak<MUSICTopShelfController> weak(this);
    _bindings->establishBinding(kMusicSyncStatusBinding, *_cloudClient, "musicSyncStatus", pf::Value(), [weak] {
        if (auto self = weak.strongRef()) self->updateBoundMusicSyncStatus();
    });
    // The main menu makes the shelf when Music is first focused and refreshes it only every few
    // hours: a library already ready, and the store's top music, would wait that long.
    refresh();
}

// Observers and binding go first, so that no notification or status change reaches an object being
// destroyed. A Play still waiting for its songs is called off with the controller.
MUSICTopShelfController::~MUSICTopShelfController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_bindings) _bindings->releaseBindingAdaptor();
    if (_playHandler) _playHandler->cancelPlayIfNotStarted();
}

GXTopShelfView* MUSICTopShelfController::mainMenuShelfView() {
    if (!_view) _loadView();
    return _view.get();
}

void MUSICTopShelfController::_loadView() {
    // _view is set before _validateTopShelf runs, which would return at once without it. The shelf
    // gets this object weakly, as the object owns the view.
    _view = pf::make<GXTopShelfView>();
    _view->shelf()->setDataSource(pf::IWeak<GXMediaShelfViewDataSource>(this));
    _view->shelf()->setDelegate(pf::IWeak<GXMediaShelfViewDelegate>(this));
    _view->setCustomLogoControl(pf::make<MUSICTopShelfLumoraMatchView>());
    _validateTopShelf();
}

MUSICTopShelfLumoraMatchView* MUSICTopShelfController::matchView() const {
    return _view ? dynamic_cast<MUSICTopShelfLumoraMatchView*>(_view->customLogoControl()) : nullptr;
}

void MUSICTopShelfController::willBeShown() { _validateTopShelf(); }

void MUSICTopShelfController::_reloadShelf() {
    if (_view) _view->shelf()->reloadData();
}

// Loading.

void MUSICTopShelfController::refresh() {
    // Top music is reloaded whatever the library's state, since it does not come from the cloud
    // library.
    if (_topMusic) {
        if (auto* services = MusicTopShelfServicesInterface::shared()) services->reloadTopMusic(*_topMusic);
    }
    // Nothing is lost by leaving: when the status turns ready, updateBoundMusicSyncStatus calls
    // refresh again.
    if (_cloudClient->musicSyncStatus() != KRXCloudDataClient::kSyncReady) return;
    pf::Weak<MUSICTopShelfController> weak(this);
    // Each request cancels the one before, so refreshes close together lead to one answer, the
    // last one's.
    _topShelfHelper->queryDataWithMediaTypeDataClientCompletionHandler(
        kKRXDataTypeSong, _cloudClient, [weak](std::vector<pf::Ref<KRXDataItem>> items) {
            if (auto self = weak.strongRef()) self->_mediaItemsAnswered(std::move(items));
        });
}

void MUSICTopShelfController::_mediaItemsAnswered(std::vector<pf::Ref<KRXDataItem>> items) {
    // Stored first, because the reload and the validation both read the list. An empty answer
    // replaces the old items as well.
    _mediaItems = std::move(items);
    _reloadShelf();
    _validateTopShelf();
}

void MUSICTopShelfController::updateBoundMusicSyncStatus() {
    const int64_t status = _bindings->valueForBinding(kMusicSyncStatusBinding).intValue();
    if (status == KRXCloudDataClient::kSyncReady) return refresh();
    // While syncing, items from an earlier answer stay; only the choice of state is made again.
    if (status == KRXCloudDataClient::kSyncing) return _validateTopShelf();
    // The library is gone from the box (or failed): nothing of it stays on the shelf.
    _mediaItems.clear();
    // With null arguments the request only cancels, so an answer under way cannot refill the list
    // just cleared.
    _topShelfHelper->queryDataWithMediaTypeDataClientCompletionHandler(nullptr, nullptr, nullptr);
    _reloadShelf();
    _validateTopShelf();
}

void MUSICTopShelfController::_dataClientDataUpdated(pf::Notification*) { refresh(); }

// The error texts are localized when they are set, so a language change has to set them again.
void MUSICTopShelfController::_validateTopShelfOn(pf::Notification*) { _validateTopShelf(); }

void MUSICTopShelfController::_networkChanged(pf::Notification*) {
    // The network tests announce on the thread that noticed; the shelf lives on the main thread.
    if (pf::Thread::isMainThread()) return _validateTopShelf();
    // Weak across the hop, since the controller may be gone before the main thread gets to the
    // block.
    pf::Weak<MUSICTopShelfController> weak(this);
    pf::RunLoop::performOnMainThread([weak] {
        if (auto self = weak.strongRef()) self->_validateTopShelf();
    });
}

void MUSICTopShelfController::_topMusicUpdated(pf::Notification*) {
    if (_view) {
        _view->shelf()->reloadData();
        if (_view->isFocused()) _view->shelf()->restorePersistentSavedSelection();
    }
    // The count may have moved to or from zero, which decides between the shelf and the other
    // states.
    _validateTopShelf();
}

void MUSICTopShelfController::_nowPlayingProviderUpdated(pf::Notification*) {
    _validateTopShelf();
    _reloadShelf();
}

// What the area shows.

void MUSICTopShelfController::_showPanel(bool logo, const char* titleKey, const std::string& descriptionKey,
                                         float width) {
    // Relies on the view: _validateTopShelf, which calls this, has tested it. The texts are in
    // place before the state brings the panel up.
    if (MUSICTopShelfLumoraMatchView* panel = matchView()) {
        panel->setShowsLogo(logo);
        panel->setTitleKey(titleKey);
        panel->setDescriptionKey(descriptionKey);
        panel->setMaxDescriptionWidth(width);
    }
    _view->setState(GXTopShelfView::kStateCustomLogo);
}

// Goes down a list of cases and stops at the first that fits: no network, top music present,
// library synced, account signed in, no account. It can be run again after any change, since it
// only reads the sources and sets the view.
void MUSICTopShelfController::_validateTopShelf() {
    if (!_view) return;
    const bool physical = pf::NetworkUtilities::isPhysicalNetworkAvailable();
    if (!physical || !pf::NetworkUtilities::isInternetAvailable()) {
        _view->error()->setText(GXLocalizedString(physical ? "NotConnectedToInternet" : "NotConnectedToNetwork"));
        _view->error()->setSubtext(GXLocalizedString("CheckNetworkConnection"));
        _view->setState(GXTopShelfView::kStateError);
        return;
    }
    // Top music is enough for the shelf by itself: with 10 of its items loaded, neither an empty
    // library nor a missing account is looked at.
    if (_topMusic && _topMusic->dataCount() > 0) return _view->setState(GXTopShelfView::kStateShelf);

    const bool fennickOffered = _cloudClient->isFennickAvailableInStoreFront();
    const bool fennickBought = _cloudClient->isFennickPurchased();
    const bool verdanzaOffered = _cloudClient->isVerdanzaAvailableInStoreFront();
    const std::string aboutMatch = MUSICNEWAppliance::aboutLumoraMatchDescriptionKey().value_or("");
    if (_cloudClient->musicSyncStatus() == KRXCloudDataClient::kSyncReady) {
        // Comes before the test for content, so someone who bought the service but has it off, or
        // is signed out, sees the prompt even with library items loaded.
        if (fennickOffered && fennickBought && accountsMatchIsOff())
            return _showPanel(true, "MusicCloudLibraryMatchCategory", "MusicTurnOnLumoraMatchDescription", kTurnOnWidth);
        if ((_nowPlayingProvider && _nowPlayingProvider->dataCount() > 0) || !_mediaItems.empty())
            return _view->setState(GXTopShelfView::kStateShelf);
        return _showPanel(false, "MusicCloudLibraryNoContentTitle", "MusicCloudLibraryNoContentDescription",
                          kCenteredWidth);
    }
    // From here on the library is not ready. Signed in without the purchase, the Verdanza text
    // goes ahead of the Match advert.
    pf::Ref<QVAccount> account = KRXStoreAccountManager::sharedInstance()->activeAccount();
    if (account) {
        if (!fennickBought) {
            if (verdanzaOffered)
                return _showPanel(false, "MusicVerdanzaSyncingTitle", "MusicVerdanzaSyncing", kCenteredWidth);
            if (fennickOffered) return _showPanel(true, "MusicCloudLibraryMatchCategory", aboutMatch, kAdvertWidth);
            return _view->setState(GXTopShelfView::kStateProductLogo);
        }
        // Bought and switched on, but not ready: there is nothing to prompt for, so the logo
        // stands in.
        if (_cloudClient->isFennickEnabled()) return _view->setState(GXTopShelfView::kStateProductLogo);
        return _showPanel(true, "MusicCloudLibraryMatchCategory", "MusicTurnOnLumoraMatchDescription", kTurnOnWidth);
    }
    // Signed out, the order is the reverse of the signed-in case: the Match advert goes ahead of
    // the Verdanza text.
    if (fennickOffered) return _showPanel(true, "MusicCloudLibraryMatchCategory", aboutMatch, kAdvertWidth);
    if (verdanzaOffered)
        return _showPanel(false, "MusicVerdanzaLibraryCategory", "MusicVerdanzaDescription", kCenteredWidth);
    _view->setState(GXTopShelfView::kStateProductLogo);
}

// The shelf's data.

std::optional<double> MUSICTopShelfController::horizontalGapForMediaShelf(GXMediaShelfView&) {
    return GXScaleWidthToScreen(30);
}

// Must agree with mediaShelfItemAtIndexPath: the library count uses the same cut as
// _libraryItemAt. With 4 items held and a larger limit it is 4; a missing provider counts as 0.
std::optional<int32_t> MUSICTopShelfController::mediaShelfNumberOfColumnsInSection(GXMediaShelfView&,
                                                                                   int32_t section) {
    if (section == kSectionNowPlaying) return _nowPlayingProvider ? _nowPlayingProvider->dataCount() : 0;
    if (section == kSectionLibrary) return int32_t(std::min(_mediaItems.size(), kShownLibraryItems));
    if (section == kSectionTopMusic) return _topMusic ? _topMusic->dataCount() : 0;
    return 0;
}

pf::Ref<KRXDataItem> MUSICTopShelfController::_libraryItemAt(const pf::IndexPath& path) const {
    // A path of another section, a negative row or a row past a list that has since shrunk gives
    // null, which callers take as nothing to show, open or play.
    if (path.section() != kSectionLibrary || path.row() < 0) return nullptr;
    const size_t row = size_t(path.row());
    return row < std::min(_mediaItems.size(), kShownLibraryItems) ? _mediaItems[row] : nullptr;
}

std::optional<pf::Ref<GXControl>> MUSICTopShelfController::mediaShelfItemAtIndexPath(GXMediaShelfView& shelf,
                                                                                    const pf::IndexPath& path) {
    pf::Ref<GXControl> control;
    if (path.section() == kSectionLibrary) {
        if (pf::Ref<KRXDataItem> item = _libraryItemAt(path))
            control = _libraryFactory->controlForData(pf::Value(pf::Ref<pf::Object>(item)), nullptr, &shelf);
    } else if (path.section() == kSectionNowPlaying || path.section() == kSectionTopMusic) {
        // Both sections are served alike through the base class; the cast gives the two branches
        // one type.
        GXProvider* provider = path.section() == kSectionNowPlaying ? _nowPlayingProvider.get()
                                                                    : static_cast<GXProvider*>(_topMusic.get());
        // A null provider gives a null factory, so the next test also guards the provider.
        pf::IRef<GXControlFactory> factory = provider ? provider->controlFactory() : nullptr;
        if (factory && path.row() >= 0 && path.row() < provider->dataCount())
            control = factory->controlForData(provider->dataAtIndex(path.row()), nullptr, &shelf);
    }
    if (control) decorateControl(*control);
    return control;
}

std::optional<pf::Ref<GXControl>> MUSICTopShelfController::mediaShelfSectionHeaderForSection(GXMediaShelfView& shelf,
                                                                                            int32_t section) {
    return dividerBeforeFilledSection(shelf, section);
}

std::optional<pf::Ref<GXControl>> MUSICTopShelfController::mediaShelfTitleForSectionAtIndex(GXMediaShelfView&,
                                                                                           int32_t section) {
    // The library's title follows the purchase with the same two keys as the cloud menu in
    // MUSICNEWAppliance, so shelf and menu agree.
    std::string key;
    if (section == kSectionNowPlaying) key = "MusicNowPlayingMenuItem";
    else if (section == kSectionLibrary)
        key = _cloudClient->isFennickPurchased() ? "MusicLumoraMatchEnabledCategory" : "MusicVerdanzaLibraryCategory";
    else if (section == kSectionTopMusic && _topMusic) key = _topMusic->title();
    auto title = pf::make<GXTextControl>();
    title->setTextWithAttributes(GXLocalizedString(musicString(key)),
                                 GXThemeInfo::sharedTheme()->topShelfSectionTitleAttributes());
    return pf::Ref<GXControl>(title);
}

// Choosing and playing.

bool MUSICTopShelfController::_privacyWelcomeFirst(std::function<void()> open) {
    // True means the welcome screen is up and will run open once acknowledged; false means the
    // caller has to open at once. Without services, appliance or stack it is false.
    auto* services = MusicTopShelfServicesInterface::shared();
    pf::Ref<GXControllerStack> stack = applicationStack();
    if (!services || !_appliance || !stack) return false;
    pf::Ref<GXController> welcome = services->privacyWelcomeControllerForAppliance(
        *_appliance, [open = std::move(open)](bool acknowledged) {
            if (acknowledged) open();
        });
    if (!welcome) return false;
    stack->pushController(welcome);
    return true;
}

std::optional<bool> MUSICTopShelfController::mediaShelfDidSelectItemAtIndexPath(GXMediaShelfView& shelf,
                                                                               const pf::IndexPath& path) {
    auto* services = MusicTopShelfServicesInterface::shared();
    if (path.section() == kSectionNowPlaying) {
        GXSoundHandler::playSound(kSelectSound);
        if (services) services->presentActiveAudioPlayer(true);
        return true;
    }
    if (path.section() == kSectionLibrary) {
        pf::Ref<KRXDataItem> item = _libraryItemAt(path);
        if (!item) return false;
        GXSoundHandler::playSound(kSelectSound);
        pf::Value type = item->valueForProperty(kKRXDataPropertyMediaType);
        pf::Value albumID = item->valueForProperty(kKRXDataPropertyAlbumIDForItem);
        // The choice counts as handled although there is no album to open; the sound has been
        // played already.
        if (type.isNull() || albumID.isNull()) return true;
        pf::Ref<GXController> songs = MusicItemsController::songsControllerForAlbumWithID(
            albumID, item->dataClient(), kKRXDataClientTypeCloudMusic);
        if (!songs) return true;
        // The closure holds the songs screen, so it survives until the welcome is acknowledged,
        // which may be much later.
        auto open = [songs] {
            if (pf::Ref<GXControllerStack> stack = applicationStack()) stack->pushController(songs);
        };
        // The closure is passed as a copy, which leaves this one usable for the direct case.
        if (!_privacyWelcomeFirst(open)) open();
        return true;
    }
    if (path.section() == kSectionTopMusic) {
        // A reference of its own, since the shelf may reload and drop the control before the
        // welcome is acknowledged.
        pf::Ref<GXControl> control(shelf.selectedControl());
        if (!control || !services) return false;
        const bool welcomed = _privacyWelcomeFirst([control] {
            // The services are asked for anew, as the pointer above may be out of date by then.
            if (auto* later = MusicTopShelfServicesInterface::shared()) later->selectStoreControl(*control);
        });
        if (welcomed) {
            GXSoundHandler::playSound(kSelectSound);
            return true;
        }
        return services->selectStoreControl(*control);
    }
    return false;
}

void MUSICTopShelfController::_play(const pf::Value& object) {
    // A newer Play takes the place of one whose songs are still being asked for.
    if (_playHandler) _playHandler->cancelPlayIfNotStarted();
    // Kept in a member so that the next Play or the destructor can call it off. Without a handler
    // nothing is played.
    _playHandler = PlayHandler::initWithObject(object);
    if (_playHandler) _playHandler->play();
}

std::optional<bool> MUSICTopShelfController::mediaShelfDidPlayItemAtIndexPath(GXMediaShelfView& shelf,
                                                                             const pf::IndexPath& path) {
    auto* services = MusicTopShelfServicesInterface::shared();
    if (path.section() == kSectionNowPlaying) {
        GXSoundHandler::playSound(kSelectSound);
        if (services) services->presentActiveAudioPlayer(false);
        return true;
    }
    if (path.section() == kSectionLibrary) {
        pf::Ref<KRXDataItem> item = _libraryItemAt(path);
        if (!item) return false;
        pf::Value type = item->valueForProperty(kKRXDataPropertyMediaType);
        // Types are compared as objects. An item without a type is not a song and is played by
        // itself.
        if (type.objectValueAs<KRXDataType>() != kKRXDataTypeSong) {
            _play(pf::Value(pf::Ref<pf::Object>(item)));
            return true;
        }
        // A song plays its whole album, once the album is found.
        pf::Value albumID = item->valueForProperty(kKRXDataPropertyAlbumIDForItem);
        if (albumID.isNull()) return true;
        pf::Weak<MUSICTopShelfController> weak(this);
        _topShelfHelper->queryAlbumWithAlbumIDDataClientCompletionHandler(
            albumID, pf::Ref<KRXDataClient>(_cloudClient), [weak](pf::Value albums) {
                // The helper calls back only with a non-empty array, so the first element exists.
                // The size_t keeps the literal 0 from being read as a null key pointer.
                if (auto self = weak.strongRef()) self->_play(albums[size_t(0)]);
            });
        // Handled already, though the album is still being looked up; a second Play on a song
        // cancels this lookup.
        return true;
    }
    if (path.section() == kSectionTopMusic) {
        GXControl* control = shelf.selectedControl();
        return control && services ? services->playStoreControl(*control) : false;
    }
    return false;
}

// The main menu's shelf.

std::optional<double> KRXMusicTopShelfController::horizontalGapForMediaShelf(GXMediaShelfView&) {
    return GXScaleWidthToScreen(35);
}

// Called for the controls mediaShelfItemAtIndexPath makes; the settings are a poster's, so a
// control of another kind passes unchanged.
void KRXMusicTopShelfController::decorateControl(GXControl& control) {
    if (auto* poster = dynamic_cast<GXPosterControl*>(&control)) {
        poster->setReflectionAmount(0.18);
        poster->setTitleVerticalOffset(0.16);
        poster->setShowsPuddleShadow(true);
    }
}
