/*
 * Shows episodes of one media type (TV shows, podcasts or LumoraU) as a tabbed list, as the
 * contents of a collection, or as the episodes of a single show; the static factories set up these
 * variants. Query results land in data(), and currentItems turns them into rows: groups by show,
 * one show's episodes, or the plain results. Groups and show episodes are built lazily, cached,
 * and dropped when a new query completes. Section 0 is the playlists row and section 1 the items,
 * so focus, select and play branch on the section first. When an episode becomes watched, a
 * notification trims the cached rows in place.
 */
#include "apps/computers/ShowsController.h"

#include "media/model/GXKRXDataImageProxy.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXStreamingMediaAsset.h"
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
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/lists/GXMetadataPreviewControl.h"

#include <algorithm>

namespace {

constexpr const char* kComputersAppliance = "com.zelto.dorvane.appliance.computers";

// Both the main query and the pre-query get this set through newDataQueryWithoutSort, so groups
// built from either result offer the same episode fields.
const char* const kShowProperties[] = {
    kKRXDataPropertyName, kKRXDataPropertyCollectionName, kKRXDataPropertyShowName, kKRXDataPropertyArtistName,
    kKRXDataPropertyDuration, kKRXDataPropertyContentRating, kKRXDataPropertyExtendedContentRating,
    kKRXDataPropertyDescription, kKRXDataPropertyLongDescription, kKRXDataPropertyMediaType,
    kKRXDataPropertyDateReleased, kKRXDataPropertyMediaItemPlaybackURL, kKRXDataPropertyAlbumIDForItem,
    kKRXDataPropertyUserPlayCount, kKRXDataPropertyHasBeenPlayed, kKRXDataPropertyBookmarkTime,
    kKRXDataPropertyStartTime, kKRXDataPropertyStopTime, kKRXDataPropertyDateAdded, kKRXDataPropertyEpisodeNumber,
    kKRXDataPropertySeasonNumber, kKRXDataPropertyIsHD, kKRXDataPropertyRentalStartDate,
    kKRXDataPropertyRentalDurationSeconds, kKRXDataPropertyRentalPlaybackStartDate,
    kKRXDataPropertyRentalPlaybackDurationSeconds,
};

// Exact match by object identity: a sub-type of the other type does not match. Use isKind where
// sub-types should count.
bool is(const KRXDataType* type, const pf::Ref<KRXDataType>& other) { return type == other.get(); }
// Note the direction: the second argument is the wider type and is asked whether it takes in the
// first. A null type matches nothing.
bool isKind(const KRXDataType* type, const pf::Ref<KRXDataType>& other) { return type && other->includes(type); }

// Gives nullopt for an episode without a date, so callers can leave the text out instead of
// showing an empty one.
std::optional<std::string> releaseDateText(const KRXDataItem& episode) {
    const pf::Value date = episode.valueForProperty(kKRXDataPropertyDateReleased);
    if (!date.isDate()) return std::nullopt;
    return stringFromDateForTVShows(date.dateValue());
}

GXMediaPlayerManagerInterface* players() {
    GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared();
    return manager ? manager : GXMediaPlayerManager::sharedInstance().get();
}

}  // namespace

ShowsController::ShowsController(pf::Ref<KRXDataType> mediaType, pf::Ref<KRXDataClient> client, uint32_t clientType)
    : VideoController(std::move(client), clientType), _mediaType(std::move(mediaType)) {
    // The null object means no particular sender is asked for, so changes to items that are not on
    // this screen arrive too. _mediaItemPropertySet therefore has to find the episode in its own
    // rows before acting.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &ShowsController::_mediaItemPropertySet, kKRXDataItemPropertySetNotification, nullptr);
}

// Undoes the constructor's registration, so that no notification is delivered to a destroyed
// screen.
ShowsController::~ShowsController() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

bool ShowsController::isTVShows() const { return is(_mediaType.get(), kKRXDataTypeTVShow); }

// Each of the three types remembers its last tab under its own key. The empty string for other
// types tells the callers not to read or write a preference.
std::string ShowsController::tabControlItemPreferenceKey() const {
    if (is(_mediaType.get(), kKRXDataTypeTVShow)) return "kMyTVShowsLastTabItemIndexPref";
    if (is(_mediaType.get(), kKRXDataTypePodcast)) return "kMyPodcastsShowsLastTabItemIndexPref";
    if (is(_mediaType.get(), kKRXDataTypeLumoraU)) return "kMyLumoraULastTabItemIndexPref";
    return "";
}

