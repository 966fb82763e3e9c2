/*
 * Shows a library's playlists as a list with an optional Merrow row above them, for one media type
 * and either the top level or the inside of one folder. One query brings the playlists flat, with
 * parent IDs; dataQueryComplete then works out this level's rows, by one method for the cloud
 * library and another for other clients. The result lands in _filteredPlaylists, which the list
 * callbacks, the preview and play queries, the item IDs and the typeahead read by row. Selecting a
 * folder pushes another controller of this class; selecting a playlist calls the maker handed in
 * at creation.
 */
#include "music/PlaylistsController.h"

#include "music/MusicItemsController.h"
#include "music/MusicScreenMakersInterface.h"
#include "music/MusicSelectionHandler.h"
#include "platform/base/Format.h"
#include "platform/base/IndexPath.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataType.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXIconPreviewController.h"
#include "platform/services/KRXImage.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>

namespace {

constexpr int32_t kNoContentError = 307;
constexpr int64_t kMerrowMixKind = 16;
// The section numbers hold even when the Merrow row is hidden: its section then has no rows, and
// the playlists stay in section 1.
constexpr int32_t kMerrowSection = 0;
constexpr int32_t kPlaylistSection = 1;

int64_t intOf(const KRXDataObject& object, const char* property) { return object.valueForProperty(property).intValue(); }
bool isFolder(const KRXDataObject& playlist) { return playlist.valueForProperty(kKRXDataPropertyIsFolderPlaylist).boolValue(); }
int64_t parentOf(const KRXDataObject& playlist) { return intOf(playlist, kKRXDataPropertyParentContainerID); }

// The ID a folder's children name as their parent.
int64_t folderIDOf(const KRXDataObject& folder) {
    // The playlist ID wins and the general ID stands in when it is null. The level lookup and the
    // folder sets below work only if this value equals the parent ID the children carry.
    pf::Value id = folder.valueForProperty(kKRXDataPropertyPlaylistID);
    return (id.isNull() ? folder.valueForProperty(kKRXDataPropertyID) : id).intValue();
}

// Keeps the order of the results, which sharedPlaylistsForFolder depends on, and skips entries
// that are not collections.
std::vector<pf::Ref<KRXDataCollection>> playlistsOf(const pf::Value& results) {
    std::vector<pf::Ref<KRXDataCollection>> playlists;
    for (const pf::Value& result : results.arrayValue())
        if (auto playlist = result.objectValueAs<KRXDataCollection>()) playlists.push_back(playlist);
    return playlists;
}

pf::Value arrayOf(const std::vector<pf::Ref<KRXDataCollection>>& playlists) {
    pf::Value::Array array;
    for (const auto& playlist : playlists) array.emplace_back(playlist);
    return pf::Value(std::move(array));
}

// The number is stored on the collection itself, under a key of this class, and
// listMenuItemForRowAtIndexPath reads it back for the row's detail text.
void setCount(KRXDataCollection& playlist, int64_t count) { playlist.setObjectForKey(pf::Value(count), PlaylistsController::kItemCountKey); }

// The cloud library's playlists by the folder that holds them (0: the top level).
struct Level {
    std::vector<pf::Ref<KRXDataCollection>> children;
    bool hasPlaylists = false;  // a playlist with items stands directly in it
};
using Tree = std::map<int64_t, Level>;

// A folder holds a playlist when one with items stands in it or in any folder below it. The
// visited set keeps a library whose parents loop from looping here.
bool cloudFolderHasPlaylist(const KRXDataCollection& folder, const Tree& tree, std::set<int64_t>& visited) {
    int64_t id = folderIDOf(folder);
    // With folder 5 inside 7 and 7 inside 5, the walk goes 5, 7, 5 and stops here. Answering false
    // for a repeat loses nothing: had the first visit found a playlist, the search would have
    // ended with true already.
    if (!visited.insert(id).second) return false;
    auto level = tree.find(id);
    if (level == tree.end()) return false;
    if (level->second.hasPlaylists) return true;
    // Every sub-folder counts, also those after the first playlist of the level.
    return std::any_of(level->second.children.begin(), level->second.children.end(), [&](const auto& child) {
        return isFolder(*child) && cloudFolderHasPlaylist(*child, tree, visited);
    });
}

// Each question starts with an empty visited set; folders seen while asking about one folder would
// otherwise count as empty when asking about the next.
bool cloudFolderHasPlaylist(const KRXDataCollection& folder, const Tree& tree) {
    std::set<int64_t> visited;
    return cloudFolderHasPlaylist(folder, tree, visited);
}

// Types are compared by identity with the shared type objects. Songs, and any type not named here,
// fall through to the music kind.
const char* playlistMediaTypeFor(const KRXDataType* type) {
    if (type == kKRXDataTypeMovie.get()) return kKRXDataPropertyPlaylistMediaTypeMovie;
    if (type == kKRXDataTypeHomeVideo.get()) return kKRXDataPropertyPlaylistMediaTypeHomeVideo;
    if (type == kKRXDataTypeTVShow.get()) return kKRXDataPropertyPlaylistMediaTypeTVShow;
    if (type == kKRXDataTypePodcast.get()) return kKRXDataPropertyPlaylistMediaTypePodcast;
    if (type == kKRXDataTypeLumoraU.get()) return kKRXDataPropertyPlaylistMediaTypeLumoraU;
    return kKRXDataPropertyPlaylistMediaTypeMusic;
}

// A type without a key, such as home videos, leaves the menu's title unset.
std::optional<std::string> titleKeyFor(const KRXDataType* type) {
    if (type == kKRXDataTypeSong.get()) return "MusicPlaylistsTitle";
    if (type == kKRXDataTypeMovie.get()) return "MoviePlaylistsTitle";
    if (type == kKRXDataTypeTVShow.get()) return "TVShowPlaylistsTitle";
    if (type == kKRXDataTypePodcast.get()) return "PodcastPlaylistsTitle";
    if (type == kKRXDataTypeLumoraU.get()) return "LumoraUPlaylistsTitle";
    return std::nullopt;
}

// For queries that arrive with properties already on them, so that none is asked for twice. The
// comparison is by text, not by pointer.
void addPropertyOnce(KRXDataQuery& query, const char* property) {
    std::vector<std::string> present = query.properties();
    if (std::find(present.begin(), present.end(), property) == present.end()) query.addProperty(property);
}

// Accepts null, so callers can pass on what a maker returned without testing it; without a
// controller stack nothing happens either.
void push(const pf::Ref<GXController>& screen) {
    if (!screen) return;
    if (GXControllerStack* controllers = GXApplicationStackManager::sharedInstance()->stack())
        controllers->pushController(screen);
}

}  // namespace

