/*
 * Shows the playlist grown from a seed song, below a refresh row and a shuffle row, and plays it.
 * The songs come either from a query filtered by the seed or from a list remembered in the data
 * client. Every list method reads them through songs(), which prefers the remembered list. The
 * first row count after a query stores the results in the client and makes them the remembered
 * list, and no further query is built until the refresh row clears it.
 */
#include "musicmenus/MusicMerrowController.h"

#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "platform/services/KRXImage.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaUtilities.h"
#include "music/MusicPlayersInterface.h"
#include "musicmenus/MusicMenusSupport.h"
#include "platform/base/Format.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

namespace {

using musicmenus::itemsOf;
using musicmenus::textOf;

constexpr int32_t kItemsQueryType = 1;
// Rows 0 and 1 are refresh and shuffle, so a song's row is its index plus 2: row 5 shows song 3.
// Indexes given to the player never include this offset.
constexpr int32_t kFirstSongRow = 2;
constexpr double kShowListDelay = 1.0;

// The cloud type is kept; any other type, and a null client, becomes 2.
uint32_t clientTypeFor(const KRXDataClient* client) {
    return client && client->clientType() == MusicController::kCloudClientType ? MusicController::kCloudClientType : 2;
}

}  // namespace

MusicMerrowController::MusicMerrowController(pf::Ref<KRXDataClient> client, uint32_t dataClientType,
                                             pf::Ref<KRXDataItem> seed)
    : MusicController(std::move(client), dataClientType), _merrowSeed(std::move(seed)) {}

MusicMerrowController::~MusicMerrowController() = default;

pf::Ref<MusicMerrowController> MusicMerrowController::initWithSeed(const pf::Ref<KRXDataItem>& seed) {
    pf::Ref<KRXDataClient> client = seed ? seed->dataClient() : nullptr;
    // Without a library there is nobody to ask for the playlist.
    if (!client) return nullptr;
    auto screen = pf::make<MusicMerrowController>(client, clientTypeFor(client.get()), seed);
    screen->_setup();
    return screen;
}

// Needs both a stored seed and a stored array, otherwise returns null. The list is marked as saved
// because it came from the client, which keeps the row count from writing it straight back.
pf::Ref<MusicMerrowController> MusicMerrowController::initFromMetadataWithDataClient(
    const pf::Ref<KRXDataClient>& client, uint32_t dataClientType) {
    if (!client) return nullptr;
    auto seed = client->objectForKey(kSeedItemKey).objectValueAs<KRXDataItem>();
    pf::Value list = client->objectForKey(kKRXDataPropertyMerrowPlaylistItems);
    if (!seed || !list.isArray()) return nullptr;
    auto screen = pf::make<MusicMerrowController>(client, dataClientType, seed);
    screen->_dataFromMetadata = list;
    screen->_isDataSavedIntoMetadata = true;
    screen->_setup();
    return screen;
}

void MusicMerrowController::_setup() {
    std::string name = _merrowSeed ? textOf(*_merrowSeed, kKRXDataPropertyName) : std::string();
    if (name.empty()) name = GXLocalizedString("MediaTitleDefault");
    std::string title = pf::format(GXLocalizedString("MerrowOnComputerNameTitle"), name, dataClientName().value_or(""));
    setTitle(title);
    mediaMenuView()->setTitle(title);
}

// Puts the seed object itself in first place, whatever object the list holds there: [A', B, C]
// with seed A reads as [A, B, C]. indexPathForDataItem relies on this, as it compares addresses.
// An empty list is returned as it is, having no first place to fill.
pf::Value MusicMerrowController::songs() const {
    pf::Value list = _dataFromMetadata.isArray() ? _dataFromMetadata : data();
    if (!list.isArray() || list.count() == 0 || !_merrowSeed) return list;
    pf::Value copy = list;
    copy.setAt(0, pf::Value(_merrowSeed));
    return copy;
}

// No query is built without a seed, or while a remembered list is present; a refresh must
// therefore clear that list first.
pf::Ref<KRXDataQuery> MusicMerrowController::newDataQuery() {
    if (!_merrowSeed || _dataFromMetadata.isArray()) return nullptr;
    auto query = pf::make<KRXDataQuery>(kItemsQueryType);
    addPropertiesForSongsQuery(query.get());
    query->addDataQueryFilter(pf::make<KRXDataQueryFilter>(kKRXDataPropertyMerrowSeedItem, 0, pf::Value(_merrowSeed)));
    return query;
}

