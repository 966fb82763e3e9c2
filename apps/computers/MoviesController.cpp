/*
 * Builds the rows, previews and actions for a list of movies or home videos, in one of three
 * forms: tabbed library, single genre or playlist. Static factories choose the form by setting
 * flags, a genre name or a collection, and newDataQuery turns those into filters. Rows, focus and
 * selection then go through rowObjectAtIndexPath to currentItems, which picks the genre names, the
 * unwatched titles or the plain query result. A row object is either a string, meaning a genre, or
 * a data item, meaning a title, and the handlers branch on that. The genre and unwatched lists are
 * caches derived from the query data, dropped when a data query completes. A property notification
 * also takes titles out of the unwatched cache while that tab shows.
 */
#include "apps/computers/MoviesController.h"

#include "apps/computers/VideoItemPreview.h"
#include "media/model/GXKRXDataImageProxy.h"
#include "media/model/GXMediaUtilities.h"
#include "media/player/GXLumoraLibraryUtilitiesAccess.h"
#include "media/player/GXMediaPlayerManager.h"
#include "music/MusicController.h"
#include "music/PlaylistsController.h"
#include "platform/base/Format.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SortDescriptor.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMediaPreviewControlFactory.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

namespace {

constexpr const char* kComputersAppliance = "com.zelto.dorvane.appliance.computers";
constexpr int32_t kNoContentError = 354;

// newDataQuery adds each of these to its query, for a library, a genre and a playlist alike. The
// genre grouping, the row titles, the durations and the HD mark are read from them.
const char* const kMovieProperties[] = {
    kKRXDataPropertyGenre, kKRXDataPropertyName, kKRXDataPropertyHasBeenPlayed, kKRXDataPropertyBookmarkTime,
    kKRXDataPropertyUserPlayCount, kKRXDataPropertyDuration, kKRXDataPropertyIsHD, kKRXDataPropertyContentRating,
    kKRXDataPropertyExtendedContentRating, kKRXDataPropertyDescription, kKRXDataPropertyLongDescription,
    kKRXDataPropertyMediaType, kKRXDataPropertyMovieDetails, kKRXDataPropertyStartTime, kKRXDataPropertyStopTime,
    kKRXDataPropertyRentalStartDate, kKRXDataPropertyMediaItemPlaybackURL,
};

// A null value counts as empty too, so a dropped cache and a cache with no rows look the same to
// callers.
bool isEmptyArray(const pf::Value& value) { return !value.isArray() || value.arrayValue().empty(); }

// The factories return null when they refuse a media type, so a null screen is ignored here and
// callers need no check of their own.
void pushOnto(GXControllerStack* stack, const pf::Ref<GXController>& screen) {
    if (stack && screen) stack->pushController(screen);
}

}  // namespace

// Types are compared by pointer, so the caller has to pass the shared type objects themselves; an
// equal-looking copy would be refused.
bool MoviesController::acceptsMediaType(const KRXDataType* type) {
    return type == kKRXDataTypeMovie.get() || type == kKRXDataTypeHomeVideo.get();
}

// The media type decides the preference key and the text keys. For another type they stay empty,
// which is why the factories check acceptsMediaType before they construct a screen.
MoviesController::MoviesController(pf::Ref<KRXDataType> mediaType, pf::Ref<KRXDataClient> client, uint32_t clientType)
    : VideoController(std::move(client), clientType), _mediaType(std::move(mediaType)) {
    if (_mediaType.get() == kKRXDataTypeMovie.get()) {
        _tabControlItemPreferenceKey = "kMyMoviesLastTabItemIndexPref";
        _listTitleLocalizationKey = "MoviesListTitle";
        _numberOfMoviesInGenreLocalizationKey = "MovieNumberOfMoviesInGenre";
        _oneMovieInGenreLocalizationKey = "MovieOneMovieInGenre";
    } else if (_mediaType.get() == kKRXDataTypeHomeVideo.get()) {
        _tabControlItemPreferenceKey = "kMyHomeVideosLastTabItemKindPref";
        _listTitleLocalizationKey = "HomeVideosListTitle";
        _numberOfMoviesInGenreLocalizationKey = "HomeVideoNumberOfHomeVideosInGenre";
        _oneMovieInGenreLocalizationKey = "HomeVideoOneHomeVideoInGenre";
    }
    // No particular object is named here; the handler looks for the changed item in the unwatched
    // cache and ignores those it doesn't find.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &MoviesController::_mediaItemPropertySet, kKRXDataItemPropertySetNotification, nullptr);
}