pf::Ref<PlaylistsController> PlaylistsController::playlistsControllerWithDataClient(pf::Ref<KRXDataClient> client,
                                                                                    uint32_t clientType,
                                                                                    pf::Ref<KRXDataType> mediaType,
                                                                                    MediaTypeControllerMaker maker) {
    return pf::make<PlaylistsController>(std::move(mediaType), nullptr, std::move(client), clientType, maker);
}

// A null media type means songs, so _mediaTypeForQuery can be compared and used in filters without
// a null check. A null folder means the top level: the title then comes from the media type
// instead of the folder's name.
PlaylistsController::PlaylistsController(pf::Ref<KRXDataType> mediaType, pf::Ref<KRXDataCollection> folder,
                                         pf::Ref<KRXDataClient> client, uint32_t clientType,
                                         MediaTypeControllerMaker maker)
    : MusicCollectionController(std::move(client), clientType),
      _mediaTypeForQuery(mediaType ? std::move(mediaType) : kKRXDataTypeSong), _folder(std::move(folder)),
      _mediaTypeControllerClass(maker) {
    if (_folder) {
        pf::Value name = _folder->valueForProperty(kKRXDataPropertyName);
        mediaMenuView()->setTitle(name.isString() ? name.stringValue() : std::string());
    } else if (std::optional<std::string> key = titleKeyFor(_mediaTypeForQuery.get())) {
        mediaMenuView()->setTitle(GXLocalizedString(*key));
    }
}

