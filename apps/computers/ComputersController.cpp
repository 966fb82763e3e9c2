/*
 * Shows one computer's shared library as a menu with a row for each kind of media it holds, and
 * opens that kind's browser when a row is chosen. A playlists query comes first; its results
 * become the sorted kinds in _listItems, and titles, previews and selection all look their row up
 * there. Focusing a row shows a stored preview or has one queried, and the key carried by the
 * query files the finished preview under the right row. Opening the menu closes idle connections
 * to other libraries, and both opening it and choosing a media row tell the top shelf which
 * library and kind were used last.
 */
#include "apps/computers/ComputersController.h"

#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "platform/base/Format.h"
#include "platform/base/IndexPath.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryCompoundFilter.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "platform/services/KRXLog.h"
#include "apps/computers/COMPUTERSAppliance.h"
#include "apps/computers/COMPUTERSTopShelfController.h"
#include "apps/computers/ComputersBrowsersInterface.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXIconPreviewController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kLog = "Computers";
// The framework's error for a library with nothing to browse.
constexpr int32_t kNoContentError = 350;
constexpr int32_t kStatusAlertType = 3;
// The library's own client, and the kinds whose updates refresh the menu (its photos too).
constexpr uint32_t kLibraryClientType = kKRXDataClientTypeSharedLibrary;
constexpr uint32_t kUpdateClientTypes = 6;
// The libraries whose other connections close while this one is browsed: media and photo apps.
constexpr uint32_t kLibraryServerTypes = kKRXDataServerTypeLibrary | kKRXDataServerTypePhotoApp;
constexpr uint64_t kPreviewAlbumCount = 20;
constexpr const char* kPreviewKey = "previewKey";
constexpr const char* kMusicTextEntryClient = "com.zelto.vimmera.lansharemusic";

// Special playlist kinds of a shared library.
constexpr int64_t kPodcastsPlaylist = 1;
constexpr int64_t kMoviesPlaylist = 4;
constexpr int64_t kTVShowsPlaylist = 5;
constexpr int64_t kMusicPlaylist = 6;
constexpr int64_t kRentalsPlaylist = 10;
constexpr int64_t kLumoraUPlaylist = 13;

// What a row needs to know about its kind. The media type is held as the address of the global
// reference, so its value is read at the time of use and not when the table is built.
struct KindInfo {
    const char* titleKey;
    // The media type of its preview's albums and of its browser; null for photos.
    const pf::Ref<KRXDataType>* mediaType;
    // The preview filter's operator (media-type match for the kinds that stand for several).
    int32_t filterOp;
};

// The kind itself is the index, so the table's order must match the kind values, and a new kind
// needs its entry at the same place. Out-of-range kinds are clamped to the ends: with 8 entries,
// -1 gives the music entry and 9 gives the photos entry.
const KindInfo& infoOf(int32_t kind) {
    static const KindInfo kinds[] = {
        {"ComputersContentMusicMenuTitle", &kKRXDataTypeSong, kKRXDataQueryFilterOpEqual},
        {"ComputersContentRentalsMenuTitle", &kKRXDataTypeRentals, kKRXDataQueryFilterOpEqual},
        {"ComputersContentMoviesMenuTitle", &kKRXDataTypeMovie, kKRXDataQueryFilterOpEqual},
        {"ComputersContentTVMenuTitle", &kKRXDataTypeTVShow, kKRXDataQueryFilterOpEqual},
        {"ComputersContentHomeVideosMenuTitle", &kKRXDataTypeHomeVideo, kKRXDataQueryFilterOpEqual},
        {"ComputersContentPodcastsMenuTitle", &kKRXDataTypePodcast, kKRXDataQueryFilterOpMediaType},
        {"ComputersContentLumoraUMenuTitle", &kKRXDataTypeLumoraU, kKRXDataQueryFilterOpMediaType},
        {"ComputersContentPhotosMenuTitle", nullptr, kKRXDataQueryFilterOpEqual},
    };
    return kinds[std::clamp(kind, 0, int32_t(std::size(kinds)) - 1)];
}

std::string applianceString(const std::string& key) {
    return GXApplianceLocalizedString(key, kCOMPUTERSApplianceIdentifier);
}

pf::Ref<KRXDataQueryFilter> mediaTypeFilter(const pf::Ref<KRXDataType>& type, int32_t op) {
    return KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, op, pf::Value(type));
}

// A listing that is not an array holds nothing, so a caller for whom a missing listing means
// something else has to test for that itself, as the movies case of kindsForPlaylists does.
bool listingHolds(const pf::Value& listing, const pf::Ref<KRXDataType>& type) {
    if (!listing.isArray()) return false;
    for (const pf::Value& entry : listing.arrayValue())
        if (entry.objectValueAs<KRXDataType>() == type) return true;
    return false;
}