// The constructor registered this object with the notification center, so the registration has to
// end with it.
MoviesController::~MoviesController() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

// The order matters: the tabs must exist before one can be selected, and the flags are set by hand
// because the delegate is attached only after the selection. The playlists row comes last, since
// _updateDisplayPlaylists reads the unwatched flag.
pf::Ref<MoviesController> MoviesController::moviesControllerWithMediaType(const pf::Ref<KRXDataType>& mediaType,
                                                                          pf::Ref<KRXDataClient> client,
                                                                          uint32_t clientType) {
    if (!acceptsMediaType(mediaType.get())) return nullptr;
    auto screen = pf::make<MoviesController>(mediaType, std::move(client), clientType);
    screen->addTabControlToListHeader();
    GXTabControl* tabs = screen->tabControl();
    // The tabs are shown in a different order from their enum values: Unwatched is first but has
    // the value 2. Tabs are therefore looked up and remembered by kind, not by position.
    tabs->addTabItems({tabControlItemWithIdentifier(GXLocalizedString("SortWidgetUnwatchedLabel"), kUnwatched),
                       tabControlItemWithIdentifier(GXApplianceLocalizedString("SortWidgetByNameLabel", kComputersAppliance), kByName),
                       tabControlItemWithIdentifier(GXApplianceLocalizedString("SortWidgetByGenreLabel", kComputersAppliance), kByGenre)});
    // By Name sets neither flag, so currentItems falls through to the query data. A saved value of
    // 0 turns on the genre list alone, and 2 the unwatched list alone.
    const TabKind kind = screen->_lastSelectedTabControlItemKind();
    screen->_showUnwatchedItemsOnly = kind == kUnwatched;
    screen->_showGenreList = kind == kByGenre;
    tabs->selectTabItem(screen->tabControlItemForIdentifier(kind));
    tabs->setTabControlDelegate(pf::IWeak<GXTabControlDelegate>(screen.get()));
    screen->mediaMenuView()->setTitle(GXApplianceLocalizedString(screen->_listTitleLocalizationKey, kComputersAppliance));
    screen->_updateDisplayPlaylists();
    return screen;
}

pf::Ref<MoviesController> MoviesController::moviesControllerForCollection(const pf::Ref<KRXDataCollection>& collection,
                                                                          const pf::Ref<KRXDataType>& mediaType,
                                                                          pf::Ref<KRXDataClient> client,
                                                                          uint32_t clientType) {
    if (!acceptsMediaType(mediaType.get()) || !collection) return nullptr;
    if (collection->valueForProperty(kKRXDataPropertyCollectionCount).intValue() <= 0) return nullptr;
    auto screen = pf::make<MoviesController>(mediaType, std::move(client), clientType);
    // The collection is what makes this a playlist screen: newDataQuery builds its query from it,
    // and _playRow plays its rows as a track list.
    screen->setMediaItemsCollection(collection);
    const std::string& name = collection->valueForProperty(kKRXDataPropertyName).stringValue();
    screen->mediaMenuView()->setTitle(name.empty() ? GXLocalizedString("MediaTitleDefault") : name);
    screen->setDisplayPlaylistsMenuItem(false);
    return screen;
}

// The screen gets no tabs, so both list flags stay false and its rows are the query data. The
// genre is applied as a filter in newDataQuery, and wasPopped saves no tab for it.
pf::Ref<MoviesController> MoviesController::moviesControllerForGenreName(const std::string& genre,
                                                                         const pf::Ref<KRXDataType>& mediaType,
                                                                         pf::Ref<KRXDataClient> client,
                                                                         uint32_t clientType) {
    if (!acceptsMediaType(mediaType.get())) return nullptr;
    auto screen = pf::make<MoviesController>(mediaType, std::move(client), clientType);
    screen->_showMoviesInSpecificGenre = true;
    screen->_genreName = genre;
    screen->mediaMenuView()->setTitle(genre);
    return screen;
}

