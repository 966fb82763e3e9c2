#pragma once

#include "platform/services/KRXDataClient.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class KRXDataCollection;
class KRXDataItem;
class KRXDataLibrary;
class KRXDataObject;

// Query type 12 of a library client: the computer's photo database, one item holding its bytes
// under kKRXDataPropertyPhotoDB.
inline constexpr int32_t kKRXLibraryQueryTypePhotoDatabase = 12;

// The name of the one artist that the songs with an empty artist name make (not localized: the
// music lists match it exactly).
inline constexpr const char* kKRXDataUnknownArtistName = "Unknown Artist";

// A data client over an in-memory library, answering query types 1 (items), 2 (albums),
// 3 (artists), 4 (playlists), 5 (genres), 6 (composers) and 12 (the photo database, when the
// library holds one); other types fail with status 5, as does any query while the client is not
// connected.
//
// Items and playlists keep their identity while the library is unchanged. Albums, artists, genres
// and composers are collections made from the items' kKRXDataPropertyAlbumIDForItem (or album
// name), kKRXDataPropertyArtistName, kKRXDataPropertyGenre and kKRXDataPropertyComposer; every
// made collection and playlist counts its items (kKRXDataPropertyCollectionCount, a playlist's
// own count kept), and an album lasts as long as its tracks together. A filter
// on a collection's own name, ID or counts judges the collection; any other filter must be passed
// by one of its items (all such filters by the same item). An items query with an equality
// filter on kKRXDataPropertyPlaylistID answers that playlist's items in its order.
class KRXLibraryDataClient : public KRXDataClient {
public:
    KRXLibraryDataClient(std::string name, uint32_t clientType, pf::Ref<KRXDataLibrary> library);

    pf::Ref<KRXDataLibrary> library() const;
    void setLibrary(pf::Ref<KRXDataLibrary> library);

    // The answer to a query of types 1 to 6 (null for others): its results after sorting and the
    // range, and through `totalCount` how many matched before the range.
    pf::Value resultsForQuery(const KRXDataQuery& query, size_t* totalCount = nullptr) const;
    // The same objects for a reader that only reads them: no result list is made, and the whole
    // library's items, asked for without filter, order or range, come as they are kept. The
    // objects live as long as `hold`.
    struct FoundObjects {
        std::shared_ptr<const void> hold;
        const std::vector<const KRXDataObject*>* objects = nullptr;  // null: the query failed
        size_t total = 0;
        // The client's objects are plain items and collections made from the library: a value
        // one of them does not store, it does not have.
        bool storedValuesOnly = true;
        // The objects are the library's items as the client keeps them, in their order.
        bool wholeLibrary = false;
    };
    FoundObjects objectsForQuery(const KRXDataQuery& query) const;

    bool supportsProperty(const std::string& property) const override;
    // The library orders its results by any property.
    bool groupingSupportsProperty(const std::string&) const override { return true; }
    // The library holds a photo database.
    bool hasSharedPhotos() const override;

protected:
    ~KRXLibraryDataClient() override;

    void executeQueryWithCompletionQueueCompletionHandler(
        const pf::Ref<KRXDataQuery>& query, const pf::Ref<pf::DispatchQueue>& queue,
        const CompletionHandler& handler) override;

private:
    // What the library looks like to this client: objects made once per library revision.
    struct Catalogue {
        uint64_t revision = UINT64_MAX;
        std::vector<pf::Ref<KRXDataItem>> items;
        std::vector<const KRXDataObject*> itemObjects;  // the same items, for readers
        std::map<int64_t, size_t> itemIndexByID;
        std::vector<pf::Ref<KRXDataCollection>> playlists;
        std::map<int32_t, std::vector<pf::Ref<KRXDataCollection>>> groupsByQueryType;
    };

    std::shared_ptr<const Catalogue> catalogue() const;
    pf::Value photoDatabaseResults(size_t* totalCount) const;
    std::shared_ptr<const Catalogue> buildCatalogue(const pf::Ref<KRXDataLibrary>& library) const;

    mutable std::mutex _catalogueLock;
    pf::Ref<KRXDataLibrary> _library;
    mutable std::shared_ptr<const Catalogue> _catalogue;
};
