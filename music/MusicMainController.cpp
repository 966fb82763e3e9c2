/*
 * Runs the top menu of a music library: up to two header rows for the song playing and the queue,
 * then a menu of numeric codes, each mapped to a title key that also serves as the row's item ID.
 * Activating the menu recomputes the header flags and reloads the list; the row counts, IDs,
 * heights and divider are all answered from those flags and the code list. Select turns a code
 * into a screen and pushes it, while the shuffle row goes to the base class's play handling, which
 * this class supplies with a query. Focus picks the preview pane's content, with one library-wide
 * artwork answer shared by the ordinary menu rows. The code list has to be filled, as the push
 * does when it is empty, before there are menu rows to show.
 */
#include "music/MusicMainController.h"

#include "media/images/GXImageProxy.h"
#include "media/images/GXURLImageProxy.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "music/KRXPlayQueue.h"
#include "music/MUSICNEWAppliance.h"
#include "music/MusicAlbumsController.h"
#include "music/MusicArtistsController.h"
#include "music/MusicGenresController.h"
#include "music/MusicItemsController.h"
#include "music/MusicVideosController.h"
#include "music/MusicPlayersInterface.h"
#include "music/MusicScreenMakersInterface.h"
#include "music/PlaylistsController.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLog.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/textentry/GXTextEntryHistoryInterface.h"
#include "ui/textentry/GXTypeaheadPhraseAccumulator.h"
#include "ui/widgets/KRXImagePreviewView.h"

#include <mutex>

namespace {

constexpr const char* kLog = "Music";
constexpr float kRowHeight = 52;
constexpr int32_t kSelectionSound = 1;
constexpr int32_t kEmptyLibrarySound = 17;
constexpr int32_t kRefusedRowSound = 18;
constexpr const char* kNowPlayingPreviewLabel = "kNowPlayingPreview";
constexpr const char* kMatchPreviewLabel = "AboutLumoraMatch";
constexpr int kSearchHistoryItems = 20;

// Indexed by menu code, so the order here has to match the code values: code 3 gives
// "MusicPlaylistsMenuItem". The strings are localization keys and item IDs at once, so two codes
// sharing a key could not be told apart when an ID is looked up.
constexpr const char* kTitleKeys[] = {
    "MusicShuffleSongsMenuItem", "Search",                 "MerrowMixes",          "MusicPlaylistsMenuItem",
    "MusicMusicVideosMenuItem",  "MusicArtistsMenuItem",   "MusicAlbumsMenuItem",  "MusicCompilationsMenuItem",
    "MusicSongsMenuItem",        "MusicGenresMenuItem",    "MusicComposersMenuItem", "MusicAudiobooksMenuItem",
    "MusicVerdanzaUpsellMenuTitle",
};
// The default menu is codes 0 to 11, which ends at the audiobooks row. Code 12, the upsell row,
// has a title in the table but stays out unless something else puts it in the code list.
constexpr uint32_t kDefaultMenuItemCount = 12;

pf::Ref<GXMediaPlayer> activeAudioPlayer() {
    auto* players = GXMediaPlayerManagerInterface::shared();
    return players ? players->activeAudioPlayer() : nullptr;
}

// Each screen that is not built is told once, not at every press.
void logMissingScreenOnce(const char* titleKey) {
    // The lock and the set live as long as the program, so a screen is reported once per run and
    // not once per controller. The key must not be null, because a std::string is built from it.
    static std::mutex lock;
    static std::set<std::string> told;
    std::lock_guard<std::mutex> hold(lock);
    if (told.insert(titleKey).second) _KRXLog(4, kLog, "no screen to open for %@", std::string(titleKey));
}

// A null asset, an asset that is not a streaming one and a streaming asset without a media item
// all end in no preview; the cast of a null pointer simply yields null.
pf::Ref<GXControl> songPreviewOfAsset(const pf::IRef<GXMediaAsset>& asset) {
    auto* streaming = dynamic_cast<const GXStreamingMediaAsset*>(asset.get());
    pf::Ref<KRXDataItem> item = streaming ? streaming->mediaItemRef() : nullptr;
    return item ? MusicController::previewForMediaItem(item, nullptr) : nullptr;
}

}  // namespace