pf::Ref<ShowsController> ShowsController::showsControllerWithMediaType(const pf::Ref<KRXDataType>& mediaType,
                                                                       pf::Ref<KRXDataClient> client,
                                                                       uint32_t clientType) {
    auto screen = pf::make<ShowsController>(mediaType, std::move(client), clientType);
    // The tab control has to be in the list header before it is fetched and filled below. Its
    // presence is also what marks this variant: showsGroups, play and the saving of the tab all
    // test tabControl().
    screen->addTabControlToListHeader();
    GXTabControl* tabs = screen->tabControl();
    tabs->addTabItems({tabControlItemWithIdentifier(GXLocalizedString("SortWidgetUnwatchedLabel"), kUnwatched),
                       tabControlItemWithIdentifier(GXLocalizedString("SortWidgetAllLabel"), kAll),
                       tabControlItemWithIdentifier(GXLocalizedString("SortWidgetByDateLabel"), kByDate)});
    const std::string key = screen->tabControlItemPreferenceKey();
    // Restores the tab stored by wasPopped, or picks All for a type without a preference key. The
    // items must have been added by now, since the tab is looked up by its identifier.
    tabs->selectTabItem(screen->tabControlItemForIdentifier(key.empty() ? kAll : lastSelectedTabKindForKey(key)));
    // Set after the initial selection, so that restoring the tab does not go through this screen's
    // tabControlDidSelectTabItem while it is still being set up.
    tabs->setTabControlDelegate(pf::IWeak<GXTabControlDelegate>(screen.get()));
    std::string titleKey;
    if (is(mediaType.get(), kKRXDataTypeTVShow)) titleKey = "TVShowsListTitle";
    else if (is(mediaType.get(), kKRXDataTypePodcast)) titleKey = "PodcastsListTitle";
    else if (is(mediaType.get(), kKRXDataTypeLumoraU)) titleKey = "LumoraUListTitle";
    if (!titleKey.empty()) screen->mediaMenuView()->setTitle(GXApplianceLocalizedString(titleKey, kComputersAppliance));
    // Reads the current tab, so it has to follow the selection above. It does for the first tab
    // what tabControlDidSelectTabItem does for later ones.
    screen->_updateDisplayPlaylists();
    return screen;
}

pf::Ref<ShowsController> ShowsController::showsControllerForCollection(const pf::Ref<KRXDataCollection>& collection,
                                                                       const pf::Ref<KRXDataType>& mediaType,
                                                                       bool playAllItems, pf::Ref<KRXDataClient> client,
                                                                       uint32_t clientType) {
    // No tab control is added here, so showsGroups stays false and episodes are listed one by one.
    // The collection also makes newDataQuery leave the grouping alone. A null collection is
    // accepted and gets the default title.
    auto screen = pf::make<ShowsController>(mediaType, std::move(client), clientType);
    screen->setMediaItemsCollection(collection);
    screen->setDisplayPlaylistsMenuItem(false);
    const std::string name = collection ? collection->valueForProperty(kKRXDataPropertyName).stringValue() : std::string();
    screen->mediaMenuView()->setTitle(name.empty() ? GXLocalizedString("MediaTitleDefault") : name);
    // Makes _playEpisodeRow hand the whole list to the player, starting at the chosen row, instead
    // of a single episode.
    screen->_playAllItems = playAllItems;
    return screen;
}

// Opened from a group row. The show ID narrows the query to one album ID, and the unwatched flag
// is carried over from the tab the user came from, so the list keeps the same restriction.
pf::Ref<ShowsController> ShowsController::showsControllerForShowWithID(const pf::Value& showID, const std::string& name,
                                                                       bool unwatched,
                                                                       const pf::Ref<KRXDataType>& mediaType,
                                                                       pf::Ref<KRXDataClient> client,
                                                                       uint32_t clientType) {
    auto screen = pf::make<ShowsController>(mediaType, std::move(client), clientType);
    screen->_showID = showID;
    screen->_showName = name;
    screen->_unwatchedShows = unwatched;
    screen->mediaMenuView()->setTitle(name);
    return screen;
}

// Its signature lets PlaylistsController take it as a factory: a chosen playlist comes back as the
// collection. Other media types give null, which listDidSelectItemAtIndexPath also uses as a test
// for whether playlists can be opened at all.
pf::Ref<GXController> ShowsController::controllerForKRXMediaType(const pf::Ref<KRXDataType>& mediaType,
                                                                 const pf::Ref<KRXDataCollection>& collection,
                                                                 const pf::Ref<KRXDataClient>& client,
                                                                 uint32_t clientType, bool playAllItems) {
    if (!is(mediaType.get(), kKRXDataTypeTVShow) && !is(mediaType.get(), kKRXDataTypePodcast) &&
        !is(mediaType.get(), kKRXDataTypeLumoraU))
        return nullptr;
    return showsControllerForCollection(collection, mediaType, playAllItems, client, clientType);
}

// MARK: Queries

