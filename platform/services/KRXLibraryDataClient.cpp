/*
 * Answers data queries from a library held in memory. The library's contents are turned into a
 * catalogue of items, playlists and groups, which is cached until the library or its revision
 * changes. A query picks candidates from the catalogue, filters them, sorts them and cuts out the
 * range asked for. A null result means the query could not be answered and fails it; an empty
 * array is a good answer with nothing in it. One lock guards the library and the cached catalogue,
 * and is not held while a catalogue is built.
 */
#include "platform/services/KRXLibraryDataClient.h"

#include "platform/base/Strings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace {

constexpr int64_t kMerrowMixPlaylistKind = 16;
// Enough songs for the four tiles of a mix's picture when some share a cover.
constexpr size_t kMixArtworkTracks = 8;

// What groups the items of a collection query, and the collection type it makes.
struct Grouping {
    // Items with the same value here form one group.
    const char* keyProperty;
    // Read from a group's first item to name the whole group.
    const char* nameProperty;
    // Null for genres and composers, whose collections are then given no type.
    const char* collectionType;
};

// Null for a type that is not made by grouping. buildCatalogue asks only for the four types
// handled here and uses the answer without a test, so a type added to its loop needs a case here
// too.
const Grouping* groupingForQueryType(int32_t type) {
    static const Grouping albums{kKRXDataPropertyAlbumIDForItem, kKRXDataPropertyCollectionName,
                                 kKRXDataPropertyCollectionTypeAlbum};
    static const Grouping artists{kKRXDataPropertyArtistName, kKRXDataPropertyArtistName,
                                  kKRXDataPropertyCollectionTypeArtist};
    static const Grouping genres{kKRXDataPropertyGenre, kKRXDataPropertyGenre, nullptr};
    static const Grouping composers{kKRXDataPropertyComposer, kKRXDataPropertyComposer, nullptr};
    switch (type) {
    case kKRXDataQueryTypeCollections: return &albums;
    case kKRXDataQueryTypeArtists: return &artists;
    case kKRXDataQueryTypeGenres: return &genres;
    case kKRXDataQueryTypeComposers: return &composers;
    default: return nullptr;
    }
}

// The properties a made collection answers for itself; filters on others go to its items.
bool isCollectionProperty(const std::string& property) {
    // Anything not listed here is looked up in the members instead: a genre filter on an artists
    // query keeps the artists who have a song of that genre.
    return property == kKRXDataPropertyName || property == kKRXDataPropertyID ||
           property == kKRXDataPropertyCollectionItemCount || property == kKRXDataPropertyCollectionCount ||
           property == kKRXDataPropertyCollectionCollectionCount ||
           property == kKRXDataPropertyCollectionType;
}

// Orders by one property: numbers, dates, then text ignoring case; objects without the value
// come last in either direction. Ties keep the library's order (a strict weak ordering with the
// stable sort below). Text is folded once per object rather than once per comparison: sorting a
// large library is what a list screen waits for.
struct SortKey {
    pf::Value value;
    std::string folded;  // lower-cased text, for string values
};

SortKey sortKeyFor(pf::Value value) {
    SortKey key{std::move(value), {}};
    if (key.value.isString()) key.folded = pf::lowercase(key.value.stringValue());
    return key;
}

// Negative, zero or positive as x sorts before, level with or after y, in ascending order. Null
// values are dealt with by the caller.
int compareForSort(const SortKey& x, const SortKey& y) {
    const pf::Value& a = x.value;
    const pf::Value& b = y.value;
    if (a.isNumber() && b.isNumber()) {
        double p = a.doubleValue(), q = b.doubleValue();
        return p < q ? -1 : (p > q ? 1 : 0);
    }
    if (a.isDate() && b.isDate()) {
        double p = a.dateValue().timeIntervalSinceReferenceDate();
        double q = b.dateValue().timeIntervalSinceReferenceDate();
        return p < q ? -1 : (p > q ? 1 : 0);
    }
    if (a.isString() && b.isString()) return x.folded.compare(y.folded);
    // Mixed kinds: by kind, so the order is still total.
    return int(a.type()) - int(b.type());
}