// What a playlist holds: the count the library reports for it, else its own items.
int64_t countOf(const KRXDataObject& playlist) {
    pf::Value count = playlist.valueForProperty(kKRXDataPropertyCollectionCount);
    // The fallback depends on null, not on zero: a reported count of 0 stands even if the item
    // count is 12, and the playlist then makes no row.
    if (count.isNull()) count = playlist.valueForProperty(kKRXDataPropertyCollectionItemCount);
    return count.intValue();
}

// The client the active player plays from, when its item is a library's.
KRXDataClient* playingClient() {
    // Any missing link, from the player manager down to the library item, ends in null. The
    // returned pointer is not owning, so it serves for comparing with other clients and should not
    // be kept.
    auto* players = GXMediaPlayerManagerInterface::shared();
    pf::Ref<GXMediaPlayer> player = players ? players->activePlayer() : nullptr;
    pf::IRef<GXMediaAsset> media = player ? player->media() : nullptr;
    auto* wrapped = dynamic_cast<const GXKRXMediaItem*>(media.get());
    pf::Ref<KRXDataItem> item = wrapped ? wrapped->mediaItemRef() : nullptr;
    return item ? item->dataClient().get() : nullptr;
}

}  // namespace

ComputersController::ComputersController(pf::Value serverID)
    : GXDataQueryController(std::move(serverID), kLibraryClientType) {
    setUpdateDataClientTypes(kUpdateClientTypes);
    // The name may not be known yet, which leaves the title empty; dataServerConnectionChanged
    // sets it again and can then fall back on the server's name.
    mediaMenuView()->setTitle(dataClientName().value_or(""));
    setAttemptConnectionOnRecoveredServer(true);
}

ComputersController::~ComputersController() = default;

void ComputersController::wasPushed() {
    pf::Ref<KRXDataServer> server = dataServer();
    if (server && server->serverType() == kKRXDataServerTypeOlderLibrary) {
        // Too old a sharing version to browse: explained, and never connected.
        GXViewController::wasPushed();
        // This path calls GXViewController::wasPushed directly, passing over the query
        // controller's own version, and returns before other libraries are disconnected or the top
        // shelf is told. The alert becomes the view first, and then the accessibility focus is
        // moved to it.
        auto alert = GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(
            kStatusAlertType, std::nullopt, pf::format(GXLocalizedString("LumoraUnsupportedVersionExplanation"), server->name()),
            std::nullopt);
        setView(alert);
        GXAXPostFocusContextChange(alert.get());
        return;
    }
    GXDataQueryController::wasPushed();
    _disconnectOtherLibraries();
    // The shelf keeps its kind for this library, else shows its songs.
    if (auto shelf = COMPUTERSTopShelfController::singleton()) shelf->setLastAccessedMediaTypeFromDataServer(nullptr, server);
}

void ComputersController::_disconnectOtherLibraries() {
    auto* lanshare = KRXLNSManagerInterface::shared();
    if (!lanshare) return;
    // Looked up once before the loop, so that the library the user is listening to keeps its
    // connection while this one is browsed.
    KRXDataClient* playing = playingClient();
    for (const auto& library : lanshare->lansharesOfTypes(kLibraryServerTypes)) {
        if (library->serverID() == serverID()) continue;
        pf::Ref<KRXDataClient> client = library->dataClientOfType(kKRXDataClientTypeSharedLibrary);
        if (!client || client->status() != kKRXDataClientStatusConnected || client.get() == playing) continue;
        client->disconnect();
        // Reached once the library's media client has been closed, so a library skipped above,
        // such as the one playing, keeps its photos connection too.
        pf::Ref<KRXDataClient> photosClient = library->dataClientOfType(kKRXDataClientTypePhotoApp);
        if (photosClient && photosClient->status() == kKRXDataClientStatusConnected) photosClient->disconnect();
    }
}

pf::Ref<KRXDataQuery> ComputersController::newPreDataQuery() {
    // Asks for the four properties kindsForPlaylists reads: two for the count, one for the kind
    // and one for the movies listing. A property read there has to be requested here as well.
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypePlaylists);
    query->setProperties({kKRXDataPropertyCollectionCount, kKRXDataPropertyCollectionItemCount,
                          kKRXDataPropertyPlaylistKind, kKRXDataPropertyPlaylistMediaTypeListing});
    return query;
}