pf::Ref<KRXDataQuery> ShowsController::newDataQueryWithoutSort() {
    KRXDataCollection* playlist = mediaItemsCollection();
    pf::Ref<KRXDataQuery> query = playlist ? MusicController::newItemsQueryForPlaylist(*playlist) : nullptr;
    // Used when there is no collection, and also when the playlist yields no query of its own.
    if (!query) query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    // TV shows and their rentals are their own types; the others take in their sub-types.
    const bool exact = is(_mediaType.get(), kKRXDataTypeTVShow) || is(_mediaType.get(), kKRXDataTypeTVShowRental);
    query->addDataQueryFilter(
        KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, exact ? 0 : 10, pf::Value(_mediaType)));
    if (isShowList())
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyAlbumIDForItem, 0, _showID));
    for (const char* property : kShowProperties) query->addProperty(property);
    return query;
}

// Fetches the same episodes a second time, in ascending order of show name, to give the TV groups
// their order. It is made only for TV shows and only when the client can group by show name;
// otherwise null is returned and the groups follow the order of data().
pf::Ref<KRXDataQuery> ShowsController::newPreDataQuery() {
    KRXDataClient* client = dataClient();
    if (!isTVShows() || !client || !client->groupingSupportsProperty(kKRXDataPropertyShowName)) return nullptr;
    auto query = newDataQueryWithoutSort();
    query->setGroupingProperty(kKRXDataPropertyShowName);
    query->setGroupingDirection(kKRXDataQueryGroupingAscending);
    return query;
}

bool ShowsController::preDataQueryComplete(const pf::Value& results) {
    // Kept apart from data(), which holds the results of the main query. _dropCaches leaves it
    // alone, since the groups are rebuilt from it.
    _tvShowsSortedByShowName = results;
    return true;
}

pf::Ref<KRXDataQuery> ShowsController::newDataQuery() {
    auto query = newDataQueryWithoutSort();
    // For a collection no grouping is set. Otherwise results are grouped by release date, and the
    // episodes of a single TV show are explicitly put oldest first; other lists keep the query's
    // own direction.
    if (!mediaItemsCollection()) {
        query->setGroupingProperty(kKRXDataPropertyDateReleased);
        if (isShowList() && isTVShows()) query->setGroupingDirection(kKRXDataQueryGroupingAscending);
    }
    return query;
}

// All three are derived from query results, so they have to go together. A null value fails the
// isArray test in the builders, which is what makes the next access rebuild it.
void ShowsController::_dropCaches() {
    _unwatchedItemsByShow = pf::Value();
    _itemsByShow = pf::Value();
    _showItemsCache = pf::Value();
}

void ShowsController::_clearPreview() { mediaMenuView()->setPreview(nullptr); }

bool ShowsController::dataQueryComplete(KRXDataQuery&) {
    // Must happen before the rows are read again, or the list would go on showing episodes from
    // the previous results.
    _dropCaches();
    // The show being previewed may have no unwatched episodes left in the new results, so its
    // preview is taken down.
    if (tabControl() && currentTabKind() == kUnwatched) _clearPreview();
    return false;
}

pf::Ref<KRXDataQuery> ShowsController::newPreviewQueryForIndexPath(const pf::IndexPath& path) {
    if (path.section() != 1 || path.row() < 0 || size_t(path.row()) >= currentItems().arrayValue().size()) return nullptr;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, 10, pf::Value(_mediaType)));
    return query;
}

pf::Ref<pf::Error> ShowsController::errorForNoContent() {
    if (is(_mediaType.get(), kKRXDataTypePodcast)) return errorWithGXError(302);
    if (is(_mediaType.get(), kKRXDataTypeLumoraU)) return errorWithGXError(324);
    return errorWithGXError(305);
}

pf::Ref<pf::IndexPath> ShowsController::defaultIndexPathToSelect() {
    // Only the list of a single show picks a row by itself, so that it opens at an episode still
    // to be watched. If all are watched, null is returned.
    if (!isShowList()) return nullptr;
    std::optional<int32_t> row = _lastUnwatchedMediaItemRowIndex();
    // The row is in section 1 because section 0 belongs to the playlists entry.
    return row ? pf::IndexPath::make(1, *row) : nullptr;
}

// The name has to fit what the rows hold. On the grouped TV tabs the rows are dictionaries keyed
// by kShowNameKey, while on the by-date tab and on screens without tabs they are data items read
// through the show name property.
std::string ShowsController::typeaheadPropertyName() const {
    const uint32_t kind = selectedTabKind();
    if (isTVShows()) return tabControl() && kind != kByDate ? kShowNameKey : kKRXDataPropertyShowName;
    if (is(_mediaType.get(), kKRXDataTypeLumoraU)) return kShowNameKey;
    if (is(_mediaType.get(), kKRXDataTypePodcast)) return kKRXDataPropertyCollectionName;
    return VideoController::typeaheadPropertyName();
}

// MARK: The rows

bool ShowsController::showsGroups() const {
    const uint32_t kind = selectedTabKind();
    return tabControl() && (kind == kUnwatched || kind == kAll);
}

