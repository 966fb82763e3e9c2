// The box's DAAP items reply under load: a 50,000-track cloud library served by the media core's
// own server, fetched for a while over four keep-alive connections with a 10-field meta list,
// plain and gzipped, plain with the library's revision moved before every request (so that the
// server keeps no answer and each goes to the library, which finds its values unchanged), and
// plain with one track renamed in place as well (so that each listing writes one item anew). The
// reference is the same bytes, captured once and answered at once by the same server through a
// DAAP handler that only replies: the ratio is what building the reply from the library costs on
// top of the server's own work. Prints requests/s and p99 latency of each, and the ratios of both.
// DAAP_ITEMS_SECONDS sets the time of each run (10 s).

#include "bench/Compare.h"
#include "bench/KeepAliveConnection.h"
#include "bench/SharingBenchBox.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "mediacore/sharing/ShCoreSharingServices.h"
#include "mediacore/sharing/ShServer.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/server/KRXServerDAAPRequestHandler.h"
#include "tests/sharing/DAAPLibraryFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using vbench::pumpUntil;

using Clock = std::chrono::steady_clock;

constexpr int kTracks = 50000;
constexpr int kConnections = 4;
const char kMeta[] =
    "dmap.itemid,dmap.itemname,daap.songartist,daap.songalbum,daap.songtime,daap.songtracknumber,"
    "daap.songgenre,daap.songalbumid,daap.songartistid,daap.songcomposer";

// A keep-alive connection that sends one request and reads its whole answer.
class Connection {
public:
    explicit Connection(uint16_t port) : _connection(port) {}
    // The body, or an empty text when the answer is not a 200.
    std::string get(const std::string& path, bool gzip) {
        return _connection.get(path, gzip ? "Accept-Encoding: gzip\r\n" : "");
    }

private:
    vbench::KeepAliveConnection _connection;
};

// Answers every DAAP request with the captured reply, at once.
class StaticHandler final : public KRXServerDAAPRequestHandler {
public:
    explicit StaticHandler(pf::Value body) : _body(std::move(body)) {}
    void handleDAAPRequest(KRXServerRequest* request) override {
        LMServerRequestRespond(VQLumoraContext::lumoraContext(), request, 200, pf::Value(), _body,
                               pf::Value("application/x-dmap-tagged"), true, false, 0);
    }

private:
    ~StaticHandler() override = default;
    pf::Value _body;
};

// Moves the server's database revision, as a library change does, before the real handler
// answers: every request finds its last answer out of date.
class RevisingHandler final : public KRXServerDAAPRequestHandler {
public:
    explicit RevisingHandler(pf::Ref<KRXServerDAAPRequestHandler> real) : _real(std::move(real)) {}
    void handleDAAPRequest(KRXServerRequest* request) override {
        AppContext* context = VQLumoraContext::lumoraContext();
        if (LMServerNotifyDatabaseChanged(context, LMServerGetDatabaseRevision(context) + 1) != 0) std::abort();
        _real->handleDAAPRequest(request);
    }

private:
    ~RevisingHandler() override = default;
    pf::Ref<KRXServerDAAPRequestHandler> _real;
};

// Renames one track in place (another of the same length, in turn) and moves the revision, as an
// edit made elsewhere does, before the real handler answers: every listing writes one item anew
// and takes the others from the last.
class EditingHandler final : public KRXServerDAAPRequestHandler {
public:
    // `revising` moves the revision and answers.
    EditingHandler(pf::Ref<KRXServerDAAPRequestHandler> revising, pf::Value items)
        : _revising(std::move(revising)), _items(std::move(items)) {}
    void handleDAAPRequest(KRXServerRequest* request) override {
        auto item = _items[_next++ % _items.count()].objectValueAs<KRXDataObject>();
        std::string name = item->valueForProperty(kKRXDataPropertyName).stringValue();
        if (!name.empty()) name.back() = name.back() == 'x' ? 'y' : 'x';
        item->setValueForProperty(pf::Value(name), kKRXDataPropertyName);
        _revising->handleDAAPRequest(request);
    }

private:
    ~EditingHandler() override = default;
    pf::Ref<KRXServerDAAPRequestHandler> _revising;
    pf::Value _items;
    size_t _next = 0;
};

struct Box {
    uint16_t port = 0;
    std::string session;
    pf::Ref<KRXServerDAAPRequestHandler> real;
    pf::Ref<KRXServerDAAPRequestHandler> captured;
    pf::Ref<KRXServerDAAPRequestHandler> revising;
    pf::Ref<KRXServerDAAPRequestHandler> editing;
};

template <typename T> T onWorker(const std::function<T()>& work) {
    std::atomic<bool> finished{false};
    T result{};
    std::thread worker([&] {
        result = work();
        finished = true;
    });
    pumpUntil([&] { return finished.load(); });
    worker.join();
    return result;
}