bool MusicMerrowController::dataQueryComplete(KRXDataQuery& query) {
    // Fresh results are not stored yet; clearing the flag lets the next row count save them.
    _isDataSavedIntoMetadata = false;
    pf::Value results = query.results();
    if (results.isArray() && results.count() > 0 && _merrowSeed) {
        results.setAt(0, pf::Value(_merrowSeed));
        query.setResults(results);
    }
    const bool haveSongs = results.isArray() && results.count() > 0;
    if (!haveSongs || !_startMerrowPlayback) return false;
    // Cleared before playing, so the automatic start happens once and a later refresh only refills
    // the list.
    _startMerrowPlayback = false;
    if (_appendToPlayingSeed(results)) return false;
    _play(-1, false, results);
    // The list shows again once the playback screen has come up over it.
    mediaMenuView()->setAlpha(0);
    // The screen may be closed before the second is over; the weak reference then yields nothing
    // and the callback does nothing.
    pf::Weak<MusicMerrowController> weak(this);
    pf::RunLoop::main()->performAfterDelay(kShowListDelay, [weak] {
        if (auto screen = weak.strongRef()) screen->mediaMenuView()->setAlpha(1);
    });
    return false;
}

// The seed playing already goes on, with the playlist behind it.
bool MusicMerrowController::_appendToPlayingSeed(const pf::Value& items) {
    GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared();
    pf::Ref<GXMediaPlayer> player = manager ? manager->activePlayer() : nullptr;
    if (!player) return false;
    pf::IRef<GXMediaAsset> media = player->media();
    auto* wrapping = dynamic_cast<GXKRXMediaItem*>(media.get());
    // When the active player is on anything but the seed, false sends the caller on to start a new
    // player.
    if (!wrapping || wrapping->mediaItemRef() != _merrowSeed) return false;
    pf::Value rest = items;
    // The first entry is the seed, which is already playing, so only the rest is appended: [seed,
    // B, C] adds B and C. The list must not be empty here, which dataQueryComplete has checked.
    rest.removeAt(0);
    player->setMediaAsCurrentlyPlayingAppendingTrackList(GXMediaUtilities::mediaAssetsFromMediaItems(itemsOf(rest)));
    player->setShufflePlayback(false);
    if (MusicPlayersInterface* players = MusicPlayersInterface::shared())
        player->setRepeatMode(int32_t(players->musicRepeatMode()));
    return true;
}

// The index counts songs from 0, without the two command rows; -1 means no particular song and
// serves the shuffle row and the automatic start. Shuffle and repeat are set before the player is
// presented. Without a players interface or a player, nothing happens.
void MusicMerrowController::_play(int64_t index, bool shuffle, const pf::Value& items) {
    MusicPlayersInterface* players = MusicPlayersInterface::shared();
    if (!players) return;
    pf::Ref<GXMediaPlayer> player = players->playerForItems(index, itemsOf(items), nullptr);
    if (!player) return;
    player->setShufflePlayback(shuffle);
    player->setRepeatMode(int32_t(players->musicRepeatMode()));
    players->presentPlayer(player);
}

pf::Ref<GXControl> MusicMerrowController::errorControlForQuery(KRXDataQuery&) {
    auto alert = GXAlertControl::alertOfType(0);
    alert->setTitle(GXLocalizedString("MerrowSongNotAvailable"));
    alert->setPrimaryText(GXLocalizedString("MerrowNotAvailableSecondary"));
    alert->setImage(GXThemeInfo::sharedTheme()->largeMerrowIcon());
    return alert;
}

// Matches by address, not by ID: another object for the same song is not found and gives null. The
// seed, at index 0, is found at row 2.
pf::Ref<pf::IndexPath> MusicMerrowController::indexPathForDataItem(KRXDataItem& item) {
    pf::Value list = songs();
    if (!list.isArray()) return nullptr;
    for (size_t i = 0; i < list.count(); ++i)
        if (list.arrayValue()[i].objectValue().get() == &item) return pf::IndexPath::make(0, int32_t(i) + kFirstSongRow);
    return nullptr;
}

pf::Ref<KRXDataItem> MusicMerrowController::dataItemAtIndexPath(const pf::IndexPath& path) {
    pf::Value list = songs();
    const int32_t index = path.row() - kFirstSongRow;
    // Command rows give a negative index, so row 1 becomes -1 and returns null. With three songs,
    // rows 2 to 4 are valid.
    if (path.section() != 0 || index < 0 || !list.isArray() || size_t(index) >= list.count()) return nullptr;
    return list.arrayValue()[size_t(index)].objectValueAs<KRXDataItem>();
}

// An empty list gives 0 rows, so refresh and shuffle disappear too; 12 songs in section 0 give 14.
// The count also has a side effect: it stores unsaved songs, once, guarded by the flag.
std::optional<int32_t> MusicMerrowController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    pf::Value list = songs();
    const int32_t count = list.isArray() ? int32_t(list.count()) : 0;
    if (section != 0 || count == 0) return count;
    if (_merrowSeed && !_isDataSavedIntoMetadata) {
        // One remembered playlist per library: the newest replaces the one before.
        if (KRXDataClient* client = dataClient()) {
            client->setObjectForKey(pf::Value(_merrowSeed), kSeedItemKey);
            client->setObjectForKey(list, kKRXDataPropertyMerrowPlaylistItems);
        }
        // From here songs() reads this list instead of data(), and newDataQuery returns null.
        _dataFromMetadata = list;
        _isDataSavedIntoMetadata = true;
    }
    return count + kFirstSongRow;
}