// Folds a flat episode list into one dictionary per album ID, holding the ID, a name and the
// episodes. Groups appear in the order their first episode is met: album IDs 7, 9, 7 give two
// groups, 7 with two episodes and 9 with one. Because the key is the ID and not the name, two IDs
// under one show name stay separate rows.
pf::Value ShowsController::_getUnwatchedItemsByShow(bool unwatchedOnly) {
    pf::Value& cache = unwatchedOnly ? _unwatchedItemsByShow : _itemsByShow;
    // An empty array counts as built, so a library with nothing unwatched is not scanned again on
    // each access.
    if (cache.isArray()) return cache;
    // The name-ordered pre-query results are used for TV when there are any, which puts the groups
    // in order of show name. In every other case the main results are the source.
    const pf::Value& source =
        isTVShows() && !_tvShowsSortedByShowName.arrayValue().empty() ? _tvShowsSortedByShowName : data();
    pf::Value::Array groups;
    for (const pf::Value& value : source.arrayValue()) {
        auto episode = value.objectValueAs<KRXDataItem>();
        if (!episode) continue;
        const pf::Value albumID = episode->valueForProperty(kKRXDataPropertyAlbumIDForItem);
        // Without an album ID there is no group to put the episode in, so it does not appear on
        // the grouped tabs.
        if (albumID.isNull()) continue;
        // Filtered before the group is looked up, so a show with only watched episodes never gets
        // an empty group on the unwatched tab.
        if (unwatchedOnly && !VideoItemIsUnwatched(episode.get())) continue;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const pf::Value& g) { return g[kMediaCollectionIDKey] == albumID; });
        if (group == groups.end()) {
            pf::Value made = pf::Value::dictionary({{kMediaCollectionIDKey, albumID}, {kShowEpisodes, pf::Value::array()}});
            const pf::Value name =
                episode->valueForProperty(isTVShows() ? kKRXDataPropertyShowName : kKRXDataPropertyCollectionName);
            // The key is left out when the first episode has no name; later episodes of the group
            // do not fill it in.
            if (!name.isNull()) made.setObjectForKey(name, kShowNameKey);
            groups.push_back(std::move(made));
            // push_back may move the vector's storage, which would leave the earlier iterator
            // invalid, so it is taken afresh from the end.
            group = groups.end() - 1;
        }
        // The list is taken out, extended and stored back under its key, so that the group itself
        // ends up holding the new episode.
        pf::Value episodes = (*group)[kShowEpisodes];
        episodes.append(value);
        group->setObjectForKey(std::move(episodes), kShowEpisodes);
    }
    pf::Value result(std::move(groups));
    // TV groups already follow their source order; the other types have no pre-query and are
    // sorted by name here.
    if (!isTVShows()) {
        // The library's own order of names.
        auto order = GXLumoraLibraryUtilitiesAccess::sharedInstance()->lumoraCompareAscendingWithKeyFallbackSortSelector(
            true, kShowNameKey, [](const pf::Value& a, const pf::Value& b) {
                // The comparison result is turned into -1, 0 or 1, the three-way form the sort
                // selector takes as its fallback.
                const auto order = customCompare(a.stringValue(), b.stringValue());
                return order < 0 ? -1 : order > 0 ? 1 : 0;
            });
        result = pf::SortDescriptor::sortedArrayUsingDescriptors(result, {order});
    }
    cache = result;
    return cache;
}

// Builds the rows for a single show and returns the cache itself. _mediaItemPropertySet later
// erases watched episodes from that same cache, which is why the rows are not recomputed on each
// call.
pf::Value& ShowsController::_showItems() {
    if (_showItemsCache.isArray()) return _showItemsCache;
    pf::Value source = _unwatchedShows ? unwatchedItems() : data();
    pf::Value::Array episodes = source.arrayValue();
    // TV episodes are put in order of episode number, whatever their dates: 3, 1, 2 becomes 1, 2,
    // 3. The sort is stable, so episodes sharing a number keep the order they came in. Other types
    // keep the source order throughout.
    if (isTVShows())
        std::stable_sort(episodes.begin(), episodes.end(), [](const pf::Value& a, const pf::Value& b) {
            auto number = [](const pf::Value& v) {
                auto item = v.objectValueAs<KRXDataItem>();
                // An entry that is not a data item counts as 0, so it sorts ahead of numbered
                // episodes.
                return item ? item->valueForProperty(kKRXDataPropertyEpisodeNumber).doubleValue() : 0.0;
            };
            return number(a) < number(b);
        });
    _showItemsCache = pf::Value(std::move(episodes));
    return _showItemsCache;
}

// The one place that decides what section 1 contains. Row building, focus, select and play all
// index into this result, so they agree on what a row number means. On grouped tabs the entries
// are dictionaries; elsewhere they are the episodes themselves.
pf::Value ShowsController::currentItems() {
    if (showsGroups()) return _getUnwatchedItemsByShow(currentTabKind() == kUnwatched);
    if (isShowList()) return _showItems();
    return data();
}