PlaylistsController::~PlaylistsController() = default;

// Has the parameters with which listDidSelectItemAtIndexPath calls a maker. The media type and the
// flag are ignored, since the result is a songs screen in either case.
pf::Ref<GXController> PlaylistsController::musicItemsControllerForPlaylist(const pf::Ref<KRXDataType>&,
                                                                           const pf::Ref<KRXDataCollection>& playlist,
                                                                           const pf::Ref<KRXDataClient>& client,
                                                                           uint32_t clientType, bool) {
    return MusicItemsController::songsControllerForPlaylist(playlist, client, clientType);
}

bool PlaylistsController::_isCloud() const { return dataClientType() == kCloudClientType; }

// Clients other than the cloud one have Merrow without asking. For the cloud the screen's own
// client answers if it is a KRXCloudDataClient, else the one from cloudDataClient; if that is null
// too, the answer is no.
bool PlaylistsController::_merrowEnabled() const {
    if (!_isCloud()) return true;
    auto* cloud = dynamic_cast<KRXCloudDataClient*>(dataClient());
    pf::Ref<KRXCloudDataClient> client = cloud ? pf::Ref<KRXCloudDataClient>(cloud) : KRXCloudDataClient::cloudDataClient();
    return client && client->isFennickMerrowEnabled();
}

// The row belongs to the top level of the songs' playlists, not to a folder or another media type.
// The row count, the item ID, the typeahead offset and the empty-screen test ask here, so they
// agree on whether it exists.
bool PlaylistsController::showsMerrowRow() const {
    return !_folder && _mediaTypeForQuery == kKRXDataTypeSong && _merrowEnabled();
}

// Null for a path in the Merrow section and for a row outside _filteredPlaylists. Callers take
// null as "no playlist here" and give up, so they need no range check of their own.
pf::Ref<KRXDataCollection> PlaylistsController::playlistAtIndexPath(const pf::IndexPath& path) const {
    if (path.section() != kPlaylistSection || path.row() < 0 || size_t(path.row()) >= _filteredPlaylists.count()) return nullptr;
    return _filteredPlaylists[size_t(path.row())].objectValueAs<KRXDataCollection>();
}

pf::Ref<KRXDataCollection> PlaylistsController::dataCollectionAtIndexPath(const pf::IndexPath& path) { return playlistAtIndexPath(path); }

// Shared by the preview and play queries, so both narrow a playlist's items to the screen's media
// type in the same way. Movies and TV shows must equal the type; the remaining types go through
// the media type operator.
pf::Ref<KRXDataQueryFilter> PlaylistsController::filterForCurrentMediaType() const {
    if (_mediaTypeForQuery == kKRXDataTypeSong) return songsAndMusicVideosFilterWithAudiobook(true);
    bool exact = _mediaTypeForQuery == kKRXDataTypeMovie || _mediaTypeForQuery == kKRXDataTypeTVShow;
    return KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyMediaType, exact ? kKRXDataQueryFilterOpEqual : kKRXDataQueryFilterOpMediaType,
        pf::Value(_mediaTypeForQuery));
}

// The queries.

pf::Ref<KRXDataQuery> PlaylistsController::newDataQuery() {
    // The query does not name the folder: a folder's screen asks for the same playlists as the top
    // level and narrows them on completion. That is why the parent ID and the folder flag are
    // among the properties; without them the levels could not be rebuilt.
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypePlaylists);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyPlaylistMediaType, kKRXDataQueryFilterOpEqual,
        pf::Value(playlistMediaTypeFor(_mediaTypeForQuery.get()))));
    for (const char* property : {kKRXDataPropertyPlaylistItemCount, kKRXDataPropertyName, kKRXDataPropertyPlaylistKind,
                                 kKRXDataPropertyIsSmartPlaylist, kKRXDataPropertyIsFolderPlaylist,
                                 kKRXDataPropertyIsSavedMerrowPlaylist, kKRXDataPropertyParentContainerID})
        query->addProperty(property);
    return query;
}