// Has the shape PlaylistsController expects of its callback, so a playlist chosen there opens as
// another screen of this class. An empty playlist gives null.
pf::Ref<GXController> MoviesController::controllerForKRXMediaType(const pf::Ref<KRXDataType>& mediaType,
                                                                  const pf::Ref<KRXDataCollection>& collection,
                                                                  const pf::Ref<KRXDataClient>& client,
                                                                  uint32_t clientType, bool) {
    return moviesControllerForCollection(collection, mediaType, client, clientType);
}

// MARK: Queries

pf::Ref<KRXDataQuery> MoviesController::newDataQuery() {
    KRXDataCollection* playlist = mediaItemsCollection();
    // The playlist query can come back null, in which case a plain items query takes its place, so
    // the filters below have a query to work on in both cases.
    pf::Ref<KRXDataQuery> query = playlist ? MusicController::newItemsQueryForPlaylist(*playlist) : nullptr;
    if (!query) query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, 0, pf::Value(_mediaType)));
    // Reverses the labelling done in _genreData: the display text for titles without genre is
    // turned back into the empty genre that those items carry.
    if (_showMoviesInSpecificGenre) {
        // The titles without genre are filed under the unknown-genre text.
        const std::string genre = _genreName == GXLocalizedString("MetadataGenreUnknown") ? std::string() : _genreName;
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyGenre, 0, pf::Value(genre)));
    }
    // Only library and genre lists are grouped by name. A playlist query gets no grouping here.
    if (!playlist) {
        query->setGroupingProperty(kKRXDataPropertyName);
        query->setGroupingDirection(kKRXDataQueryGroupingAscending);
    }
    for (const char* property : kMovieProperties) query->addProperty(property);
    return query;
}

// The values become null rather than empty arrays because _genreData takes any array, even an
// empty one, as already built.
void MoviesController::_dropCaches() {
    _unwatchedItemsCache = pf::Value();
    _genreNameToMoviesDict = pf::Value();
    _genresSortedByName = pf::Value();
}

// Both caches hold rows derived from the earlier result, so keeping them would list titles from
// old data. On the Unwatched tab the preview is cleared as well, since the title it shows may no
// longer be listed.
bool MoviesController::dataQueryComplete(KRXDataQuery&) {
    _dropCaches();
    if (tabControl() && _currentlySelectedTabControlItemKind() == kUnwatched) _updatePreviewForMediaItemInMediaItems(nullptr, {});
    return false;
}

// Only the playlists row in section 0 needs a query for its preview. For titles and genres the
// preview is built at focus from items already loaded.
pf::Ref<KRXDataQuery> MoviesController::newPreviewQueryForIndexPath(const pf::IndexPath& path) {
    if (path.section() != 0) return nullptr;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, 0, pf::Value(_mediaType)));
    return query;
}

pf::Ref<pf::Error> MoviesController::errorForNoContent() { return errorWithGXError(kNoContentError); }

// MARK: The rows

pf::Value& MoviesController::_unwatchedItems() {
    // An empty result isn't remembered: while nothing is unwatched, each call works the list out
    // again. A list with rows is kept until _dropCaches or until a title is taken out of it.
    if (isEmptyArray(_unwatchedItemsCache)) _unwatchedItemsCache = unwatchedItems();
    return _unwatchedItemsCache;
}

// Sorts the loaded titles into genres once and keeps both the names and the lists. With A in
// Drama, B without genre, C in Comedy and D in Drama, names becomes Drama, Comedy and is sorted to
// Comedy, Drama, with the unknown-genre text added last; Drama then maps to A and D.
pf::Value MoviesController::_genreData() {
    if (_genresSortedByName.isArray()) return _genresSortedByName;
    pf::Value byGenre = pf::Value::dictionary({});
    pf::Value::Array names, withoutGenre;
    for (const pf::Value& value : data().arrayValue()) {
        auto item = value.objectValueAs<KRXDataItem>();
        if (!item) continue;
        const std::string genre = item->valueForProperty(kKRXDataPropertyGenre).stringValue();
        if (genre.empty()) {
            withoutGenre.push_back(value);
            continue;
        }
        pf::Value titles = byGenre[genre];
        // A genre's name is recorded only when its first title turns up, so it gets one row
        // however many titles follow.
        if (titles.isNull()) {
            titles = pf::Value::array();
            names.emplace_back(genre);
        }
        titles.append(value);
        byGenre.setObjectForKey(std::move(titles), genre);
    }
    // The array holds plain strings, so the key is the element itself. The comparison is folded to
    // -1, 0 or 1 because the callback returns an int.
    auto order = GXLumoraLibraryUtilitiesAccess::sharedInstance()->lumoraCompareAscendingWithKeyFallbackSortSelector(
        true, "self", [](const pf::Value& a, const pf::Value& b) {
            const auto order = customCompare(a.stringValue(), b.stringValue());
            return order < 0 ? -1 : order > 0 ? 1 : 0;
        });
    pf::Value sorted = pf::SortDescriptor::sortedArrayUsingDescriptors(pf::Value(std::move(names)), {order});
    // Added after sorting, so this row stays last whatever its text is in the current language.
    if (!withoutGenre.empty()) {
        const std::string unknown = GXLocalizedString("MetadataGenreUnknown");
        sorted.append(pf::Value(unknown));
        byGenre.setObjectForKey(pf::Value(std::move(withoutGenre)), unknown);
    }
    _genreNameToMoviesDict = std::move(byGenre);
    _genresSortedByName = std::move(sorted);
    return _genresSortedByName;
}