MusicMainController::MusicMainController(pf::Ref<KRXDataClient> dataClient, uint32_t dataClientType)
    : MusicController(std::move(dataClient), dataClientType) {
    // The search histories of both kinds of library, registered once.
    static std::once_flag registered;
    // The first controller uses up the flag even if no history is installed at that moment, so the
    // history has to be in place before that controller is made.
    std::call_once(registered, [] {
        if (auto* history = GXTextEntryHistoryInterface::shared())
            for (const char* client : {kLanshareTextEntryClient, kCloudTextEntryClient})
                history->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(client, {"search"},
                                                                                 kSearchHistoryItems);
    });
}

MusicMainController::~MusicMainController() = default;

const char* MusicMainController::titleKeyForMenuItem(uint32_t code) {
    // The table has 13 entries, so code 12 is the last with a title and code 13 gives null.
    // Callers have to expect the null.
    return code < std::size(kTitleKeys) ? kTitleKeys[code] : nullptr;
}

std::optional<uint32_t> MusicMainController::menuItemAtIndexPath(const pf::IndexPath& path) const {
    // Header rows, rows past the menu and a menu not yet filled all give no code. Callers use that
    // to tell a header row from a menu row.
    if (path.section() != kMenuSection || path.row() < 0 || size_t(path.row()) >= _controllerMenuItems.size())
        return std::nullopt;
    return _controllerMenuItems[size_t(path.row())];
}

// The inverse of listItemIDForIndexPath. A header row that is hidden now has no path, even though
// its key is known. In the default menu "MusicAlbumsMenuItem" is found at row 6; with a shorter or
// reordered code list the row differs from the code, which is why the list is searched.
pf::Ref<pf::IndexPath> MusicMainController::indexPathForTitleKey(const std::string& key) const {
    if (key == kNowPlayingTitleKey) return _displayNowPlaying ? pf::IndexPath::make(kNowPlayingSection, 0) : nullptr;
    if (key == kUpNextTitleKey) return _displayUpNext ? pf::IndexPath::make(kUpNextSection, 0) : nullptr;
    for (size_t row = 0; row < _controllerMenuItems.size(); ++row) {
        const char* title = titleKeyForMenuItem(_controllerMenuItems[row]);
        if (title && key == title) return pf::IndexPath::make(kMenuSection, int32_t(row));
    }
    return nullptr;
}

// Header rows.

void MusicMainController::_updateHeaderItems() {
    // Takes a snapshot of the playback state into the two flags. Nothing here reloads the list, so
    // a caller has to do that afterwards or the rows on screen no longer match the counts.
    pf::Ref<GXMediaPlayer> player = activeAudioPlayer();
    // A stopped player counts as nothing playing even if it still holds media; a paused one keeps
    // its row.
    pf::IRef<GXMediaAsset> media = player && player->playerState() != kGXMediaPlayerStateStopped ? player->media()
                                                                                                  : nullptr;
    pf::Ref<GXMediaType> type = media ? media->mediaType() : nullptr;
    _displayNowPlaying = type && (type == GXMediaType::song() || type == GXMediaType::audioBook() ||
                                  type == GXMediaType::musicVideo() || type == GXMediaType::melvira());
    // Cleared before the early returns below, so a queue row from an earlier activation cannot
    // linger. It also means that the queue row is never shown without the now playing row.
    _displayUpNext = false;
    if (!_displayNowPlaying) return;
    // The queue is only a library's: the cloud library's or a shared one's.
    auto* wrapped = dynamic_cast<const GXKRXMediaItem*>(media.get());
    pf::Ref<KRXDataItem> item = wrapped ? wrapped->mediaItemRef() : nullptr;
    pf::Ref<KRXDataClient> client = item ? item->dataClient() : nullptr;
    // The two tests differ on purpose: the cloud library is one exact type, while a shared library
    // is recognised by a bit that may be set alongside others.
    if (!client || !(client->clientType() == kCloudClientType || (client->clientType() & kSharedLibraryClientBit)))
        return;
    uint32_t queued = 0;
    std::optional<KRXPlayQueueTrackList::MediaList> upNext = KRXPlayQueue::upNext(&queued);
    // No queue and an empty queue both hide the row.
    _displayUpNext = upNext && !upNext->empty();
}

