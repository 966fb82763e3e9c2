// Remote apps' long polls and the play queue's edits.
//
// BM_HeldStatusAfterABurst: ten keep-alive connections hold "playstatusupdate"; one burst of
// three player changes answers all ten (0.1 s after the burst, the coalescing wait, which is
// left out of the time). The reference is ten plain "getproperty" answers on the same
// connections: the ratio is what answering a held poll costs over a plain request.
//
// BM_QueueEdits: enqueue, remove and move on a 10,000-item track list, each against one copy of
// its asset list, the floor of every edit (each builds its new list whole).

#include "bench/Compare.h"
#include "bench/KeepAliveConnection.h"
#include "bench/SharingBenchBox.h"
#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "mediacore/discovery/TapdeckServices.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "mediacore/sharing/ShCoreSharingServices.h"
#include "mediacore/sharing/ShServer.h"
#include "music/KRXPlayQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/server/KRXServerRequestHandler.h"


#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using vbench::pumpUntil;

using Clock = std::chrono::steady_clock;
constexpr int kPolls = 10;
constexpr int kTrackListLength = 10000;

class PairedRemotes final : public TapdeckServices {
public:
    bool isPairedRemote(AppContext*, uint64_t) override { return true; }
};

// A keep-alive connection of a remote app with its session.
class Connection {
public:
    explicit Connection(uint16_t port) : _connection(port) {}
    void send(const std::string& path) { _connection.send(path, "Viewer-Only-Client: 1\r\n"); }
    std::string receive() { return _connection.receive(); }
    std::string get(const std::string& path) {
        send(path);
        return receive();
    }
    std::string session;

private:
    vbench::KeepAliveConnection _connection;
};

struct Box {
    uint16_t port = 0;
    AppContext* context = nullptr;
    ShServer* server = nullptr;
    std::vector<std::unique_ptr<Connection>> connections;
};

Box& box() {
    static Box* made = [] {
        auto* b = new Box();
        vbench::makeBoxRootWithBundle("/tmp/dacp-status-XXXXXX");
        static vbench::BenchDevice device;
        static PairedRemotes remotes;
        TapdeckSetServices(&remotes);
        ShCoreSharingServices::shared().settings().port = 0;
        ShCoreSharingServices::shared().settings().loopbackOnly = true;
        b->context = VQLumoraContext::lumoraContext();
        if (!b->context) std::abort();
        VQLumoraContext::sharedInstance()->initializeServer();
        (void)KRXServerRequestHandler::sharedInstance();
        b->server = ShServerGetContextServer(b->context);
        if (!b->server) std::abort();
        b->port = b->server->port();
        // One remote per connection: a pairing's new login ends its earlier session.
        for (int i = 0; i < kPolls; ++i) {
            b->connections.push_back(std::make_unique<Connection>(b->port));
            Connection* connection = b->connections.back().get();
            std::atomic<bool> done{false};
            std::string login;
            std::thread worker([&] {
                char guid[32];
                std::snprintf(guid, sizeof guid, "0x%016X", 0x1000 + i);
                login = connection->get(std::string("/login?pairing-guid=") + guid);
                done = true;
            });
            pumpUntil([&] { return done.load(); });
            worker.join();
            connection->session = vbench::loginSessionID(login);
        }
        return b;
    }();
    return *made;
}

// Ten answers on the ten connections, each read on its own thread while the main loop serves.
double answerAll(const std::function<void(Connection&)>& ask, const std::function<void()>& trigger,
                 double leftOut) {
    Box& b = box();
    std::atomic<int> answered{0};
    std::vector<std::thread> readers;
    size_t heldBefore = b.server->heldRequestCount();
    for (auto& connection : b.connections) ask(*connection);
    if (trigger) pumpUntil([&] { return b.server->heldRequestCount() >= heldBefore + kPolls; });
    auto start = Clock::now();
    for (auto& connection : b.connections)
        readers.emplace_back([&, c = connection.get()] {
            if (c->receive().empty()) std::abort();
            ++answered;
        });
    if (trigger) trigger();
    pumpUntil([&] { return answered.load() == kPolls; });
    for (auto& reader : readers) reader.join();
    return std::chrono::duration<double>(Clock::now() - start).count() - leftOut;
}

void BM_HeldStatusAfterABurst(benchmark::State& state) {
    Box& b = box();
    vbench::compareMeasuredRounds(
        state,
        [&] {
            const std::string revision = std::to_string(LMServerGetPlayStatusRevision(b.context));
            return answerAll([&](Connection& c) {
                                 c.send("/ctrl-int/1/playstatusupdate?session-id=" + c.session + "&revision-number=" + revision);
                             },
                             [] {
                                 auto center = pf::NotificationCenter::defaultCenter();
                                 for (const char* change : {GXMPStateChanged, GXMPCurrentAssetChanged, GXMPVolumeChanged})
                                     center->postNotificationNameObject(change, nullptr);
                             },
                             0.1);
        },
        [&] {
            return answerAll([&](Connection& c) {
                                 c.send("/ctrl-int/1/getproperty?session-id=" + c.session +
                                        "&properties=dacp.playerstate,dacp.nowplaying");
                             },
                             nullptr, 0);
        },
        3.0);
}
BENCHMARK(BM_HeldStatusAfterABurst)->Iterations(20)->Unit(benchmark::kMillisecond);

class Song final : public GXBaseMediaAsset {
public:
    Song() : GXBaseMediaAsset(nullptr) {}

private:
    ~Song() override = default;
};

HNAVPlaylist::MediaList songs(int count) {
    HNAVPlaylist::MediaList list;
    for (int i = 0; i < count; ++i) {
        auto song = pf::make<Song>();
        list.push_back(pf::IRef<GXMediaAsset>(pf::Ref<pf::Object>(song), song.get()));
    }
    return list;
}

void BM_QueueEdits(benchmark::State& state) {
    const HNAVPlaylist::MediaList list = songs(kTrackListLength);
    const HNAVPlaylist::MediaList added = songs(1);
    auto playlist = HNAVPlaylist::initWithIndexInMediaList(0, list);
    HNAVPlaylist::MediaList copy;
    vbench::compareRounds(
        state,
        [&] {
            playlist->enqueueItemsAction(added, KRXPlayQueueActionAddToQueue);
            playlist->moveObjectAtIndexToIndex(1, 5000);
            playlist->removeAssetAtIndex(5000);
        },
        [&] {
            for (int i = 0; i < 3; ++i) {
                copy = list;
                benchmark::DoNotOptimize(copy.data());
            }
        },
        3.0);
    // The posted changes are dropped with the loop's next turn.
    pf::RunLoop::main()->runOnce(0);
}
BENCHMARK(BM_QueueEdits)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