// Reads the dictionary that _genreData fills, so it finds titles only once the genre list has been
// built since the last _dropCaches.
pf::Value MoviesController::genreItems(const std::string& genre) const { return _genreNameToMoviesDict[genre]; }

// The genre list takes precedence over the unwatched list, and with neither flag set the rows are
// the query data.
pf::Value MoviesController::currentItems() {
    pf::Value items = _showGenreList ? _genreData() : _showUnwatchedItemsOnly ? _unwatchedItems() : data();
    // When there are rows to show, the unwatched list is filled too, even if another tab is
    // selected.
    if (!isEmptyArray(items) && isEmptyArray(_unwatchedItemsCache)) (void)_unwatchedItems();
    return items;
}

pf::Value MoviesController::rowObjectAtIndexPath(const pf::IndexPath& path) {
    // Titles and genres live in section 1; section 0 is the playlists row. The sign is tested
    // before the cast, since -1 as a size_t would become a huge index.
    if (path.section() != 1 || path.row() < 0) return pf::Value();
    return currentItems()[size_t(path.row())];
}

pf::Ref<KRXDataItem> MoviesController::dataItemAtIndexPath(const pf::IndexPath& path) {
    return rowObjectAtIndexPath(path).objectValueAs<KRXDataItem>();
}

std::optional<pf::Ref<GXControl>> MoviesController::listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) {
    if (path.section() == 0) return pf::Ref<GXControl>(playlistsMenuItem());
    const pf::Value object = rowObjectAtIndexPath(path);
    // An answer is still given for a missing row: the optional holds a null control, which differs
    // from an empty optional.
    if (object.isNull()) return pf::Ref<GXControl>();
    auto row = GXMenuItem::control();
    row->setBackgroundColor(pf::Ref<PFColor>(GXColorTranslucentGray10()));
    if (object.isString()) {
        // The lookup works because rowObjectAtIndexPath has just gone through _genreData to fetch
        // this name, so the dictionary is filled.
        const pf::Value titles = genreItems(object.stringValue());
        const size_t count = titles.arrayValue().size();
        row->setText(object.stringValue());
        row->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
        // One title uses a fixed text without a number. From two on the count is put into the
        // format, cast to long to match the argument the format is given.
        row->setDetailedText(count < 2 ? GXApplianceLocalizedString(_oneMovieInGenreLocalizationKey, kComputersAppliance)
                                       : pf::format(GXApplianceLocalizedString(_numberOfMoviesInGenreLocalizationKey,
                                                                               kComputersAppliance),
                                                    long(count)));
        addWatchedStateAccessory(*row, getWatchedState(titles));
        return pf::Ref<GXControl>(row);
    }
    auto item = object.objectValueAs<KRXDataItem>();
    if (!item) return pf::Ref<GXControl>();
    row->setText(item->valueForProperty(kKRXDataPropertyName).stringValue());
    // Fractions of a second are cut off, not rounded: 5400.9 is shown as 5400 seconds. Without a
    // duration the row has no detail text.
    if (const pf::Value duration = item->valueForProperty(kKRXDataPropertyDuration); !duration.isNull())
        row->setDetailedText(timeStringWithLabelForSeconds(double(int64_t(duration.doubleValue()))));
    if (item->valueForProperty(kKRXDataPropertyIsHD).intValue() != 0) row->addAccessoryOfType(kGXMenuItemAccessoryHD);
    if (item->valueForProperty(kKRXDataPropertyIsItemDisabled).boolValue()) row->setDimmed(true);
    row->setObject(object);
    addWatchedStateAccessory(*row, GXMediaUtilities::watchedStateForMediaItem(item.get()));
    return pf::Ref<GXControl>(row);
}