// Scans from the top and returns the first unwatched row, despite the name. Group dictionaries are
// not data items and are passed over.
std::optional<int32_t> ShowsController::_lastUnwatchedMediaItemRowIndex() {
    const pf::Value::Array& items = currentItems().arrayValue();
    for (size_t row = 0; row < items.size(); ++row)
        if (auto episode = items[row].objectValueAs<KRXDataItem>(); episode && VideoItemIsUnwatched(episode.get()))
            return int32_t(row);
    return std::nullopt;
}

pf::Value ShowsController::rowObjectAtIndexPath(const pf::IndexPath& path) {
    // Null stands for any path outside the items section, and callers test for it before acting.
    if (path.section() != 1 || path.row() < 0) return pf::Value();
    return currentItems()[size_t(path.row())];
}

pf::Ref<KRXDataItem> ShowsController::dataItemAtIndexPath(const pf::IndexPath& path) {
    const pf::Value object = rowObjectAtIndexPath(path);
    if (object.isDictionary()) {
        // A show of one episode stands for its episode (its context menu marks it).
        const pf::Value& episodes = object[kShowEpisodes];
        // A group of several episodes has no single item to stand for it, so it gives null.
        return episodes.arrayValue().size() == 1 ? episodes[0].objectValueAs<KRXDataItem>() : nullptr;
    }
    return object.objectValueAs<KRXDataItem>();
}

// Lays out one episode in two ways. In a single show's list the show name would repeat on each
// row, so the episode name leads; elsewhere the show or collection name leads and the episode name
// goes below it.
pf::Ref<GXMenuItem> ShowsController::_menuItemForEpisode(const KRXDataItem& episode) {
    auto row = GXMenuItem::control();
    std::string text;
    std::optional<std::string> detail;
    bool dateOnRight = true;
    const KRXDataType* episodeType = episode.valueForProperty(kKRXDataPropertyMediaType).objectValueAs<KRXDataType>().get();
    if (isShowList()) {
        text = episode.valueForProperty(kKRXDataPropertyName).stringValue();
        // Goes by the episode's own type, not the screen's. Episodes of other types get no second
        // line in a show list, only the date on the right.
        if (isKind(episodeType, kKRXDataTypeTVShow)) {
            const int64_t number = episode.valueForProperty(kKRXDataPropertyEpisodeNumber).intValue();
            // Episode 3 shows the localized label followed by 3, with the release date on the
            // right. With number 0 the date moves to the second line, and dateOnRight is cleared
            // so that it is not shown twice.
            if (number >= 1) {
                detail = pf::format("%@ %@", GXLocalizedString("MetadataEpisode"), std::to_string(number));
            } else {
                detail = releaseDateText(episode);
                dateOnRight = false;
            }
        }
    } else {
        text = episode.valueForProperty(isTVShows() ? kKRXDataPropertyShowName : kKRXDataPropertyCollectionName).stringValue();
        detail = episode.valueForProperty(kKRXDataPropertyName).stringValue();
    }
    row->setText(text.empty() ? GXLocalizedString("MetadataAlbumUnknown") : text);
    if (detail) row->setDetailedText(*detail);
    row->setBackgroundColor(pf::Ref<PFColor>(GXColorTranslucentGray10()));
    if (dateOnRight)
        if (std::optional<std::string> date = releaseDateText(episode)) row->setRightJustifiedText(*date);
    if (episode.valueForProperty(kKRXDataPropertyIsHD).intValue() != 0) row->addAccessoryOfType(kGXMenuItemAccessoryHD);
    if (episode.valueForProperty(kKRXDataPropertyIsItemDisabled).boolValue()) row->setDimmed(true);
    // The row's object is held through a non-const reference, hence the cast; the episode is not
    // changed here.
    row->setObject(pf::Value(pf::Ref<pf::Object>(const_cast<KRXDataItem*>(&episode))));
    return row;
}

pf::Ref<GXMenuItem> ShowsController::_menuItemForShow(const pf::Value& group) {
    const pf::Value& episodes = group[kShowEpisodes];
    // A show with one episode is drawn as that episode, without the menu arrow, which matches
    // selection: such a row plays at once instead of opening a list.
    if (episodes.arrayValue().size() == 1)
        if (auto episode = episodes[0].objectValueAs<KRXDataItem>()) return _menuItemForEpisode(*episode);
    auto row = GXMenuItem::control();
    row->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    row->setText(group[kShowNameKey].stringValue());
    row->setBackgroundColor(pf::Ref<PFColor>(GXColorTranslucentGray10()));
    auto first = episodes[0].objectValueAs<KRXDataItem>();
    // The season is read from the first episode and stands for the whole group. With season 2 the
    // second line is the season text for 2; with no season, a group of five episodes shows the
    // episode count, 5.
    const int64_t season = first ? first->valueForProperty(kKRXDataPropertySeasonNumber).intValue() : 0;
    row->setDetailedText(season < 1 ? pf::format(GXLocalizedString("SeriesNumberOfEpisodes"), long(episodes.arrayValue().size()))
                                    : pf::format(GXLocalizedString("DividerLabelSeasonFormat"), long(season)));
    return row;
}