// Works in two passes, since a folder's worth depends on what lies below it and the results may
// name children before their folder. The first pass sorts the playlists into levels by parent ID,
// the second picks the rows of the wanted level. Null when there is nothing to show.
pf::Value PlaylistsController::cloudPlaylistsForFolder(const pf::Value& results, const KRXDataCollection* folder) {
    Tree tree;
    for (const auto& playlist : playlistsOf(results)) {
        if (intOf(*playlist, kKRXDataPropertyPlaylistKind) == kMerrowMixKind) continue;
        Level& parent = tree[parentOf(*playlist)];
        parent.children.push_back(playlist);
        int64_t items = intOf(*playlist, kKRXDataPropertyPlaylistItemCount);
        // An empty playlist gets no count and does not make its folder worth listing, though it is
        // still a row of its own level.
        if (!isFolder(*playlist) && items >= 1) {
            setCount(*playlist, items);
            parent.hasPlaylists = true;
        }
    }
    auto level = tree.find(folder ? folderIDOf(*folder) : 0);
    if (level == tree.end()) return pf::Value();
    std::vector<pf::Ref<KRXDataCollection>> shown;
    for (const auto& child : level->second.children) {
        if (!isFolder(*child)) {
            shown.push_back(child);
            continue;
        }
        // A folder is listed only when a playlist with items lies somewhere below it; its
        // number is what its own level will show.
        if (!cloudFolderHasPlaylist(*child, tree)) continue;
        // The level is sure to exist, as cloudFolderHasPlaylist has just found it, so the
        // subscript adds nothing to the tree.
        const std::vector<pf::Ref<KRXDataCollection>>& inside = tree[folderIDOf(*child)].children;
        // Counts what the second pass would list for this folder. A folder with a playlist of 5
        // songs, an empty playlist and a sub-folder without playlists shows 2: both playlists
        // count, the sub-folder does not.
        int64_t remaining = std::count_if(inside.begin(), inside.end(), [&](const auto& grandchild) {
            return !isFolder(*grandchild) || cloudFolderHasPlaylist(*grandchild, tree);
        });
        if (remaining == 0) continue;
        setCount(*child, remaining);
        shown.push_back(child);
    }
    return shown.empty() ? pf::Value() : arrayOf(shown);
}

// Works on the order of the results instead of a tree: a folder has to come before what it
// contains, both for finding the descendants and for folding them away. Unlike the cloud method it
// keeps folders without playlists, with a count of 0.
pf::Value PlaylistsController::sharedPlaylistsForFolder(const pf::Value& results, const KRXDataCollection* folder,
                                                        bool dropUnlistedKinds) {
    std::vector<pf::Ref<KRXDataCollection>> playlists;
    for (const auto& playlist : playlistsOf(results)) {
        int64_t kind = intOf(*playlist, kKRXDataPropertyPlaylistKind);
        // Dropped before the folders are counted, so these kinds do not add to a folder's number
        // either.
        if (dropUnlistedKinds && (kind == 6 || kind == 10 || kind == kMerrowMixKind)) continue;
        playlists.push_back(playlist);
    }
    if (folder) {
        // Only what lies inside the folder, at any depth.
        std::set<int64_t> inside{folderIDOf(*folder)};
        std::vector<pf::Ref<KRXDataCollection>> descendants;
        for (const auto& playlist : playlists) {
            int64_t parent = parentOf(*playlist);
            // The set grows as folders turn up. Opening folder 4 with folder 9 (parent 4) and
            // playlist 12 (parent 9) keeps 9 because of 4, then 12 because 9 has joined the set.
            // Folder 4 itself, with parent 0, is left out.
            if (parent == 0 || !inside.count(parent)) continue;
            if (isFolder(*playlist)) inside.insert(folderIDOf(*playlist));
            descendants.push_back(playlist);
        }
        playlists = std::move(descendants);
    }
    // Each folder stands for the run of playlists inside it that follows it.
    std::vector<pf::Ref<KRXDataCollection>> collapsed;
    for (size_t index = 0; index < playlists.size(); ++index) {
        const pf::Ref<KRXDataCollection>& playlist = playlists[index];
        collapsed.push_back(playlist);
        if (!isFolder(*playlist)) {
            setCount(*playlist, intOf(*playlist, kKRXDataPropertyPlaylistItemCount));
            continue;
        }
        int64_t id = folderIDOf(*playlist);
        std::set<int64_t> run{id};
        int64_t direct = 0;
        // Take folder 3, playlist 7 (parent 3), folder 5 (parent 3), playlist 8 (parent 5) and
        // playlist 9 (parent 0). Rows 7, 5 and 8 are swallowed and 9 ends the run, so the list
        // shows folder 3 and playlist 9. The folder's number is 2, for 7 and 5; 8 lies deeper and
        // is not counted.
        while (index + 1 < playlists.size() && run.count(parentOf(*playlists[index + 1]))) {
            // Advancing the outer index here is what keeps the swallowed playlists from becoming
            // rows themselves.
            const pf::Ref<KRXDataCollection>& inside = playlists[++index];
            if (parentOf(*inside) == id) ++direct;
            if (isFolder(*inside)) run.insert(folderIDOf(*inside));
        }
        setCount(*playlist, direct);
    }
    return arrayOf(collapsed);
}