void MusicMainController::_reloadList() {
    if (GXListView* list = mediaMenuView()->list()) list->reload();
}

// The list.

std::optional<int32_t> MusicMainController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    // The sections stay in place and a hidden header is a section with zero rows, so menu paths
    // keep their section number when the header rows come and go.
    switch (section) {
    case kNowPlayingSection: return _displayNowPlaying ? 1 : 0;
    case kUpNextSection: return _displayUpNext ? 1 : 0;
    case kMenuSection: return int32_t(_controllerMenuItems.size());
    default: return 0;
    }
}

std::optional<pf::Ref<GXControl>> MusicMainController::listMenuItemForRowAtIndexPath(GXListView& list,
                                                                                   const pf::IndexPath& path) {
    // The item ID doubles as the title key, so a path without an ID has no row either.
    std::optional<std::string> key = listItemIDForIndexPath(list, path);
    if (!key) return std::nullopt;
    auto row = GXMenuItem::control();
    row->setText(GXLocalizedString(*key));
    // Paths that name no row were turned away above, so a missing code here means a header row.
    // Header rows and the codes from search to audiobooks get the arrow, the shuffle row its own
    // mark, and the upsell row neither.
    std::optional<uint32_t> code = menuItemAtIndexPath(path);
    if (!code || (*code >= kSearch && *code <= kAudiobooks))
        row->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    else if (*code == kShuffleSongs)
        row->addAccessoryOfType(kGXMenuItemAccessoryShuffle);
    return pf::Ref<GXControl>(row);
}

std::optional<pf::Ref<GXControl>> MusicMainController::listSectionHeaderForSection(GXListView&, int32_t section) {
    // The divider separates the header rows from the menu. Testing the now playing flag is enough,
    // since the queue row depends on it. The height method below uses the same condition and has
    // to change together with this one, or a divider would get no space or an empty gap would
    // appear.
    if (section != kMenuSection || !_displayNowPlaying) return pf::Ref<GXControl>();
    return pf::Ref<GXControl>(pf::make<GXHorizontalDividerControl>());
}

std::optional<float> MusicMainController::listHeightForSectionHeader(GXListView&, int32_t section) {
    if (section != kMenuSection || !_displayNowPlaying) return 0.0f;
    return GXThemeInfo::sharedTheme()->dividerRowHeight();
}

std::optional<float> MusicMainController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(kRowHeight);
}

std::optional<std::string> MusicMainController::listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) {
    if (path.section() == kNowPlayingSection && _displayNowPlaying && path.row() == 0) return kNowPlayingTitleKey;
    if (path.section() == kUpNextSection && _displayUpNext && path.row() == 0) return kUpNextTitleKey;
    // Covers hidden header rows too: their section is not the menu's, so they yield no code and
    // therefore no ID.
    std::optional<uint32_t> code = menuItemAtIndexPath(path);
    const char* title = code ? titleKeyForMenuItem(*code) : nullptr;
    if (!title) return std::nullopt;
    return title;
}

std::optional<pf::Ref<pf::IndexPath>> MusicMainController::listIndexPathForItemID(GXListView&,
                                                                                  const std::string& itemID) {
    return indexPathForTitleKey(itemID);
}