std::optional<float> MusicMerrowController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) {
    return GXScaleHeightToScreen(path.row() < kFirstSongRow ? 52 : 75);
}

std::optional<pf::Ref<GXControl>> MusicMerrowController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                     const pf::IndexPath& path) {
    pf::Value list = songs();
    if (path.section() != 0 || !list.isArray() || list.count() == 0) return std::nullopt;
    auto row = GXMenuItem::control();
    if (path.row() == 0) {
        row->setText(GXLocalizedString("RefreshMerrowMenuItem"));
        row->addAccessoryOfType(kGXMenuItemAccessoryRefresh);
        return pf::Ref<GXControl>(row);
    }
    if (path.row() == 1) {
        row->setText(GXLocalizedString("ShuffleMenuItem"));
        row->addAccessoryOfType(kGXMenuItemAccessoryShuffle);
        return pf::Ref<GXControl>(row);
    }
    pf::Ref<KRXDataItem> song = dataItemAtIndexPath(path);
    if (!song) return std::nullopt;
    row->setText(textOf(*song, kKRXDataPropertyName));
    row->setDetailedText(textOf(*song, kKRXDataPropertyArtistName));
    row->setBackgroundColor(pf::Ref<PFColor>(GXColorTranslucentGray10()));
    row->setRightJustifiedText(
        timeStringForSeconds(double(song->valueForProperty(kKRXDataPropertyDuration).intValue())));
    return pf::Ref<GXControl>(row);
}

// A command row or a null path has no song, so the preview is cleared rather than left showing the
// song focused before.
bool MusicMerrowController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    pf::Ref<KRXDataItem> song = path ? dataItemAtIndexPath(*path) : nullptr;
    if (!song) {
        mediaMenuView()->setPreview(nullptr);
        return true;
    }
    mediaMenuView()->setPreview(previewForMediaItem(song, pf::Ref<GXControl>(mediaMenuView()->preview())));
    return true;
}

bool MusicMerrowController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    pf::Value list = songs();
    if (!path || path->section() != 0 || !list.isArray() || path->row() < 0 ||
        size_t(path->row()) >= list.count() + kFirstSongRow)
        return false;
    if (path->row() == 0) {
        // Both resets must come before the restart: a remembered list would keep newDataQuery from
        // building a query, and a set flag would keep the new songs from being stored.
        _dataFromMetadata = pf::Value();
        _isDataSavedIntoMetadata = false;
        restartDataQueryProcess();
        return true;
    }
    // Shuffle plays the whole list from no given song; a song row plays in order from itself, so
    // row 4 starts at index 2.
    if (path->row() == 1)
        _play(-1, true, list);
    else
        _play(path->row() - kFirstSongRow, false, list);
    return true;
}

// Play on a command row, or with no path, is reported as handled but does nothing; only selecting
// triggers refresh or shuffle. On a song, play acts like select.
bool MusicMerrowController::listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path || path->row() < kFirstSongRow) return true;
    return listDidSelectItemAtIndexPath(list, path);
}

// Command rows have fixed IDs; a song uses its ID property, with a number written in decimal, so
// 42 becomes "42".
std::optional<std::string> MusicMerrowController::listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) {
    if (path.section() != 0) return std::nullopt;
    if (path.row() == 0) return std::string(kRefreshItemID);
    if (path.row() == 1) return std::string(kShuffleItemID);
    pf::Ref<KRXDataItem> song = dataItemAtIndexPath(path);
    if (!song) return std::nullopt;
    pf::Value identifier = song->valueForProperty(kKRXDataPropertyID);
    return identifier.isString() ? identifier.stringValue() : pf::format("%lld", (long long)identifier.intValue());
}

// The inverse of listItemIDForIndexPath, which it calls for each song until the IDs match. If a
// song occurs twice, the first row wins. The command IDs are answered without looking at the list,
// even when it is empty.
std::optional<pf::Ref<pf::IndexPath>> MusicMerrowController::listIndexPathForItemID(GXListView& view,
                                                                                  const std::string& itemID) {
    if (itemID == kRefreshItemID) return pf::IndexPath::make(0, 0);
    if (itemID == kShuffleItemID) return pf::IndexPath::make(0, 1);
    pf::Value list = songs();
    const int32_t count = list.isArray() ? int32_t(list.count()) : 0;
    for (int32_t index = 0; index < count; ++index) {
        auto path = pf::IndexPath::make(0, index + kFirstSongRow);
        if (listItemIDForIndexPath(view, *path) == itemID) return path;
    }
    return std::nullopt;
}