Box& box() {
    static Box* made = [] {
        auto* b = new Box();
        vbench::makeBoxRootWithBundle("/tmp/daap-items-XXXXXX");
        static vbench::BenchDevice device;
        ShCoreSharingServices::shared().settings().port = 0;
        ShCoreSharingServices::shared().settings().loopbackOnly = true;
        AppContext* context = VQLumoraContext::lumoraContext();
        if (!context) std::abort();
        auto cloud = KRXCloudDataClient::cloudDataClient();
        (void)shtest::DAAPLibraryFixture::fill(*cloud->library(), kTracks);
        std::fprintf(stderr, "daap_items: %d tracks loaded\n", kTracks);
        cloud->connect();
        pumpUntil([&] { return cloud->musicSyncStatus() == KRXCloudDataClient::kSyncReady; });
        VQLumoraContext::sharedInstance()->initializeServer();
        ShServer* server = ShServerGetContextServer(context);
        if (!server) std::abort();
        b->port = server->port();
        std::string login = onWorker<std::string>([&] { return Connection(b->port).get("/login", false); });
        b->session = vbench::loginSessionID(login);
        b->real = KRXServerDAAPRequestHandler::sharedInstance();
        std::string body = onWorker<std::string>([&] {
            return Connection(b->port).get("/databases/1/items?session-id=" + b->session + "&meta=" + kMeta, false);
        });
        if (body.empty()) std::abort();
        std::fprintf(stderr, "daap_items: the items reply is %zu bytes\n", body.size());
        b->captured = pf::make<StaticHandler>(pf::Value::data(body.data(), body.size()));
        b->revising = pf::make<RevisingHandler>(b->real);
        auto everyItem = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
        b->editing = pf::make<EditingHandler>(b->revising, cloud->resultsForQuery(*everyItem));
        // Every row answers the captured bytes.
        std::string revised = onWorker<std::string>([&] {
            KRXServerDAAPRequestHandler::setSharedInstance(b->revising);
            std::string answer =
                Connection(b->port).get("/databases/1/items?session-id=" + b->session + "&meta=" + kMeta, false);
            KRXServerDAAPRequestHandler::setSharedInstance(b->real);
            return answer;
        });
        if (revised != body) std::abort();
        return b;
    }();
    return *made;
}

double runSeconds() {
    const char* text = std::getenv("DAAP_ITEMS_SECONDS");
    double seconds = text ? std::atof(text) : 10;
    return seconds > 0 ? seconds : 10;
}

struct Load {
    double requestsPerSecond = 0;
    double p99Milliseconds = 0;
};

// Four connections ask in turn for the items for `seconds`; the main loop serves them.
Load load(const pf::Ref<KRXServerDAAPRequestHandler>& handler, bool gzip, double seconds) {
    Box& b = box();
    KRXServerDAAPRequestHandler::setSharedInstance(handler);
    const std::string path = "/databases/1/items?session-id=" + b.session + "&meta=" + kMeta;
    std::mutex lock;
    std::vector<double> latencies;
    std::atomic<int> running{kConnections};
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> clients;
    for (int c = 0; c < kConnections; ++c) {
        clients.emplace_back([&] {
            Connection connection(b.port);
            std::vector<double> own;
            while (Clock::now() < end) {
                auto start = Clock::now();
                if (connection.get(path, gzip).empty()) std::abort();
                own.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            std::lock_guard<std::mutex> guard(lock);
            latencies.insert(latencies.end(), own.begin(), own.end());
            --running;
        });
    }
    pumpUntil([&] { return running.load() == 0; });
    for (auto& client : clients) client.join();
    KRXServerDAAPRequestHandler::setSharedInstance(b.real);
    Load result;
    if (latencies.empty()) return result;
    std::sort(latencies.begin(), latencies.end());
    result.requestsPerSecond = double(latencies.size()) / seconds;
    result.p99Milliseconds = latencies[std::min(latencies.size() - 1, size_t(double(latencies.size()) * 0.99))];
    return result;
}

// `target`: the ratio both of time per request and of p99 latency are meant to stay within (0:
// reported only).
void itemsUnderLoad(benchmark::State& state, const pf::Ref<KRXServerDAAPRequestHandler>& ourHandler, bool gzip,
                    double target) {
    Box& b = box();
    const double seconds = runSeconds();
    Load ours, reference;
    for (auto _ : state) {
        ours = load(ourHandler, gzip, seconds);
        reference = load(b.captured, gzip, seconds);
    }
    state.counters["ours_requests_per_s"] = ours.requestsPerSecond;
    state.counters["ours_p99_ms"] = ours.p99Milliseconds;
    state.counters["reference_requests_per_s"] = reference.requestsPerSecond;
    state.counters["reference_p99_ms"] = reference.p99Milliseconds;
    // Time per request, ours over the reference's.
    state.counters["ratio"] = ours.requestsPerSecond > 0 ? reference.requestsPerSecond / ours.requestsPerSecond : 0;
    state.counters["p99_ratio"] =
        reference.p99Milliseconds > 0 ? ours.p99Milliseconds / reference.p99Milliseconds : 0;
    if (target > 0) state.counters["target"] = target;
}

void BM_DAAPItems(benchmark::State& state) { itemsUnderLoad(state, box().real, false, 3); }
void BM_DAAPItemsGzip(benchmark::State& state) { itemsUnderLoad(state, box().real, true, 3); }
void BM_DAAPItemsRevisionMoves(benchmark::State& state) { itemsUnderLoad(state, box().revising, false, 3); }
BENCHMARK(BM_DAAPItems)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DAAPItemsGzip)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DAAPItemsRevisionMoves)->Iterations(1)->Unit(benchmark::kSecond);
// Reported only: what a listing costs when an item did change.
void BM_DAAPItemsOneItemChanges(benchmark::State& state) { itemsUnderLoad(state, box().editing, false, 0); }
BENCHMARK(BM_DAAPItemsOneItemChanges)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