// Focus and previews.

void MusicMainController::_setPreview(const pf::Ref<GXControl>& preview, const std::string& label) {
    // Compares the control itself, so focusing a row whose preview is already up changes nothing,
    // and the label is left as it was as well. Two nulls count as equal.
    if (mediaMenuView()->preview() == preview.get()) return;
    mediaMenuView()->setPreview(preview);
    mediaMenuView()->setPreviewLabel(label);
}

pf::Ref<GXControl> MusicMainController::_matchPreview() {
    // Built on the first focus and then kept, so later focuses hand over the same control and
    // _setPreview has nothing to do. A logo path that does not parse as a URL also leaves the text
    // alone.
    if (!_matchPreivew) {
        // The store front's match logo above the row's explanation; words alone without one.
        _matchPreivew = pf::make<KRXImagePreviewView>();
        if (std::optional<std::string> logo = MUSICNEWAppliance::matchLogoPath()) {
            pf::URL url = pf::URL::URLWithString(*logo);
            if (!url.isNull()) _matchPreivew->setImageProxy(pf::IRef<GXImageProxy>(GXURLImageProxy::proxyWithURL(url)));
        }
        _matchPreivew->setInstructionTextWithAttributes(GXLocalizedString("MusicVerdanzaUpsellMenuDescription"),
                                                        GXThemeInfo::sharedTheme()->promptCenteredTextAttributes());
    }
    return pf::Ref<GXControl>(_matchPreivew);
}

bool MusicMainController::_selectedRowIsVisible(const GXListView& list) {
    // With no selection the answer is no, so callers show no song preview.
    pf::Ref<pf::IndexPath> selected = list.selectedIndexPath();
    return selected && list.visibleRowAtIndexPath(*selected);
}

bool MusicMainController::listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path) return MusicController::listDidFocusItemAtIndexPath(list, path);
    // A song's preview loads its artwork: none for a row the list does not show (a focus that
    // comes while the list is rebuilt or before it is on screen).
    if (path->section() == kNowPlayingSection) {
        pf::Ref<GXMediaPlayer> player = activeAudioPlayer();
        bool shown = player && _selectedRowIsVisible(list);
        // A null preview is still set, which replaces whatever the row focused before had put in
        // the pane.
        _setPreview(shown ? songPreviewOfAsset(player->media()) : nullptr, kNowPlayingPreviewLabel);
        return true;
    }
    if (path->section() == kUpNextSection) {
        _setPreview(_selectedRowIsVisible(list) ? songPreviewOfAsset(KRXPlayQueue::playingNext()) : nullptr,
                    kNowPlayingPreviewLabel);
        return true;
    }
    std::optional<uint32_t> code = menuItemAtIndexPath(*path);
    // An empty code compares unequal to any menu code, so a path without a menu row falls through
    // to the library preview below.
    if (code == kVerdanzaUpsell) {
        _setPreview(_matchPreview(), kMatchPreviewLabel);
        return true;
    }
    // Tests that an answer has come, not that it holds artwork: a library without artwork gets the
    // null preview here and does not reach the base class's handling again.
    if (_allSongsPreviewAnswered) {
        _setPreview(_allSongsPreview, "");
        return true;
    }
    // The library's artwork is asked for once; the pane stays empty until it comes.
    _setPreview(nullptr, "");
    return MusicController::listDidFocusItemAtIndexPath(list, path);
}

pf::Ref<KRXDataQuery> MusicMainController::newPreviewQueryForIndexPath(const pf::IndexPath& path) {
    // Past this check the path plays no part: every menu row asks the same question, which is why
    // one answer can be stored for all of them.
    if (path.section() != kMenuSection) return nullptr;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyMediaType, kKRXDataQueryFilterOpEqual, pf::Value(kKRXDataTypeSong)));
    addLumoraLPFilterToQuery(query.get());
    return query;
}