bool PlaylistsController::dataQueryComplete(KRXDataQuery& query) {
    // A failed query is the base's to report.
    if (query.status() != kKRXDataQueryStatusFinished) return false;
    bool dropKinds = _mediaTypeForQuery == kKRXDataTypeSong || _mediaTypeForQuery == kKRXDataTypeMovie ||
                     _mediaTypeForQuery == kKRXDataTypeTVShow;
    pf::Value rows = _isCloud() ? cloudPlaylistsForFolder(query.results(), _folder.get())
                                : sharedPlaylistsForFolder(query.results(), _folder.get(), dropKinds);
    // The cloud method answers null for an empty level; an empty array in its place lets the count
    // and row lookups work the same for both libraries.
    _filteredPlaylists = rows.isNull() ? pf::Value::array() : rows;
    _showSpinnerDelayDisplayLoadingText(false, false, false);
    // With the Merrow row there is still something to choose, so an empty library shows the list
    // and not the error.
    if (_filteredPlaylists.count() == 0 && !showsMerrowRow()) {
        _displayErrorForQuery(query);
        return true;
    }
    setView(pf::Ref<GXControl>(mediaMenuView()));
    // Comes after _filteredPlaylists is set, because the list's callbacks take their rows from it.
    mediaMenuView()->list()->reload();
    return true;
}

pf::Ref<pf::Error> PlaylistsController::errorForNoContent() { return errorWithGXError(kNoContentError); }

pf::Ref<KRXDataQuery> PlaylistsController::newPreviewQueryForIndexPath(const pf::IndexPath& path) {
    pf::Ref<KRXDataCollection> playlist = playlistAtIndexPath(path);
    // The Merrow row has no playlist, so it gets no preview query here; its preview is the icon
    // set in listDidFocusItemAtIndexPath.
    pf::Ref<KRXDataQuery> query = playlist ? newItemsQueryForPlaylist(*playlist) : nullptr;
    if (!query) return nullptr;
    addLumoraLPFilterToQuery(query.get());
    query->addDataQueryFilter(filterForCurrentMediaType());
    return query;
}