std::optional<pf::Ref<GXControl>> ShowsController::listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) {
    if (path.section() == 0) return pf::Ref<GXControl>(playlistsMenuItem());
    const pf::Value object = rowObjectAtIndexPath(path);
    pf::Ref<GXMenuItem> row;
    // Grouped rows get one watched mark computed over all their episodes. For a single episode the
    // object is wrapped in a one-element array so that the same calculation serves both.
    if (showsGroups() && object.isDictionary()) {
        row = _menuItemForShow(object);
        addWatchedStateAccessory(*row, getWatchedState(object[kShowEpisodes]));
    } else if (auto episode = object.objectValueAs<KRXDataItem>()) {
        row = _menuItemForEpisode(*episode);
        addWatchedStateAccessory(*row, getWatchedState(pf::Value::array({object})));
    }
    // Still null when the object was neither a group nor an episode, for instance when the path
    // matches no row.
    return pf::Ref<GXControl>(row);
}

// MARK: Preview, focus, select and play

void ShowsController::_updatePreviewForRowInData(int32_t row, const pf::Value& items) {
    if (!items.isArray()) return _clearPreview();
    const pf::Value object = items[size_t(row)];
    pf::Ref<KRXDataItem> episode = object.objectValueAs<KRXDataItem>();
    if (object.isDictionary()) {
        const pf::Value& episodes = object[kShowEpisodes];
        // A group without episodes leaves the present preview in place, unlike missing data above,
        // which clears it.
        if (episodes.arrayValue().empty()) return;
        // Several episodes have no common details to show, so only cover art appears, taken from
        // the first one. A group of one falls through to the full episode preview.
        if (episodes.arrayValue().size() > 1) {
            auto cover = pf::make<GXCoverArtPreviewControl>();
            if (auto proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(episodes[0].objectValueAs<KRXDataItem>()))
                cover->setImageProxy(pf::IRef<GXImageProxy>(proxy));
            mediaMenuView()->setPreview(cover);
            return;
        }
        episode = episodes[0].objectValueAs<KRXDataItem>();
    }
    if (!episode) return;
    // An existing metadata preview is reused and refilled. The cast gives null when nothing is
    // shown or when the cover art preview is up, and then a new control is made.
    pf::Ref<GXMetadataPreviewControl> preview(dynamic_cast<GXMetadataPreviewControl*>(mediaMenuView()->preview()));
    if (!preview) preview = pf::make<GXMetadataPreviewControl>();
    GXMetadataControl* metadata = preview->metadataControl();
    // Needed because of the reuse: fields set only under a condition, such as the rating or
    // summary, would otherwise keep the text of the episode focused before.
    metadata->resetAllFields();
    // The screen's type decides the layout when there is one; the episode's own type is only a
    // fallback.
    const KRXDataType* type = _mediaType ? _mediaType.get()
                                         : episode->valueForProperty(kKRXDataPropertyMediaType).objectValueAs<KRXDataType>().get();
    if (const pf::Value name = episode->valueForProperty(kKRXDataPropertyName); name.isString()) metadata->setTitle(name.stringValue());
    const bool tv = isKind(type, kKRXDataTypeTVShow);
    const bool course = isKind(type, kKRXDataTypePodcast) || isKind(type, kKRXDataTypeLumoraU);
    if (tv)
        if (auto asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(episode))
            if (const pf::Value rating = asset->rating(); rating.isString() && !rating.stringValue().empty())
                metadata->setRating(rating.stringValue());
    if (const pf::Value summary = episode->valueForProperty(kKRXDataPropertyDescription); summary.isString())
        metadata->setSummary(summary.stringValue());
    // Parallel lists: the label at an index names the value at the same index. The line helper
    // adds to both or to neither, so an empty value drops its label too; add new lines through it
    // to keep them in step.
    pf::Value::Array values, labels;
    auto line = [&](const pf::Value& value, const char* label) {
        if (value.isNull() || (value.isString() && value.stringValue().empty())) return;
        values.push_back(value);
        labels.emplace_back(GXLocalizedString(label));
    };
    auto dateLine = [&](const char* property, const char* label) {
        const pf::Value date = episode->valueForProperty(property);
        if (date.isDate()) line(pf::Value(stringFromDateForTVShows(date.dateValue())), label);
    };
    if (course) line(episode->valueForProperty(kKRXDataPropertyArtistName), "MetadataProvider");
    if (const pf::Value duration = episode->valueForProperty(kKRXDataPropertyDuration); !duration.isNull())
        line(pf::Value(timeStringWithLabelForSeconds(double(duration.intValue()))), "MetadataDuration");
    dateLine(kKRXDataPropertyDateAdded, "MetadataAcquiredDate");
    if (tv) {
        dateLine(kKRXDataPropertyDateReleased, "MetadataAirDate");
        const int64_t number = episode->valueForProperty(kKRXDataPropertyEpisodeNumber).intValue();
        if (number >= 1) {
            std::string text = std::to_string(number);
            const int64_t season = episode->valueForProperty(kKRXDataPropertySeasonNumber).intValue();
            // The season is added only after a valid episode number. Episode 4 of season 2 gives 4
            // followed by the season text for 2; without a season it is just 4.
            if (season >= 1) text = pf::format("%@ %@", text, pf::format(GXLocalizedString("MetadataSeasonFormat"), long(season)));
            line(pf::Value(text), "MetadataEpisode");
        }
    }
    if (course) line(episode->valueForProperty(kKRXDataPropertyDateReleased), "MetadataReleaseDate");
    metadata->setMetadataWithLabels(pf::Value(std::move(values)), pf::Value(std::move(labels)));
    if (auto proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(episode)) preview->setImageProxy(pf::IRef<GXImageProxy>(proxy));
    preview->setShowsDefaultCoverArt(true);
    mediaMenuView()->setPreview(preview);
}

