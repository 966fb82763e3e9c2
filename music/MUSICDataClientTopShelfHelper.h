#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <string>
#include <vector>

class KRXDataClient;
class KRXDataItem;
class KRXDataQuery;
class KRXDataType;

// The Music top shelf's queries of a library: the items recently added and those recently played
// (one per album, newest first, at most 25), and an album's collection for Play. A new request of
// a kind cancels the one before; each request answers at most once, and never after it was
// cancelled or the helper went away. Answers come on the main thread. Main thread.
class MUSICDataClientTopShelfHelper final : public pf::Object {
public:
    using ItemsHandler = std::function<void(std::vector<pf::Ref<KRXDataItem>> items)>;
    using AlbumsHandler = std::function<void(pf::Value albums)>;
    static constexpr size_t kMostItems = 25;
    static constexpr uint64_t kQueriedItems = 100;

    MUSICDataClientTopShelfHelper();

    // Cancels every query under way; with a type, a client and a handler, asks for the items of
    // that type added and played lately. The handler gets none when the library has none.
    void queryDataWithMediaTypeDataClientCompletionHandler(const pf::Ref<KRXDataType>& type,
                                                           const pf::Ref<KRXDataClient>& client, ItemsHandler handler);
    // Cancels an album query under way; with an album ID, asks for that album's collection. The
    // handler runs only for an answer with results.
    void queryAlbumWithAlbumIDDataClientCompletionHandler(const pf::Value& albumID,
                                                          const pf::Ref<KRXDataClient>& client, AlbumsHandler handler);

    // What a top shelf asks of each library item: what its posters show and its playback needs,
    // and a rental's dates (the Computers shelf shows rentals too).
    static std::vector<std::string> shelfItemProperties();
    // The items query of a type for the shelf, before its date property is added.
    static pf::Ref<KRXDataQuery> newBaseQuery(const pf::Ref<KRXDataType>& type);
    // One item per album, the date-added answer's item before the date-played one, by recency,
    // at most 25.
    static std::vector<pf::Ref<KRXDataItem>> itemsToShow(const pf::Value& addedResults, const pf::Value& playedResults);

    bool queryResultsParseable() const { return _queryResultsParseable; }
    const pf::Ref<KRXDataType>& mediaType() const { return _mediaType; }
    bool isQuerying() const { return _dateAddedQuery || _datePlayedQuery; }
    bool isQueryingAlbum() const { return bool(_albumQuery); }

private:
    class Context;
    ~MUSICDataClientTopShelfHelper() override;

    void _cancelDateQueries();
    void _cancelAlbumQuery();
    void _submitDateQuery(pf::Ref<KRXDataQuery>& slot, const char* dateProperty, const pf::Ref<KRXDataType>& type,
                          KRXDataClient& client);
    void _submit(const pf::Ref<KRXDataQuery>& query, KRXDataClient& client);
    void _itemsQueryComplete();
    void _albumQueryComplete();
    static void _queryCompleted(KRXDataQuery* query, void* context);

    pf::Ref<KRXDataQuery> _dateAddedQuery, _datePlayedQuery, _albumQuery;
    bool _queryResultsParseable = false;
    pf::Ref<KRXDataType> _mediaType;
    ItemsHandler _queryCompletionHandler;
    AlbumsHandler _albumQueryCompletionHandler;
    pf::Ref<Context> _context;
};
