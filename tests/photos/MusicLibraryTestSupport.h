#pragma once

// Music libraries for the slideshow's tests: an in-memory library on a listed server, with a
// client that connects as the test says, the Lanshare manager's connection and the music
// library's playlist songs.

#include "photos/MusicPlaylistQueriesInterface.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "platform/services/KRXLibraryDataClient.h"
#include "settings/store/GXOstrelSlideshowMusicSetting.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/support/LibraryClients.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace musictest {

// A library's client that connects as the test says and keeps the queries it is asked.
class MusicClient final : public vtest::ConnectingLibraryClient {
public:
    MusicClient(uint32_t type, pf::Ref<KRXDataLibrary> library, Connect connect)
        : vtest::ConnectingLibraryClient("music", type, std::move(library), connect) {}
    std::vector<pf::Ref<KRXDataQuery>> asked() const {
        std::lock_guard lock(_lock);
        return _asked;
    }

protected:
    ~MusicClient() override = default;
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        {
            std::lock_guard lock(_lock);
            _asked.push_back(query);
        }
        KRXLibraryDataClient::executeQueryWithCompletionQueueCompletionHandler(query, queue, handler);
    }

private:
    mutable std::mutex _lock;
    std::vector<pf::Ref<KRXDataQuery>> _asked;
};

using Lanshare = vtest::LanshareConnector;

// The music library's songs of a playlist: its items in order.
class PlaylistQueries final : public MusicPlaylistQueriesInterface {
public:
    pf::Ref<KRXDataQuery> newItemsQueryForPlaylist(const pf::Ref<KRXDataCollection>& playlist) override {
        asked.push_back(playlist);
        auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
            kKRXDataPropertyPlaylistID, kKRXDataQueryFilterOpEqual, playlist->valueForProperty(kKRXDataPropertyID)));
        return query;
    }
    std::vector<pf::Ref<KRXDataCollection>> asked;
};

// A library on a listed server for the test's lifetime: songs "One", "Two", "Three"; "Road" holds
// the first two, "Empty" none (a song playlist of its own kind, so it is still listed).
struct Library {
    Library(uint32_t serverType, MusicClient::Connect connect, std::string id = "den") {
        library = pf::make<KRXDataLibrary>();
        for (const char* name : {"One", "Two", "Three"})
            songs.push_back(library->addItem(pf::Value::dictionary({{kKRXDataPropertyName, name},
                                                                    {kKRXDataPropertyMediaType, kKRXDataTypeSong}})));
        road = library->addPlaylist(
            pf::Value::dictionary({{kKRXDataPropertyName, "Road"}, {kKRXDataPropertyIsFolderPlaylist, false}}),
            {songs[0], songs[1]});
        empty = library->addPlaylist(
            pf::Value::dictionary({{kKRXDataPropertyName, "Empty"},
                                   {kKRXDataPropertyMediaType, kKRXDataTypeSong},
                                   {kKRXDataPropertyIsFolderPlaylist, false}}),
            {});
        server = pf::make<KRXDataServer>("Den", pf::Value(id), serverType);
        // Listed as discovery lists a computer it has resolved.
        server->setServerStatus(kKRXDataServerStatusAvailable);
        uint32_t type = serverType == kKRXDataServerTypeNotServed ? kKRXDataClientTypeCloudMusic
                                                                  : kKRXDataClientTypeSharedLibrary;
        client = pf::make<MusicClient>(type, library, connect);
        server->registerDataClient(client);
        KRXDataServer::addServer(server);
    }
    ~Library() { KRXDataServer::removeServer(server); }
    // The settings' music choice of this library.
    void choose(uint64_t playlistID) const {
        auto setting = GXOstrelSlideshowMusicSetting::initWithServerPlaylistID(*server, pf::Value(playlistID));
        KRXSettingsFacade::sharedInstance()->setOstrelSlideshowMusicSetting(setting.get());
    }
    // The library's playlist with the identifier, as its client answers it.
    pf::Ref<KRXDataCollection> playlist(int64_t id) const {
        auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypePlaylists);
        for (const pf::Value& result : client->resultsForQuery(*query).arrayValue()) {
            auto collection = result.objectValueAs<KRXDataCollection>();
            if (collection && collection->valueForProperty(kKRXDataPropertyID).intValue() == id) return collection;
        }
        return nullptr;
    }

    pf::Ref<KRXDataLibrary> library;
    std::vector<int64_t> songs;
    int64_t road = 0, empty = 0;
    pf::Ref<KRXDataServer> server;
    pf::Ref<MusicClient> client;
};


}  // namespace musictest
