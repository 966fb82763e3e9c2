#pragma once

// Computers on the network for the Computers screens' tests: an in-memory library on a listed
// server whose client connects at once, answers as a computer's library does and keeps the
// queries it is asked.

#include "apps/computers/ComputersBrowsersInterface.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "tests/support/LibraryClients.h"
#include "ui/controllers/GXController.h"

#include <mutex>
#include <string>
#include <vector>

namespace computerstest {

// The screens the Computers screens open, none of them there; a test's double answers the ones
// it checks.
class NoBrowsers : public ComputersBrowsersInterface {
public:
    pf::Ref<GXController> musicMainControllerWithDataClient(const pf::Ref<KRXDataClient>&, uint32_t,
                                                             const std::string&, const std::string&) override {
        return nullptr;
    }
    pf::Ref<GXController> rentalsControllerWithDataClient(const pf::Ref<KRXDataClient>&, uint32_t) override {
        return nullptr;
    }
    pf::Ref<GXController> moviesControllerWithMediaTypeDataClient(const pf::Ref<KRXDataType>&,
                                                                   const pf::Ref<KRXDataClient>&, uint32_t) override {
        return nullptr;
    }
    pf::Ref<GXController> showsControllerWithMediaTypeDataClient(const pf::Ref<KRXDataType>&,
                                                                  const pf::Ref<KRXDataClient>&, uint32_t) override {
        return nullptr;
    }
    pf::Ref<GXController> showsControllerForShowWithID(const pf::Value&, const std::string&, bool,
                                                        const pf::Ref<KRXDataType>&, const pf::Ref<KRXDataClient>&,
                                                        uint32_t) override {
        return nullptr;
    }
    pf::Ref<GXController> songsControllerForAlbumWithID(const pf::Value&, const pf::Ref<KRXDataClient>&,
                                                         uint32_t) override {
        return nullptr;
    }
    void playObject(const pf::Value&) override {}
    pf::Ref<GXController> photoQueryControllerWithModeDataServerID(int32_t, const pf::Value&) override {
        return nullptr;
    }
};

// A computer's library client that connects at once and keeps the queries it is asked. It answers
// on the asking thread, so a screen settled on the main loop has its answers: on the client's work
// queue an answer could still be on its way when the test looked.
class RecordingClient final : public vtest::ConnectingLibraryClient {
public:
    RecordingClient(std::string name, pf::Ref<KRXDataLibrary> library)
        : vtest::ConnectingLibraryClient(std::move(name), kKRXDataClientTypeSharedLibrary, std::move(library),
                                         Connect::now) {}
    bool processQueryAsync(KRXDataQuery*) const override { return false; }
    std::vector<pf::Ref<KRXDataQuery>> asked(int32_t queryType) const {
        std::lock_guard lock(_lock);
        std::vector<pf::Ref<KRXDataQuery>> found;
        for (const auto& query : _asked)
            if (query->queryType() == queryType) found.push_back(query);
        return found;
    }

protected:
    ~RecordingClient() override = default;
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        {
            std::lock_guard lock(_lock);
            _asked.push_back(query);
        }
        if (query->queryType() != kKRXDataQueryTypeCollections || status() != kKRXDataClientStatusConnected)
            return KRXLibraryDataClient::executeQueryWithCompletionQueueCompletionHandler(query, queue, handler);
        // Albums carry their artwork, as a computer's library serves them.
        pf::Value results = resultsForQuery(*query);
        for (const pf::Value& result : results.arrayValue())
            if (auto album = result.objectValueAs<KRXDataCollection>())
                album->setValueWithoutTransactionForProperty(album->valueForProperty(kKRXDataPropertyName),
                                                             kKRXDataPropertyArtworkIdentifier);
        query->setResults(std::move(results));
        completeQuery(query.get(), kKRXDataQueryStatusFinished, queue, handler);
    }

private:
    mutable std::mutex _lock;
    std::vector<pf::Ref<KRXDataQuery>> _asked;
};

// Who plays what the screens play: the names of the items presented, in order; installed for its
// lifetime.
class PresentedItems final : public GXMediaPlayerManagerInterface {
public:
    PresentedItems() : _previous(shared()) { setShared(this); }
    ~PresentedItems() { setShared(_previous); }
    pf::Ref<GXMediaPlayer> activePlayer() override { return nullptr; }
    pf::Ref<GXMediaPlayer> videoPlayer() override { return nullptr; }
    void presentMediaAsset(const pf::IRef<GXMediaAsset>&, const pf::Value&) override {}
    void presentKRXMediaAsset(const pf::Ref<KRXDataItem>& item, const pf::Value&) override {
        names.push_back(item->valueForProperty(kKRXDataPropertyName).stringValue());
    }
    std::vector<std::string> names;

private:
    GXMediaPlayerManagerInterface* _previous;
};

// A special playlist: its kind, how many items it holds and, for movies, the kinds it lists.
struct Special {
    int64_t kind;
    int64_t count = 1;
    std::vector<pf::Ref<KRXDataType>> listing = {};
};

// A computer on the network whose library holds the special playlists (and an album per kind of
// media, for the previews).
struct Computer {
    Computer(const std::string& name, uint64_t machineID, const std::vector<Special>& specials,
             uint32_t serverType = kKRXDataServerTypeLibrary, bool sampleAlbums = true) {
        library = pf::make<KRXDataLibrary>();
        for (const auto& [album, type] : std::vector<std::pair<const char*, pf::Ref<KRXDataType>>>{
                 {"Blue", kKRXDataTypeSong}, {"Heat", kKRXDataTypeMovie}, {"Birthday", kKRXDataTypeHomeVideo}})
            if (sampleAlbums)
            library->addItem(pf::Value::dictionary({{kKRXDataPropertyName, std::string(album) + " 1"},
                                                    {kKRXDataPropertyCollectionName, album},
                                                    {kKRXDataPropertyMediaType, type}}));
        for (const Special& special : specials) {
            pf::Value::Array listing;
            for (const auto& type : special.listing) listing.emplace_back(type);
            library->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "special"},
                                                        {kKRXDataPropertyPlaylistKind, special.kind},
                                                        {kKRXDataPropertyCollectionCount, special.count},
                                                        {kKRXDataPropertyPlaylistMediaTypeListing, pf::Value(listing)}}),
                                 {});
        }
        serverID = pf::Value(pf::make<KRXLNSDataServerID>(machineID, 1, name));
        server = pf::make<KRXDataServer>(name, serverID, serverType);
        server->setServerStatus(kKRXDataServerStatusAvailable);
        client = pf::make<RecordingClient>(name, library);
        server->registerDataClient(client);
        KRXDataServer::addServer(server);
    }
    ~Computer() { KRXDataServer::removeServer(server); }

    pf::Ref<KRXDataLibrary> library;
    pf::Value serverID;
    pf::Ref<KRXDataServer> server;
    pf::Ref<RecordingClient> client;
};

}  // namespace computerstest