bool MusicMainController::previewQueryComplete(KRXDataQuery& query) {
    // Asked once: a library without artwork answers with no preview, and asking again on every
    // focus would reload the list for ever.
    if (!_allSongsPreviewAnswered) {
        // Set before the reload, so that a focus arriving because of it finds the answer stored
        // and does not start another query.
        _allSongsPreviewAnswered = true;
        _allSongsPreview = previewForItems(query.results());
        if (_allSongsPreview) _reloadList();
    }
    if (_allSongsPreview) {
        // The focus may have moved while the query ran, so the row is looked up again. The artwork
        // goes up only if a menu row other than the upsell is focused; a header row has no code
        // and keeps its song preview.
        pf::Ref<pf::IndexPath> focused = mediaMenuView()->list() ? mediaMenuView()->list()->selectedIndexPath() : nullptr;
        std::optional<uint32_t> code = focused ? menuItemAtIndexPath(*focused) : std::nullopt;
        if (code && *code != kVerdanzaUpsell) _setPreview(_allSongsPreview, "");
    }
    return true;
}

// Select and Play.

pf::Ref<GXController> MusicMainController::_screenForMenuItem(uint32_t code) {
    pf::Ref<KRXDataClient> client(dataClient());
    // May be null when no screen makers are installed; the mixes row then opens nothing and is
    // logged like any other row without a screen.
    auto* makers = MusicScreenMakersInterface::shared();
    pf::Ref<GXController> screen;
    switch (code) {
    case kSearch: screen = searchControllerForClient(client, dataClientType(), _textEntryClient); break;
    case kPlaylists:
        screen = PlaylistsController::playlistsControllerWithDataClient(
            client, dataClientType(), kKRXDataTypeSong, &PlaylistsController::musicItemsControllerForPlaylist);
        break;
    case kMerrowMixes:
        if (makers) screen = makers->merrowMixesControllerWithDataClient(client, dataClientType());
        break;
    case kMusicVideos:
        screen = MusicVideosController::musicVideoArtistsControllerWithDataClient(client, dataClientType());
        break;
    case kArtists: screen = MusicArtistsController::allArtistsControllerWithDataClient(client, dataClientType()); break;
    case kAlbums: screen = MusicAlbumsController::allAlbumsControllerWithDataClient(client, dataClientType()); break;
    case kCompilations:
        screen = MusicAlbumsController::allCompilationsControllerWithDataClient(client, dataClientType());
        break;
    case kSongs: screen = MusicItemsController::allSongsControllerWithDataClient(client, dataClientType()); break;
    case kGenres: screen = MusicGenresController::allGenresControllerWithDataClient(client, dataClientType()); break;
    case kComposers:
        screen = MusicArtistsController::allComposersControllerWithDataClient(client, dataClientType());
        break;
    case kAudiobooks:
        screen = MusicAlbumsController::allAudiobooksControllerWithDataClient(client, dataClientType());
        break;
    default: break;  // the library's list screens come with their own features
    }
    // The code has to be one with a title, because the logger cannot take a null key. The select
    // handler ensures this by refusing codes above audiobooks first.
    if (!screen) logMissingScreenOnce(titleKeyForMenuItem(code));
    return screen;
}