// MARK: Focus, select and play

void MoviesController::_updatePreviewForMediaItemInMediaItems(const pf::Ref<KRXDataItem>& item, const pf::Value& items) {
    // Gives one of three results: a single item gets its metadata preview, two or more items get a
    // joint one, and anything else leaves the control null, which clears the preview. Passing a
    // null item and no items is how other methods clear it. A list of exactly one also clears it,
    // so a lone title has to be passed as the item.
    pf::Ref<GXControl> preview;
    if (item) {
        preview = VideoItemMetadataPreview(*mediaMenuView(), item);
    } else if (items.arrayValue().size() >= 2) {
        preview = previewForItems(items);
    }
    mediaMenuView()->setPreview(preview);
}

bool MoviesController::listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path) return false;
    if (path->section() == 0) return focusPlaylistsRow(list, *path);
    const pf::Value object = rowObjectAtIndexPath(*path);
    if (object.isNull()) return false;
    _updateDisabledStateForMenusInList(list);
    if (object.isString()) {
        const pf::Value titles = genreItems(object.stringValue());
        // A genre holding one title is previewed as that title, since the joint preview needs at
        // least two.
        if (titles.arrayValue().size() == 1) _updatePreviewForMediaItemInMediaItems(titles[0].objectValueAs<KRXDataItem>(), {});
        else _updatePreviewForMediaItemInMediaItems(nullptr, titles);
    } else {
        _updatePreviewForMediaItemInMediaItems(object.objectValueAs<KRXDataItem>(), {});
    }
    return true;
}

// Shared by select and play. Returns false when the row holds no title or no player could be made,
// and true once something has been presented.
bool MoviesController::_playRow(const pf::IndexPath& path) {
    auto item = dataItemAtIndexPath(path);
    if (!item) return false;
    pf::Ref<GXMediaPlayerManager> manager = GXMediaPlayerManager::sharedInstance();
    if (mediaItemsCollection()) {
        // A playlist plays on from the chosen title, repeating as music does.
        pf::Ref<pf::Error> error;
        // The row number doubles as the index into the track list, so the list passed here has to
        // be the one the rows were drawn from.
        auto player = manager->playerForKRXMediaAssetAtIndexInTrackList(path.row(), itemsOf(currentItems()), &error);
        if (!player) return false;
        // Set before the player is presented, so playback begins with the repeat mode already in
        // place.
        player->setRepeatMode(int32_t(KRXSettingsFacade::sharedInstance()->musicRepeatMode()));
        manager->presentPlayer(player);
        return true;
    }
    // The shared interface is preferred, and the manager stands in only when there is none.
    GXMediaPlayerManagerInterface* players = GXMediaPlayerManagerInterface::shared();
    (players ? players : manager.get())->presentKRXMediaAsset(item, pf::Value());
    return true;
}

bool MoviesController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    // The sound comes before any check, so it is heard even when the selection leads nowhere.
    GXSoundHandler::playSound(1);
    if (!path) return false;
    if (path->section() == 0) {
        if (!displayPlaylistsMenuItem()) return false;
        // The callback lets the playlists screen open its choice without knowing this class; the
        // media type goes along so that the new screen keeps to the same kind of title.
        pushOnto(stack(), PlaylistsController::playlistsControllerWithDataClient(
                              pf::Ref<KRXDataClient>(dataClient()), dataClientType(), _mediaType,
                              &MoviesController::controllerForKRXMediaType));
        return true;
    }
    const pf::Value object = rowObjectAtIndexPath(*path);
    if (object.isString()) {
        // The genre opens as a new screen that runs its own filtered query; the titles already
        // grouped here are not handed over.
        pushOnto(stack(), moviesControllerForGenreName(object.stringValue(), _mediaType,
                                                       pf::Ref<KRXDataClient>(dataClient()), dataClientType()));
        return true;
    }
    // A null row object ends up here as well, and _playRow answers false for it.
    return _playRow(*path);
}