template <typename T>
void sortObjects(std::vector<pf::Ref<T>>& objects, const std::string& property, bool ascending) {
    // Without a property the objects stay in the order they came, which is how a playlist keeps
    // its own order.
    if (property.empty()) return;
    std::vector<std::pair<SortKey, pf::Ref<T>>> keyed;
    keyed.reserve(objects.size());
    for (auto& object : objects) keyed.emplace_back(sortKeyFor(object->valueForProperty(property)), object);
    // Stable, so objects that compare equal stay in the order they came.
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& x, const auto& y) {
        bool xMissing = x.first.value.isNull(), yMissing = y.first.value.isNull();
        // Settled before the direction is looked at, so a missing value goes last in descending
        // order too. Two missing values give false both ways and count as a tie.
        if (xMissing || yMissing) return !xMissing && yMissing;
        int c = compareForSort(x.first, y.first);
        // Descending swaps the test rather than reversing the sorted list, which would also turn
        // round the ties.
        return ascending ? c < 0 : c > 0;
    });
    for (size_t i = 0; i < keyed.size(); ++i) objects[i] = std::move(keyed[i].second);
}

// A length of 0 means up to the end, and a range past the end is cut short. Of 10 objects,
// location 8 with length 5 gives the last two; location 12 is pulled back to 10 and gives an empty
// array, not null.
template <typename T>
pf::Value sliceToResults(const std::vector<pf::Ref<T>>& objects, const KRXDataQueryRange& range) {
    size_t begin = std::min<uint64_t>(range.location, objects.size());
    size_t end = range.length == 0 ? objects.size()
                                   : std::min<uint64_t>(objects.size(), begin + range.length);
    pf::Value::Array results;
    results.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) results.emplace_back(objects[i]);
    return pf::Value(std::move(results));
}

// Equal values hash alike (numbers across their kinds too), so they meet in one group.
struct ValueHash {
    size_t operator()(const pf::Value& value) const { return value.hash(); }
};

// The filters are joined by "and"; with no filters every object passes.
bool passesAll(const KRXDataObject& object, const std::vector<pf::Ref<KRXDataQueryFilter>>& filters) {
    for (const auto& filter : filters) {
        if (!filter->matchesObject(object)) return false;
    }
    return true;
}

}  // namespace

KRXLibraryDataClient::KRXLibraryDataClient(std::string name, uint32_t clientType,
                                           pf::Ref<KRXDataLibrary> library)
    : KRXDataClient(std::move(name), clientType), _library(std::move(library)) {}

KRXLibraryDataClient::~KRXLibraryDataClient() = default;

// Hands out a reference taken under the lock, so the caller can go on using the library while
// another thread replaces it.
pf::Ref<KRXDataLibrary> KRXLibraryDataClient::library() const {
    std::lock_guard<std::mutex> guard(_catalogueLock);
    return _library;
}

void KRXLibraryDataClient::setLibrary(pf::Ref<KRXDataLibrary> library) {
    std::lock_guard<std::mutex> guard(_catalogueLock);
    _library = std::move(library);
    // The revision alone would not do: a new library may happen to have the same number as the old
    // one, and the old catalogue would then be served for it.
    _catalogue = nullptr;
}

bool KRXLibraryDataClient::supportsProperty(const std::string&) const { return true; }

bool KRXLibraryDataClient::hasSharedPhotos() const {
    // One reference serves both the test and the call, so a library replaced in between cannot
    // turn it null.
    pf::Ref<KRXDataLibrary> held = library();
    return held && held->hasPhotoDatabase();
}