pf::Ref<KRXDataQuery> PlaylistsController::newPlayQueryForIndexPath(const pf::IndexPath& path) {
    pf::Ref<KRXDataCollection> playlist = playlistAtIndexPath(path);
    pf::Ref<KRXDataQuery> query = playlist ? newItemsQueryForPlaylist(*playlist) : nullptr;
    if (!query) return nullptr;
    query->addDataQueryFilter(filterForCurrentMediaType());
    if (_mediaTypeForQuery == kKRXDataTypeSong) {
        addLumoraLPFilterToQuery(query.get());
        addPropertiesForSongsQuery(query.get());
    } else {
        // Videos resume where they were left.
        for (const char* property :
             {kKRXDataPropertyMediaType, kKRXDataPropertyBookmarkTime, kKRXDataPropertyMediaItemPlaybackURL})
            addPropertyOnce(*query, property);
    }
    // Asked for whatever the media type. Some may be on the query already, from the items query or
    // the branch above, hence the check before each is added.
    for (const char* property : {kKRXDataPropertyName, kKRXDataPropertyCollectionName, kKRXDataPropertyShowName,
                                 kKRXDataPropertyArtistName, kKRXDataPropertyContentRating,
                                 kKRXDataPropertyExtendedContentRating, kKRXDataPropertyDescription,
                                 kKRXDataPropertyLongDescription, kKRXDataPropertyDuration})
        addPropertyOnce(*query, property);
    return query;
}

void PlaylistsController::playQueryComplete(KRXDataQuery& query) {
    // A playlist plays in its own order: the query carries no shuffle wish.
    playResultsOfQuery(query);
}

// Playlists of other media types offer no context menu providers.
std::vector<pf::IRef<GXProvider>> PlaylistsController::providersForContextMenu() {
    if (_mediaTypeForQuery != kKRXDataTypeSong) return {};
    return MusicCollectionController::providersForContextMenu();
}

// The list.

std::optional<int32_t> PlaylistsController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section == kMerrowSection) return showsMerrowRow() ? 1 : 0;
    if (section == kPlaylistSection) return int32_t(_filteredPlaylists.count());
    return 0;
}

std::optional<float> PlaylistsController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(kRowHeight);
}

std::optional<pf::Ref<GXControl>> PlaylistsController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                   const pf::IndexPath& path) {
    if (path.section() == kMerrowSection) {
        auto row = GXMenuItem::control();
        row->setText(GXLocalizedString("MusicMerrowMenuItem"));
        row->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
        return pf::Ref<GXControl>(row);
    }
    pf::Ref<KRXDataCollection> playlist = playlistAtIndexPath(path);
    if (!playlist) return std::nullopt;
    pf::Ref<GXMenuItem> row = playlistMenuItemForPlaylist(playlist);
    // For a playlist this is its number of items, for a folder the number of entries directly
    // inside it, as stored when the query completed.
    row->setDetailedText(pf::format(GXLocalizedString("MusicNumberOfItemsFormat"),
                                    int64_t(playlist->objectForKey(kItemCountKey).intValue())));
    return pf::Ref<GXControl>(row);
}

bool PlaylistsController::listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    // The Merrow row stands for no playlist from which a preview could be built, so it shows a
    // fixed picture. Playlist rows, and a null path, go to the base class.
    if (path && path->section() == kMerrowSection) {
        auto preview = pf::make<GXIconPreviewController>();
        preview->setImage(imageFromPrimaryBundle("MerrowIconPreview", "png"));
        preview->setIconHeightFactor(kMerrowIconHeightFactor);
        mediaMenuView()->setPreview(preview);
        return true;
    }
    return MusicCollectionController::listDidFocusItemAtIndexPath(list, path);
}

void PlaylistsController::_openMerrow() {
    pf::Ref<KRXDataClient> client(dataClient());
    pf::Ref<GXController> screen;
    if (auto* makers = MusicScreenMakersInterface::shared())
        screen = makers->merrowControllerFromMetadataWithDataClient(pf::Value(), client, dataClientType());
    // Reached when no makers are registered and also when the maker returns null.
    if (!screen) {
        // Without the Merrow screen the row explains how to turn Merrow on.
        auto alert = pf::make<GXAlertControl>(0);
        alert->setTitle(GXLocalizedString("MerrowMenuTitle"));
        alert->setPrimaryText(GXLocalizedString("MerrowInstructions"));
        alert->setImage(GXThemeInfo::sharedTheme()->largeMerrowIcon());
        screen = pf::Ref<GXController>(GXController::controllerWithContentControl(alert));
        GXAXPostFocusContextChange(screen.get());
    }
    push(screen);
}