bool MusicMainController::listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path) return false;
    pf::Ref<GXController> screen;
    if (path->section() == kNowPlayingSection) {
        pf::Ref<GXMediaPlayer> player = activeAudioPlayer();
        // The player is presented through its own interface, so this row neither pushes a screen
        // nor plays the selection sound. The press counts as handled even with no player.
        if (auto* players = MusicPlayersInterface::shared(); players && player) players->presentPlayer(player);
        return true;
    }
    if (path->section() == kUpNextSection) {
        if (auto* makers = MusicScreenMakersInterface::shared()) screen = makers->upNextController();
        if (!screen) logMissingScreenOnce(kUpNextTitleKey);
    } else {
        std::optional<uint32_t> code = menuItemAtIndexPath(*path);
        if (!code) return false;
        // Calls the base class's version directly, skipping the override below, whose extra cases
        // concern header rows only.
        if (*code == kShuffleSongs) return MusicController::listDidPlayItemAtIndexPath(list, path);
        // Relies on the code order: whatever follows audiobooks, such as the upsell row, opens
        // nothing and answers with the refusal sound.
        if (*code > kAudiobooks) {
            GXSoundHandler::playSound(kRefusedRowSound);
            return true;
        }
        screen = _screenForMenuItem(*code);
    }
    // The press is still reported as handled, but without a sound, as nothing opens.
    if (!screen) return true;
    GXSoundHandler::playSound(kSelectionSound);
    if (GXControllerStack* controllers = GXApplicationStackManager::sharedInstance()->stack())
        controllers->pushController(screen);
    return true;
}

bool MusicMainController::listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    // Play on a header row resumes a paused player and does not toggle: with a player in another
    // state nothing happens, yet the key is consumed. This asks for the active player of any kind,
    // whereas the row itself is shown for the active audio player.
    if (path && (path->section() == kNowPlayingSection || (path->section() == kUpNextSection && _displayNowPlaying))) {
        auto* players = GXMediaPlayerManagerInterface::shared();
        pf::Ref<GXMediaPlayer> player = players ? players->activePlayer() : nullptr;
        if (player && player->playerState() == kGXMediaPlayerStatePaused)
            player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
        return true;
    }
    return MusicController::listDidPlayItemAtIndexPath(list, path);
}

pf::Ref<KRXDataQuery> MusicMainController::newPlayQueryForIndexPath(const pf::IndexPath& path) {
    // Rows other than shuffle, header rows included, have no play query, as an empty code differs
    // from the shuffle code too.
    if (menuItemAtIndexPath(path) != kShuffleSongs) return nullptr;
    auto query = newSongsQueryWithProperties();
    // The wish to shuffle travels on the query itself, since playQueryComplete is handed nothing
    // else that could tell it.
    query->setObjectForKey(pf::Value(true), kShuffleKey);
    return query;
}

void MusicMainController::playQueryComplete(KRXDataQuery& query) {
    // An empty library is answered with a sound and never reaches playback.
    if (query.results().count() == 0) {
        GXSoundHandler::playSound(kEmptyLibrarySound);
        return;
    }
    playResultsOfQuery(query);
}

// Lifecycle.

void MusicMainController::wasPushed() {
    // Filled only when empty, so being pushed again does not double the rows and a code list set
    // beforehand is kept.
    if (_controllerMenuItems.empty())
        for (uint32_t code = 0; code < kDefaultMenuItemCount; ++code) _controllerMenuItems.push_back(code);
    MusicController::wasPushed();
    // This timeout holds while the menu is on the stack; wasPopped puts the default back, so the
    // two calls have to stay paired.
    if (auto* players = MusicPlayersInterface::shared()) players->setAutoPresentTimeout(kAutoPresentTimeout);
}

void MusicMainController::wasPopped() {
    MusicController::wasPopped();
    if (auto* players = MusicPlayersInterface::shared()) players->setAutoPresentTimeout(kDefaultAutoPresentTimeout);
}

void MusicMainController::controlWasActivated() {
    // Playback may have changed while another screen was on top. The flags come first because the
    // reload asks for row counts that are read from them.
    _updateHeaderItems();
    _reloadList();
    MusicController::controlWasActivated();
    // Typing does not jump in this menu.
    auto accumulator = GXTypeaheadPhraseAccumulator::sharedInstance();
    // Runs after the base class's activation, so a handler set during it is removed too. Only this
    // controller's own registration is cleared; one belonging to another object stays.
    if (accumulator->phraseChangeHandler().get() == this) accumulator->setPhraseChangeHandler(nullptr);
}