// Returns the cached catalogue while its revision matches the library's, else builds a new one;
// null without a library. Callers share the result, which is const and stays valid for them after
// a newer one takes its place.
std::shared_ptr<const KRXLibraryDataClient::Catalogue> KRXLibraryDataClient::catalogue() const {
    pf::Ref<KRXDataLibrary> library;
    {
        std::lock_guard<std::mutex> guard(_catalogueLock);
        if (!_library) return nullptr;
        if (_catalogue && _catalogue->revision == _library->revision()) return _catalogue;
        library = _library;
    }
    // Built without the lock, so that other threads can read or replace the library during a long
    // build.
    auto built = buildCatalogue(library);
    // The library may have been replaced during the build. The catalogue is cached only if it has
    // not been, so that setLibrary's reset is not undone; the caller gets it either way.
    std::lock_guard<std::mutex> guard(_catalogueLock);
    // Another query may have built the same revision meanwhile; either copy will do.
    if (_library == library) _catalogue = built;
    return built;
}

// Items come first, since playlists find their members through the index of items and groups are
// made from the finished list. The groups are worked out for the four grouped query types at once,
// so a later query only has to filter and sort.
std::shared_ptr<const KRXLibraryDataClient::Catalogue> KRXLibraryDataClient::buildCatalogue(
    const pf::Ref<KRXDataLibrary>& library) const {
    auto contents = library->contents();
    auto catalogue = std::make_shared<Catalogue>();
    // The revision that came with the contents, not one read later: if the library moves on during
    // the build, the numbers differ and the next query builds again.
    catalogue->revision = contents.revision;
    // The made objects take a non-const client, while queries run on a const one.
    pf::Ref<KRXDataClient> self(const_cast<KRXLibraryDataClient*>(this));

    for (auto& properties : contents.items) {
        auto item = pf::make<KRXDataItem>(self);
        for (auto& [property, value] : properties.dictionaryValue()) {
            item->setValueWithoutTransactionForProperty(value, property);
        }
        // Stored before the item is appended, so the size is the position it is about to take.
        // When two items share an ID both stay in the list, but playlists find the later one.
        catalogue->itemIndexByID[properties[kKRXDataPropertyID].intValue()] =
            catalogue->items.size();
        // Plain pointers in the same order as the items, for objectsForQuery to hand out. The
        // items list next to them keeps the objects alive. The pointer has to be read before the
        // item is moved away.
        catalogue->itemObjects.push_back(item.get());
        catalogue->items.push_back(std::move(item));
    }

    for (auto& playlist : contents.playlists) {
        auto collection = pf::make<KRXDataCollection>(self);
        for (auto& [property, value] : playlist.properties.dictionaryValue()) {
            collection->setValueWithoutTransactionForProperty(value, property);
        }
        pf::Value::Array members;
        // What kinds of media the playlist holds, in the order they first appear, unless the
        // library said so itself: a movies playlist of a share lists its home videos by this.
        const bool listed = !playlist.properties[kKRXDataPropertyPlaylistMediaTypeListing].isNull();
        pf::Value::Array kinds;
        for (int64_t id : playlist.itemIDs) {
            auto at = catalogue->itemIndexByID.find(id);
            // IDs the library has no item for are skipped, and repeats are kept: a playlist of 5,
            // 9, 5 without an item 9 has two members, and its item count is 2.
            if (at == catalogue->itemIndexByID.end()) continue;
            const auto& member = catalogue->items[at->second];
            members.emplace_back(member);
            pf::Value kind = member->valueForProperty(kKRXDataPropertyMediaType);
            if (!listed && !kind.isNull() && std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
                kinds.push_back(std::move(kind));
        }
        if (!listed)
            collection->setValueWithoutTransactionForProperty(pf::Value(std::move(kinds)),
                                                              kKRXDataPropertyPlaylistMediaTypeListing);
        // A Merrow mix that names no artwork tracks is pictured by its first songs.
        if (playlist.properties[kKRXDataPropertyPlaylistKind].intValue() == kMerrowMixPlaylistKind &&
            playlist.properties[kKRXDataPropertyMerrowMixArtworkTracks].isNull())
            collection->setValueWithoutTransactionForProperty(
                pf::Value(pf::Value::Array(members.begin(), members.begin() + std::min<size_t>(members.size(), kMixArtworkTracks))),
                kKRXDataPropertyMerrowMixArtworkTracks);
        // Lets a playlists query be filtered on the same property that picks a playlist in an
        // items query.
        collection->setValueWithoutTransactionForProperty(
            collection->valueForProperty(kKRXDataPropertyID), kKRXDataPropertyPlaylistID);
        // Written after the library's own properties, so the number of members found replaces an
        // item count the library gave.
        collection->setValueWithoutTransactionForProperty(int64_t(members.size()),
                                                          kKRXDataPropertyCollectionItemCount);
        // The count the lists show, unless the library reported one of its own.
        if (playlist.properties[kKRXDataPropertyCollectionCount].isNull())
            collection->setValueWithoutTransactionForProperty(int64_t(members.size()),
                                                              kKRXDataPropertyCollectionCount);
        collection->setValueWithoutTransactionForProperty(kKRXDataPropertyCollectionTypePlaylist,
                                                          kKRXDataPropertyCollectionType);
        // Moves the array away, so this has to stay after the counts and the mix artwork, which
        // read it.
        collection->setValueWithoutTransactionForProperty(pf::Value(std::move(members)),
                                                          kKRXDataPropertyCollectionMediaItems);
        catalogue->playlists.push_back(std::move(collection));
    }

    for (int32_t type : {kKRXDataQueryTypeCollections, kKRXDataQueryTypeArtists,
                         kKRXDataQueryTypeGenres, kKRXDataQueryTypeComposers}) {
        const Grouping* grouping = groupingForQueryType(type);
        // Groups in the order their first item appears, found by their key's hash: a large
        // library has thousands of albums.
        std::vector<std::pair<pf::Value, pf::Value::Array>> groups;
        // Maps a key to its position in the groups; a position stays right when the vector grows,
        // where a pointer would not.
        std::unordered_map<pf::Value, size_t, ValueHash> groupIndex;
        for (const auto& item : catalogue->items) {
            pf::Value key = item->valueForProperty(grouping->keyProperty);
            // Albums without an ID are still told apart by their name.
            if (key.isNull() && type == kKRXDataQueryTypeCollections) {
                // The key is then text rather than an ID, so an album known by ID 7 and tracks
                // without an ID that carry the same album name make two groups.
                key = item->valueForProperty(kKRXDataPropertyCollectionName);
            }
            // An item without a value joins no group: a song with no genre is in no genre's list.
            // An empty text is not null and does make a group.
            if (key.isNull()) continue;
            // The first key gets position 0 and the next new one 1; a key seen before keeps its
            // position and nothing is added.
            auto [at, added] = groupIndex.try_emplace(key, groups.size());
            if (added) groups.push_back({key, {}});
            groups[at->second].second.emplace_back(item);
        }
        // Creates the entry even when there are no groups, which resultsForQuery relies on when it
        // uses its lookup untested.
        auto& made = catalogue->groupsByQueryType[type];
        for (auto& [key, members] : groups) {
            auto collection = pf::make<KRXDataCollection>(self);
            auto first = members.front().objectValueAs<KRXDataItem>();
            // Groups keyed by text are numbered from 1 as they are made, so the third genre gets
            // ID 3. Such a number belongs to this catalogue and may change with the next one.
            pf::Value id = key.isInteger() ? key : pf::Value(int64_t(made.size() + 1));
            if (type == kKRXDataQueryTypeArtists) {
                // The artist ID of the first song, where it has one, takes the place of the
                // number.
                pf::Value artistID = first->valueForProperty(kKRXDataPropertyArtistIDForMedia);
                if (!artistID.isNull()) id = artistID;
            }
            collection->setValueWithoutTransactionForProperty(id, kKRXDataPropertyID);
            pf::Value name = first->valueForProperty(grouping->nameProperty);
            // Songs without an artist are listed together under the one name the music lists
            // know them by; their songs are still found by the empty artist name.
            if (type == kKRXDataQueryTypeArtists && name.isString() && name.stringValue().empty()) {
                name = pf::Value(std::string(kKRXDataUnknownArtistName));
            }
            collection->setValueWithoutTransactionForProperty(name, kKRXDataPropertyName);
            if (grouping->collectionType) {
                collection->setValueWithoutTransactionForProperty(grouping->collectionType,
                                                                  kKRXDataPropertyCollectionType);
            }
            if (type == kKRXDataQueryTypeCollections) {
                // Taken from the first track: the album's artist, else the track's own. Both
                // properties get the same value, so sorting albums by either gives the same order.
                pf::Value artist = first->valueForProperty(kKRXDataPropertyCollectionArtistName);
                if (artist.isNull()) artist = first->valueForProperty(kKRXDataPropertyArtistName);
                collection->setValueWithoutTransactionForProperty(artist, kKRXDataPropertyArtistName);
                collection->setValueWithoutTransactionForProperty(artist,
                                                                  kKRXDataPropertyCollectionArtistName);
                collection->setValueWithoutTransactionForProperty(
                    first->valueForProperty(kKRXDataPropertyGenre), kKRXDataPropertyGenre);
                collection->setValueWithoutTransactionForProperty(members.front(),
                                                                  kKRXDataPropertyCollectionPrimaryItem);
                // An album lasts as long as its tracks together; tracks without a length add none.
                double seconds = 0;
                // Tells an album with no known lengths, which gets no duration, from one that adds
                // up to 0. Tracks of 180, unknown and 200 seconds make 380.
                bool timed = false;
                for (const auto& member : members) {
                    pf::Value length = member.objectValueAs<KRXDataItem>()->valueForProperty(kKRXDataPropertyDuration);
                    if (!length.isInteger() && !length.isReal()) continue;
                    seconds += length.doubleValue();
                    timed = true;
                }
                if (timed) collection->setValueWithoutTransactionForProperty(seconds, kKRXDataPropertyDuration);
            } else {
                // Counts distinct albums by the text of their ID, or of their name without one:
                // songs with album IDs 7, 7 and 9 count as two albums. Songs with neither are left
                // out.
                std::set<std::string> albums;
                for (const auto& member : members) {
                    auto item = member.objectValueAs<KRXDataItem>();
                    pf::Value album = item->valueForProperty(kKRXDataPropertyAlbumIDForItem);
                    if (album.isNull()) album = item->valueForProperty(kKRXDataPropertyCollectionName);
                    if (!album.isNull()) albums.insert(album.description());
                }
                collection->setValueWithoutTransactionForProperty(
                    int64_t(albums.size()), kKRXDataPropertyCollectionCollectionCount);
            }
            collection->setValueWithoutTransactionForProperty(int64_t(members.size()),
                                                              kKRXDataPropertyCollectionItemCount);
            collection->setValueWithoutTransactionForProperty(int64_t(members.size()),
                                                              kKRXDataPropertyCollectionCount);
            // The members are moved out, so whatever reads or counts them has to come before this.
            collection->setValueWithoutTransactionForProperty(pf::Value(std::move(members)),
                                                              kKRXDataPropertyCollectionMediaItems);
            made.push_back(std::move(collection));
        }
    }
    return catalogue;
}

// Gives plain pointers together with a hold that keeps their objects alive; the pointers must not
// be used once the hold is gone. The total counts the matches before the range is applied, so it
// can be larger than the number of pointers.
KRXLibraryDataClient::FoundObjects KRXLibraryDataClient::objectsForQuery(const KRXDataQuery& query) const {
    FoundObjects found;
    const KRXDataQueryRange range = query.range();
    // The plain "all items" query, with no filter, order or range, gets the catalogue's own
    // pointer list without copying or filtering anything.
    if (query.queryType() == kKRXDataQueryTypeItems && query.dataQueryFilters().empty() &&
        query.groupingProperty().empty() && range.location == 0 && range.length == 0) {
        auto catalogue = this->catalogue();
        if (!catalogue) return found;
        found.objects = &catalogue->itemObjects;
        found.total = catalogue->itemObjects.size();
        found.wholeLibrary = true;
        // Moving the hold leaves the catalogue itself where it is, so the pointer to its list
        // stays good.
        found.hold = std::move(catalogue);
        return found;
    }
    // The results own the objects that the pointers lead to, so the two are kept and released
    // together.
    struct Made {
        pf::Value results;
        std::vector<const KRXDataObject*> objects;
    };
    auto made = std::make_shared<Made>();
    made->results = resultsForQuery(query, &found.total);
    // Not answerable: no object list is set, and resultsForQuery has already put the total to 0.
    if (made->results.isNull()) return found;
    made->objects.reserve(made->results.count());
    for (const pf::Value& result : made->results.arrayValue())
        if (auto object = result.objectValueAs<KRXDataObject>()) made->objects.push_back(object.get());
    found.objects = &made->objects;
    found.hold = std::move(made);
    return found;
}

// Null when the type is unknown or there is no library or photo database to answer from; an empty
// array when nothing matched.
pf::Value KRXLibraryDataClient::resultsForQuery(const KRXDataQuery& query,
                                                size_t* totalCount) const {
    // Set first, so that each early return leaves 0 and not the caller's old value.
    if (totalCount) *totalCount = 0;
    int32_t type = query.queryType();
    if (type == kKRXLibraryQueryTypePhotoDatabase) return photoDatabaseResults(totalCount);
    // Relies on the query types being numbered in one run from items to composers. A new type
    // inside that run would reach the group lookup below, which expects buildCatalogue to have
    // made groups for it.
    if (type < kKRXDataQueryTypeItems || type > kKRXDataQueryTypeComposers) return {};
    auto catalogue = this->catalogue();
    if (!catalogue) return {};

    // A copy of the list, because the playlist filter is taken out of it below.
    auto filters = query.dataQueryFilters();
    std::string grouping = query.groupingProperty();
    bool ascending = query.groupingDirection() != kKRXDataQueryGroupingDescending;
    KRXDataQueryRange range = query.range();

    if (type == kKRXDataQueryTypeItems) {
        std::vector<pf::Ref<KRXDataItem>> found;
        const std::vector<pf::Ref<KRXDataItem>>* candidates = &catalogue->items;
        std::vector<pf::Ref<KRXDataItem>> playlistItems;
        // A playlist's items come in the playlist's order.
        auto byPlaylist = std::find_if(filters.begin(), filters.end(), [](const auto& filter) {
            return filter->op() == kKRXDataQueryFilterOpEqual &&
                   filter->property() == kKRXDataPropertyPlaylistID;
        });
        if (byPlaylist != filters.end()) {
            pf::Value playlistID = (*byPlaylist)->value();
            // The filter has done its work by choosing the candidates; left in, it would be tested
            // against each item as well. Its value is read beforehand, as erasing ends the
            // iterator.
            filters.erase(byPlaylist);
            for (const auto& playlist : catalogue->playlists) {
                if (playlist->valueForProperty(kKRXDataPropertyID).intValue() != playlistID.intValue()) {
                    continue;
                }
                pf::Value members = playlist->valueForProperty(kKRXDataPropertyCollectionMediaItems);
                for (const auto& member : members.arrayValue()) {
                    playlistItems.push_back(member.objectValueAs<KRXDataItem>());
                }
                break;
            }
            // An unknown playlist leaves this list empty, so the query finishes with no items
            // instead of failing or listing the whole library.
            candidates = &playlistItems;
        }
        for (const auto& item : *candidates) {
            if (passesAll(*item, filters)) found.push_back(item);
        }
        // The grouping property serves as the sort property here.
        sortObjects(found, grouping, ascending);
        // Counted before the range is cut out: a range of 20 out of 500 matches still reports 500.
        if (totalCount) *totalCount = found.size();
        return sliceToResults(found, range);
    }

    std::vector<pf::Ref<KRXDataCollection>> found;
    if (type == kKRXDataQueryTypePlaylists) {
        // Playlists answer every filter with their own properties; their members are not looked
        // at.
        for (const auto& playlist : catalogue->playlists) {
            if (passesAll(*playlist, filters)) found.push_back(playlist);
        }
    } else {
        std::vector<pf::Ref<KRXDataQueryFilter>> ownFilters, memberFilters;
        for (const auto& filter : filters) {
            (isCollectionProperty(filter->property()) ? ownFilters : memberFilters).push_back(filter);
        }
        auto groups = catalogue->groupsByQueryType.find(type);
        // Used without a test, since the catalogue has an entry for each grouped type, even for an
        // empty library.
        for (const auto& group : groups->second) {
            if (!passesAll(*group, ownFilters)) continue;
            // Without filters on the members the group is kept and the loop below stops at once.
            bool anyMember = memberFilters.empty();
            pf::Value members = group->valueForProperty(kKRXDataPropertyCollectionMediaItems);
            for (const auto& member : members.arrayValue()) {
                if (anyMember) break;
                // A single member has to pass all of these filters. With filters on genre and
                // composer, an artist with one song of that genre and another by that composer is
                // not found. A group that is found comes whole, with all its members and unchanged
                // counts.
                anyMember = passesAll(*member.objectValueAs<KRXDataItem>(), memberFilters);
            }
            if (anyMember) found.push_back(group);
        }
        // Grouped lists are sorted by name unless the query says otherwise; playlists are left in
        // the library's order.
        if (grouping.empty()) grouping = kKRXDataPropertyName;
    }
    sortObjects(found, grouping, ascending);
    if (totalCount) *totalCount = found.size();
    return sliceToResults(found, range);
}

pf::Value KRXLibraryDataClient::photoDatabaseResults(size_t* totalCount) const {
    // Kept for the whole call, so the library that was tested is the one that is read.
    pf::Ref<KRXDataLibrary> library = this->library();
    if (!library || !library->hasPhotoDatabase()) return {};
    // The whole database whatever the filters ask: the receiver reads what it needs of it.
    auto item = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(const_cast<KRXLibraryDataClient*>(this)));
    item->setValueWithoutTransactionForProperty(pf::Value(library->photoDatabase()), kKRXDataPropertyPhotoDB);
    if (totalCount) *totalCount = 1;
    // One item in an array, the shape of other results; the query's range is not applied.
    return pf::Value::array({pf::Value(item)});
}

// The search runs on the calling thread, and the queue and handler are just passed on to
// completeQuery. The connection is tested here only: resultsForQuery and objectsForQuery answer
// from the library whatever the status.
void KRXLibraryDataClient::executeQueryWithCompletionQueueCompletionHandler(
    const pf::Ref<KRXDataQuery>& query, const pf::Ref<pf::DispatchQueue>& queue,
    const CompletionHandler& handler) {
    if (status() != kKRXDataClientStatusConnected) {
        completeQuery(query.get(), kKRXDataQueryStatusFailed, queue, handler);
        return;
    }
    pf::Value results = resultsForQuery(*query);
    // Null fails the query, while an empty array goes on and finishes it.
    if (results.isNull()) {
        completeQuery(query.get(), kKRXDataQueryStatusFailed, queue, handler);
        return;
    }
    // Stored before the query is completed, so the results are in place when its end is reported.
    query->setResults(std::move(results));
    completeQuery(query.get(), kKRXDataQueryStatusFinished, queue, handler);
}
