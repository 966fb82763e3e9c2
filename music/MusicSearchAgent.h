#pragma once

#include "ui/widgets/KRXSearchAgent.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class GXAsyncTask;
class GXAsyncTaskContext;
class GXController;
class KRXDataClient;
class KRXDataQuery;
class PlayHandler;
namespace pf {
class Notification;
}

// The back end of the music search screen: artists, albums, playlists and songs whose names
// match the typed term, each group a provider under a labelled divider.
//
// The library is asked only once per first character: a one-character term (or a new first
// character) starts a pass of four queries, one per group, for everything matching that
// character; a longer term is answered by narrowing the cached results of a shorter one in
// memory, on a worker, without asking the library again. Groups are shown in the pass's order
// (the screen's presentation order first): one that finishes early waits for those before it.
// Main thread, apart from the filtering task, which works on copies of the cached lists.
class MusicSearchAgent final : public KRXSearchAgent {
public:
    static constexpr const char* kArtistsProviderName = "ArtistsProviderName";
    static constexpr const char* kAlbumsProviderName = "AlbumsProviderName";
    static constexpr const char* kPlaylistsProviderName = "PlaylistsProviderName";
    static constexpr const char* kSongsProviderName = "SongsProviderName";
    static constexpr const char* kFoldersFilteredKey = "foldersFiltered";
    static constexpr const char* kTaskContextName = "MusicSearchTaskContext";

    static const std::vector<std::string>& defaultProviderPriorityOrder();
    static pf::Ref<MusicSearchAgent> searchAgent(pf::Ref<KRXDataClient> dataClient, uint32_t clientType);
    MusicSearchAgent(pf::Ref<KRXDataClient> dataClient, uint32_t clientType);

    // The music search screen over the library. Its history is the one of the library's kind
    // (MusicController::textEntryHistoryClientForClientType), whatever the caller asks for.
    static pf::Ref<GXController> searchControllerForClient(const pf::Ref<KRXDataClient>& client, uint32_t clientType);

    void searchIgnoringCache(const std::string& term, bool ignoringCache) override;
    int64_t cacheSize() const override { return 255; }
    bool showRecentSearches() const override { return false; }
    std::string searchKindName() const override { return "MusicSearchAgent"; }
    KRXSearchContextMenuUtility* contextMenuUtility() const override;
    bool handlePlayForObject(const pf::Value& object) override;

    KRXDataClient* dataClient() const { return _dataClient.get(); }
    uint32_t clientType() const { return _clientType; }
    bool dataClientSearchInProgress() const { return _dataClientSearchInProgress; }
    const std::vector<std::string>& fullProviderPriorityOrder() const { return _fullProviderPriorityOrder; }
    PlayHandler* playHandler() const { return _playHandler.get(); }
    // The groups of the pass under way that have finished, by provider name.
    const std::map<std::string, pf::Value>& inFlightQueryResultsByProviderName() const {
        return _inFlightQueryResultsByProviderName;
    }

    // The objects whose name starts with the term, then those with a word that starts with it,
    // each part in the objects' order (case aside); others are left out. Any thread.
    static pf::Value filterDataForSearchTerm(const pf::Value& objects, const std::string& term);
    // A group's result lists, as the filtering task gets and gives them: [{name, objects}].
    // The group lists of a cached result (null markers left out), and the narrowed ones of a
    // term (groups left without objects dropped). Any thread.
    static pf::Value groupsOfResults(const pf::Value& results);
    static pf::Value filterGroupsForSearchTerm(const pf::Value& groups, const std::string& term);

private:
    ~MusicSearchAgent() override;

    enum Group { kArtists, kAlbums, kPlaylists, kSongs, kGroupCount };

    void _search();
    void _dataClientSearch();
    void _submitGroupQuery(Group group);
    pf::Ref<KRXDataQuery> _newQueryForGroup(Group group) const;
    void _groupQueryComplete(Group group, const pf::Ref<KRXDataQuery>& query);
    void _providerNamedCompletedWithResults(const std::string& name, pf::Value provider);
    void _startSearchTask();
    void _searchFilteringComplete(pf::Notification* notification);
    void _postSearchResults(const pf::Value& results, const std::string& term, bool complete);
    pf::Value _providerForSearchResults(const pf::Value& objects, const std::string& name) const;

    pf::Ref<KRXDataClient> _dataClient;
    uint32_t _clientType;
    std::string _initialSearchTerm;
    std::string _searchTerm;
    pf::Ref<KRXDataQuery> _groupQueries[kGroupCount];
    pf::Ref<GXAsyncTaskContext> _taskContext;
    // The filtering tasks under way, with their term and whether their source was a finished pass.
    struct Filtering {
        std::string term;
        bool complete = false;
    };
    std::map<const GXAsyncTask*, std::pair<pf::Ref<GXAsyncTask>, Filtering>> _tasks;
    pf::Ref<PlayHandler> _playHandler;
    std::map<std::string, pf::Value> _inFlightQueryResultsByProviderName;
    bool _dataClientSearchInProgress = false;
    std::vector<std::string> _fullProviderPriorityOrder;
};