bool ShowsController::listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path) return false;
    if (path->section() == 0) return focusPlaylistsRow(list, *path);
    const pf::Value items = currentItems();
    // _updatePreviewForRowInData does no range check of its own, so the row is checked here
    // against the very list that is passed on.
    if (path->row() < 0 || size_t(path->row()) >= items.arrayValue().size()) return false;
    _updateDisabledStateForMenusInList(list);
    _updatePreviewForRowInData(path->row(), items);
    return true;
}

// Works on rows that are episodes. A group dictionary is not a data item, so it returns false.
bool ShowsController::_playEpisodeRow(int32_t row) {
    const pf::Value items = currentItems();
    auto episode = items[size_t(row)].objectValueAs<KRXDataItem>();
    if (!episode) return false;
    // The whole list goes to the player with the chosen row as its starting point, and the repeat
    // mode comes from the music setting. Otherwise only the chosen episode is presented.
    if (_playAllItems) {
        GXMediaPlayerManager::sharedInstance()->presentKRXMediaAssetAtIndexInItemList(
            row, itemsOf(items),
            pf::Value::dictionary({{"repeatMode", KRXSettingsFacade::sharedInstance()->musicRepeatMode()}}));
        return true;
    }
    players()->presentKRXMediaAsset(episode, pf::Value());
    return true;
}

bool ShowsController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    GXSoundHandler::playSound(1);
    if (!path) return false;
    if (path->section() == 0) {
        // The factory is called only to see whether it supports this media type; the screen it
        // makes is discarded. Types it refuses have no playlists to open.
        if (!displayPlaylistsMenuItem() || !controllerForKRXMediaType(_mediaType, nullptr, nullptr, 0, false)) return false;
        if (GXControllerStack* controllers = stack())
            controllers->pushController(PlaylistsController::playlistsControllerWithDataClient(
                pf::Ref<KRXDataClient>(dataClient()), dataClientType(), _mediaType, &ShowsController::controllerForKRXMediaType));
        return true;
    }
    const pf::Value object = rowObjectAtIndexPath(*path);
    if (object.isNull()) return false;
    // Covers the by-date tab and the screens without tabs, where each row is an episode. Past this
    // point the row is a group.
    if (!showsGroups()) return _playEpisodeRow(path->row());
    const pf::Value& episodes = object[kShowEpisodes];
    if (episodes.arrayValue().size() == 1) {
        players()->presentKRXMediaAsset(episodes[0].objectValueAs<KRXDataItem>(), pf::Value());
        return true;
    }
    if (GXControllerStack* controllers = stack())
        controllers->pushController(showsControllerForShowWithID(object[kMediaCollectionIDKey],
                                                                 object[kShowNameKey].stringValue(),
                                                                 currentTabKind() == kUnwatched, _mediaType,
                                                                 pf::Ref<KRXDataClient>(dataClient()), dataClientType()));
    return true;
}