// Collects a kind for each playlist that holds something, then sorts and removes repeats. For
// example, a music playlist of 40, a movies playlist listing both movies and home videos, and a
// second music playlist of 3 give music, movies, home videos, music, which ends as three rows:
// music, movies, home videos.
std::vector<int32_t> ComputersController::kindsForPlaylists(const pf::Value& playlists, bool hasSharedPhotos) {
    std::vector<int32_t> kinds;
    if (playlists.isArray()) {
        for (const pf::Value& result : playlists.arrayValue()) {
            auto playlist = result.objectValueAs<KRXDataObject>();
            if (!playlist || countOf(*playlist) <= 0) continue;
            switch (playlist->valueForProperty(kKRXDataPropertyPlaylistKind).intValue()) {
            case kMusicPlaylist: kinds.push_back(music); break;
            case kRentalsPlaylist: kinds.push_back(rentals); break;
            case kTVShowsPlaylist: kinds.push_back(tvShows); break;
            case kPodcastsPlaylist: kinds.push_back(podcasts); break;
            case kLumoraUPlaylist: kinds.push_back(lumoraU); break;
            case kMoviesPlaylist: {
                // One movies playlist may list movies, home videos or both; listing nothing means
                // movies.
                pf::Value listing = playlist->valueForProperty(kKRXDataPropertyPlaylistMediaTypeListing);
                bool empty = !listing.isArray() || listing.arrayValue().empty();
                // Two separate tests, not a choice: a listing with both types makes two rows, and
                // a listing with neither makes none.
                if (empty || listingHolds(listing, kKRXDataTypeMovie)) kinds.push_back(movies);
                if (listingHolds(listing, kKRXDataTypeHomeVideo)) kinds.push_back(homeVideos);
                break;
            }
            default: break;
            }
        }
    }
    // Photos come from the client's own flag and not from a playlist, so a library without a
    // single usable playlist can still have one row.
    if (hasSharedPhotos) kinds.push_back(photos);
    // The sort has to come first because std::unique drops only neighbouring repeats. It also sets
    // the order of the rows, which follows the kind values and not the order of the playlists.
    std::sort(kinds.begin(), kinds.end());
    // Two playlists of one kind (two music playlists of a library) still make one row.
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    return kinds;
}

const char* ComputersController::titleKeyForKind(int32_t kind) { return infoOf(kind).titleKey; }

bool ComputersController::preDataQueryComplete(const pf::Value& results) {
    KRXDataClient* client = dataClient();
    // Replaces the rows as a whole, and a missing client counts as having no shared photos. The
    // answer is false when no row came out.
    _listItems = kindsForPlaylists(results, client && client->hasSharedPhotos());
    return !_listItems.empty();
}

pf::Ref<pf::Error> ComputersController::errorForNoContent() { return errorWithGXError(kNoContentError); }

bool ComputersController::dataServerConnectionChanged(KRXDataServer* server) {
    if (!server) return false;
    KRXDataServer::setActiveServer(pf::Ref<KRXDataServer>(server));
    mediaMenuView()->setTitle(dataClientName().value_or(server->name()));
    return false;
}

// Turns a path into its kind for the methods below, which treat no answer as no such row. With 3
// rows, rows 0 to 2 have a kind while -1 and 3 have none; the section is not looked at.
std::optional<int32_t> ComputersController::kindAt(const pf::IndexPath& path) const {
    if (path.row() < 0 || size_t(path.row()) >= _listItems.size()) return std::nullopt;
    return _listItems[size_t(path.row())];
}

std::optional<int32_t> ComputersController::listNumberOfRowsInSection(GXListView&, int32_t) {
    return int32_t(_listItems.size());
}

std::optional<pf::Ref<GXControl>> ComputersController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                   const pf::IndexPath& path) {
    std::optional<int32_t> kind = kindAt(path);
    if (!kind) return std::nullopt;
    auto item = GXMenuItem::control();
    item->setText(applianceString(infoOf(*kind).titleKey));
    item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    return pf::Ref<GXControl>(item);
}

// Built from the section and the kind, not the row number, so a stored preview still belongs to
// its kind when a changed library moves the rows. The buffer fits the longest result exactly: 20
// characters for a 64-bit section, the underscore, 10 digits and the ending zero make 32.
std::string ComputersController::_previewKeyForIndexPath(const pf::IndexPath& path) const {
    char key[32];
    std::snprintf(key, sizeof key, "%ld_%u", long(path.section()), unsigned(kindAt(path).value_or(0)));
    return key;
}