bool MoviesController::listDidPlayItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->section() != 1) return false;
    const pf::Value object = rowObjectAtIndexPath(*path);
    if (object.isString()) {
        // A genre can't be played directly. The press is answered with a sound and reported as
        // handled.
        GXSoundHandler::playSound(17);
        return true;
    }
    return _playRow(*path);
}

// MARK: Tabs

MoviesController::TabKind MoviesController::_lastSelectedTabControlItemKind() const {
    // The key depends on the media type, so movies and home videos each remember their own tab.
    return TabKind(lastSelectedTabKindForKey(_tabControlItemPreferenceKey));
}

// Screens without tabs count as By Name, which matches their plain list and avoids asking for a
// selection that doesn't exist.
MoviesController::TabKind MoviesController::_currentlySelectedTabControlItemKind() const {
    return tabControl() ? TabKind(selectedTabKind()) : kByName;
}

// The playlists row needs the setting to be on and is hidden on the Unwatched tab and inside a
// playlist. Call this after _showUnwatchedItemsOnly changes, since the result depends on it.
void MoviesController::_updateDisplayPlaylists() {
    setDisplayPlaylistsMenuItem(KRXSettingsFacade::sharedInstance()->playlistsEverywhereEnabled() &&
                                !_showUnwatchedItemsOnly && !mediaItemsCollection());
}

void MoviesController::tabControlWillSelectTabItem(GXTabControl&, GXTabControlItem&) {
    // Runs before the switch, while the list still holds the old tab's rows; after the reload the
    // selection would refer to different ones.
    mediaMenuView()->list()->updatePersistentSavedSelection();
}

// The flags and the playlists row are settled before the reload, because the reloaded rows come
// from currentItems, which reads those flags. The preview is cleared last, and only for Unwatched.
void MoviesController::tabControlDidSelectTabItem(GXTabControl&, GXTabControlItem& item) {
    const TabKind kind = TabKind(tabKindForIdentifier(identifierForTabControlItem(item)));
    _showUnwatchedItemsOnly = kind == kUnwatched;
    _showGenreList = kind == kByGenre;
    _updateDisplayPlaylists();
    reloadListForSelectedTab();
    if (kind == kUnwatched) _updatePreviewForMediaItemInMediaItems(nullptr, {});
}

void MoviesController::wasPopped() {
    VideoController::wasPopped();
    // Playlist and genre screens use the same preference key but have no tabs. Without this test,
    // closing one would store By Name over the tab the user last left.
    if (tabControl())
        sharedDorvanePreferences()->setIntegerForKey(_currentlySelectedTabControlItemKind(), _tabControlItemPreferenceKey);
}

void MoviesController::_mediaItemPropertySet(pf::Notification* notification) {
    // Only the Unwatched tab loses rows when a title is watched; the other lists keep it.
    if (!tabControl() || !_showUnwatchedItemsOnly) return;
    auto* item = dynamic_cast<KRXDataItem*>(notification ? notification->object() : nullptr);
    // Many property changes leave a title unwatched, and those need no change to the list.
    if (!item || VideoItemIsUnwatched(item)) return;
    // Holds a reference to the screen until the method returns, in case the reload below releases
    // the last one held elsewhere.
    pf::Ref<MoviesController> protectedThis(this);
    pf::Value::Array remaining;
    bool removed = false;
    // Copies the list without the changed item, matched by identity and at most once: A, B, C with
    // B watched becomes A, C. If the item isn't there, the cache and the list are left alone.
    for (const pf::Value& value : _unwatchedItemsCache.arrayValue()) {
        if (!removed && value.objectValue().get() == item) {
            removed = true;
            continue;
        }
        remaining.push_back(value);
    }
    if (removed) {
        _unwatchedItemsCache = pf::Value(std::move(remaining));
        // An emptied cache would fill again on the next look; the list shows what is left.
        const bool none = _unwatchedItemsCache.arrayValue().empty();
        // The reload asks for rows again and may refill an empty cache, so whether anything was
        // left has to be worked out before it.
        mediaMenuView()->list()->reload();
        if (none) _updatePreviewForMediaItemInMediaItems(nullptr, {});
    }
}