bool ShowsController::listDidPlayItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->section() != 1) return false;
    const pf::Value object = rowObjectAtIndexPath(*path);
    if (object.isNull()) return false;
    // Without tabs, play does the same as select, including playing on through the list when
    // _playAllItems is set.
    if (!tabControl()) return _playEpisodeRow(path->row());
    std::vector<pf::Ref<KRXDataItem>> trackList;
    if (object.isDictionary()) {
        const pf::Value& episodes = object[kShowEpisodes];
        // A show of several episodes is not played from here: a sound answers the press, and true
        // marks it as handled. The user has to open the show and choose an episode.
        if (episodes.arrayValue().size() > 1) {
            GXSoundHandler::playSound(17);
            return true;
        }
        trackList = itemsOf(episodes);
    } else if (auto episode = object.objectValueAs<KRXDataItem>()) {
        trackList = {episode};
    }
    if (trackList.empty()) return false;
    pf::Ref<GXMediaPlayerManager> manager = GXMediaPlayerManager::sharedInstance();
    pf::Ref<pf::Error> error;
    if (auto player = manager->playerForKRXMediaAssetAtIndexInTrackList(-1, trackList, &error)) manager->presentPlayer(player);
    return true;
}

// MARK: Tabs and changes

void ShowsController::_updateDisplayPlaylists() {
    // The playlists row needs all three: the setting turned on, a tab other than unwatched, and no
    // collection, since a screen already showing a playlist should not offer playlists again.
    setDisplayPlaylistsMenuItem(KRXSettingsFacade::sharedInstance()->playlistsEverywhereEnabled() &&
                                currentTabKind() != kUnwatched && !mediaItemsCollection());
}

void ShowsController::tabControlWillSelectTabItem(GXTabControl&, GXTabControlItem&) {
    // Done before the switch, while the list still shows the rows of the tab being left, so the
    // selection saved belongs to that tab.
    mediaMenuView()->list()->updatePersistentSavedSelection();
}

void ShowsController::tabControlDidSelectTabItem(GXTabControl&, GXTabControlItem&) {
    // Comes before the reload, so that the list is rebuilt with the playlists row already switched
    // on or off for the new tab.
    _updateDisplayPlaylists();
    reloadListForSelectedTab();
    if (currentTabKind() == kUnwatched) _clearPreview();
}

void ShowsController::wasPopped() {
    VideoController::wasPopped();
    const std::string key = tabControlItemPreferenceKey();
    // Stores the tab kind that showsControllerWithMediaType restores next time. Screens without
    // tabs write nothing, so opening a single show or a collection does not overwrite the choice.
    if (tabControl() && !key.empty()) sharedDorvanePreferences()->setIntegerForKey(currentTabKind(), key);
}

void ShowsController::_mediaItemPropertySet(pf::Notification* notification) {
    auto* episode = dynamic_cast<KRXDataItem*>(notification ? notification->object() : nullptr);
    // Only a change that leaves the episode watched matters, since all this handler does is take
    // episodes out of unwatched lists. An episode turned back to unwatched is not added here.
    if (!episode || VideoItemIsUnwatched(episode)) return;
    // Removing this screen from the stack below may release the last outside reference, so one is
    // held until the method returns.
    pf::Ref<ShowsController> protectedThis(this);
    // Erases the episode by object identity and reports whether it was there, so callers reload
    // only when a row has really changed.
    auto without = [episode](pf::Value& list) {
        pf::Value::Array& items = list.mutableArray();
        auto found = std::find_if(items.begin(), items.end(),
                                  [episode](const pf::Value& v) { return v.objectValue().get() == episode; });
        if (found == items.end()) return false;
        items.erase(found);
        return true;
    };
    if (isShowList() && _unwatchedShows) {
        // If the rows have not been built yet there is nothing to trim; they will be filtered when
        // first asked for.
        if (!_showItemsCache.isArray() || !without(_showItemsCache)) return;
        if (!_showItemsCache.arrayValue().empty()) return mediaMenuView()->list()->reload();
        // With its last unwatched episode gone the list would be empty, so the screen takes itself
        // off the stack instead of reloading.
        if (GXControllerStack* controllers = stack()) controllers->removeController(pf::Ref<GXController>(this));
        return;
    }
    // Only the unwatched tab shows rows that must disappear. On the other tabs the episode stays
    // listed, so nothing is trimmed or reloaded here.
    if (!tabControl() || currentTabKind() != kUnwatched || !_unwatchedItemsByShow.isArray()) return;
    pf::Value::Array& groups = _unwatchedItemsByShow.mutableArray();
    for (auto group = groups.begin(); group != groups.end(); ++group) {
        pf::Value episodes = (*group)[kShowEpisodes];
        if (!without(episodes)) continue;
        // A show losing its last unwatched episode loses its row. If two episodes were left, the
        // group is kept with one, and its row is then drawn as that single episode.
        if (episodes.arrayValue().empty()) groups.erase(group);
        else group->setObjectForKey(std::move(episodes), kShowEpisodes);
        mediaMenuView()->list()->reload();
        // An episode belongs to one group, so the search can end here. It must end after an erase
        // in any case, because that invalidates the loop's iterator.
        break;
    }
    // With no groups left no row can take focus and replace the preview, so it is cleared by hand.
    if (groups.empty()) _clearPreview();
}