bool ComputersController::listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    std::optional<int32_t> kind = path ? kindAt(*path) : std::nullopt;
    if (!kind) return GXDataQueryController::listDidFocusItemAtIndexPath(list, path);
    std::string key = _previewKeyForIndexPath(*path);
    // The comparison with the preview on screen avoids setting the same one again when its row
    // gets the focus once more.
    if (auto stored = _listPreviews.find(key); stored != _listPreviews.end()) {
        // Built once per row: shown again without asking the library.
        if (mediaMenuView()->preview() != stored->second.get()) mediaMenuView()->setPreview(stored->second);
        return true;
    }
    // Photos have no album preview to query, so a theme icon stands for them. It is stored under
    // the row's key like the others, and the next focus finds it in the lookup above.
    if (*kind == photos) {
        auto icon = pf::make<GXIconPreviewController>();
        icon->setIconHeightFactor(0.6f);
        icon->setIconVerticalPosition(0.426f);
        icon->setIconHorizontalPosition(0.516f);
        icon->setImage(GXThemeInfo::sharedTheme()->photosImage());
        _listPreviews[key] = icon;
        mediaMenuView()->setPreview(icon);
        return true;
    }
    return GXDataQueryController::listDidFocusItemAtIndexPath(list, path);
}

pf::Ref<KRXDataQuery> ComputersController::newPreviewQueryForIndexPath(const pf::IndexPath& path) {
    std::optional<int32_t> kind = kindAt(path);
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    // Rentals are the one kind that covers two media types here, so the filter accepts an album
    // matching either movie rentals or TV show rentals. The type in the kind table serves the
    // rentals browser and the top shelf instead.
    if (kind == rentals) {
        query->addDataQueryFilter(pf::make<KRXDataQueryCompoundFilter>(
            std::vector<pf::Ref<KRXDataQueryFilter>>{mediaTypeFilter(kKRXDataTypeMovieRental, kKRXDataQueryFilterOpEqual),
                                                     mediaTypeFilter(kKRXDataTypeTVShowRental, kKRXDataQueryFilterOpEqual)},
            kKRXDataQueryCompoundFilterOpAny));
    } else if (kind && infoOf(*kind).mediaType && *kind != photos) {
        query->addDataQueryFilter(mediaTypeFilter(*infoOf(*kind).mediaType, infoOf(*kind).filterOp));
    }
    query->setRange(KRXDataQueryMakeRange(0, kPreviewAlbumCount));
    // The key travels with the query because the answer comes later, when the focus may be on
    // another row; previewQueryComplete stores the preview under this key and not under the row
    // focused by then.
    query->setObjectForKey(_previewKeyForIndexPath(path), kPreviewKey);
    return query;
}

bool ComputersController::previewQueryComplete(KRXDataQuery& query) {
    pf::Ref<GXControl> preview = previewForItems(query.results());
    pf::Value key = query.objectForKey(kPreviewKey);
    // No preview is kept: the next focus asks again.
    if (preview && key.isString()) _listPreviews[key.stringValue()] = preview;
    // Set even when null, so a kind without a preview does not leave the one of the row before on
    // screen.
    mediaMenuView()->setPreview(preview);
    return true;
}

bool ComputersController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    std::optional<int32_t> kind = path ? kindAt(*path) : std::nullopt;
    if (!kind) return false;
    // Keeps this controller alive to the end of the method, whatever the calls into the browsers,
    // the shelf and the stack release.
    pf::Ref<ComputersController> protectedThis(this);
    pf::Ref<KRXDataClient> client(dataClient());
    auto* browsers = ComputersBrowsersInterface::shared();
    pf::Ref<GXController> screen;
    if (browsers) {
        // Null for photos, so it may be dereferenced only in the cases of kinds that have a media
        // type.
        const pf::Ref<KRXDataType>* type = infoOf(*kind).mediaType;
        switch (*kind) {
        case music:
            screen = browsers->musicMainControllerWithDataClient(client, kLibraryClientType, kMusicTextEntryClient,
                                                                 applianceString(infoOf(music).titleKey));
            break;
        case rentals: screen = browsers->rentalsControllerWithDataClient(client, kLibraryClientType); break;
        case movies:
        case homeVideos:
            screen = browsers->moviesControllerWithMediaTypeDataClient(*type, client, kLibraryClientType);
            break;
        case tvShows:
        case podcasts:
        case lumoraU:
            screen = browsers->showsControllerWithMediaTypeDataClient(*type, client, kLibraryClientType);
            break;
        case photos: screen = browsers->photoQueryControllerWithModeDataServerID(0, serverID()); break;
        default: break;
        }
    }
    // The shelf learns of the choice even if no browser could be made. Photos must stay out of
    // this, since their media type pointer is null and is dereferenced here.
    if (*kind != photos) {
        if (auto shelf = COMPUTERSTopShelfController::singleton())
            shelf->setLastAccessedMediaTypeFromDataServer(*infoOf(*kind).mediaType, dataServer());
    }
    if (!screen) {
        _KRXLog(4, kLog, "no browser to open for %@", std::string(infoOf(*kind).titleKey));
        return true;
    }
    // Without a stack the new screen is simply released, and the selection still counts as
    // handled.
    if (GXControllerStack* controllers = stack()) controllers->pushController(screen);
    return true;
}