bool PlaylistsController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    if (path->section() == kMerrowSection) {
        _openMerrow();
        return true;
    }
    pf::Ref<KRXDataCollection> playlist = playlistAtIndexPath(*path);
    if (!playlist) return false;
    pf::Ref<KRXDataClient> client(dataClient());
    if (isFolder(*playlist)) {
        // The new screen takes over the type, client and maker, so a playlist opens the same way
        // however deep its folder lies. It is given the folder but no rows, and gets those from
        // its own query.
        push(pf::make<PlaylistsController>(_mediaTypeForQuery, playlist, client, dataClientType(),
                                           _mediaTypeControllerClass));
    } else if (_mediaTypeControllerClass) {
        push(_mediaTypeControllerClass(_mediaTypeForQuery, playlist, client, dataClientType(), true));
    }
    // Also true when there is no maker and nothing was pushed.
    return true;
}

bool PlaylistsController::listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    // There is no playlist to play in this row, so Play does the same as selecting it.
    if (path && path->section() == kMerrowSection) {
        _openMerrow();
        return true;
    }
    return MusicCollectionController::listDidPlayItemAtIndexPath(list, path);
}

// The ID is the playlist's own ID as decimal text and not its row, so it still names the same
// playlist after a reload has moved it. listIndexPathForItemID turns it back into a path.
std::optional<std::string> PlaylistsController::listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) {
    if (path.section() == kMerrowSection) return showsMerrowRow() ? std::optional<std::string>(kMerrowItemID) : std::nullopt;
    pf::Ref<KRXDataCollection> playlist = playlistAtIndexPath(path);
    if (!playlist) return std::nullopt;
    return pf::format("%lld", (long long)intOf(*playlist, kKRXDataPropertyID));
}

std::optional<pf::Ref<pf::IndexPath>> PlaylistsController::listIndexPathForItemID(GXListView& list,
                                                                                  const std::string& itemID) {
    if (itemID == kMerrowItemID) return pf::IndexPath::make(kMerrowSection, 0);
    // Goes through listItemIDForIndexPath, so both directions share one way of writing an ID.
    for (int32_t row = 0; row < int32_t(_filteredPlaylists.count()); ++row) {
        auto path = pf::IndexPath::make(kPlaylistSection, row);
        if (listItemIDForIndexPath(list, *path) == itemID) return path;
    }
    // An ID that matches no row gives an optional that holds a null path, not an empty optional.
    return pf::Ref<pf::IndexPath>();
}

int32_t PlaylistsController::typeaheadSelectionOffset() const {
    // The playlists follow the Merrow row where there is one.
    return showsMerrowRow() ? 1 : 0;
}

bool PlaylistsController::typeaheadPhraseAccumulatorPhraseChanged(GXTypeaheadPhraseAccumulator&,
                                                                   const std::optional<std::string>& phrase) {
    if (phrase && showsMerrowRow()) {
        // The Merrow row has no data object, so its localized name is wrapped as a one-entry list
        // in the shape the phrase search expects. It is tried before the playlists and wins when
        // both match.
        pf::Value merrow = pf::Value::array({pf::Value::dictionary({{kKRXDataPropertyName, localizedStoreString("Merrow")}})});
        if (itemIndexForPhraseInItems(*phrase, merrow) != kItemNotFound) {
            mediaMenuView()->list()->selectRowAtIndexPath(*pf::IndexPath::make(kMerrowSection, 0));
            return true;
        }
    }
    // The rows are this screen's levels, not the library's whole answer.
    if (!phrase) return false;
    int32_t index = itemIndexForPhraseInItems(*phrase, _filteredPlaylists);
    // Tested before the offset is added, since the not-found value plus 1 would no longer be
    // recognised.
    if (index == kItemNotFound) return false;
    // The list's item index runs across both sections. With the Merrow row shown, the playlist at
    // index 2 of _filteredPlaylists is item 3; without it, item 2.
    mediaMenuView()->list()->selectItemAtIndex(index + typeaheadSelectionOffset());
    return true;
}
