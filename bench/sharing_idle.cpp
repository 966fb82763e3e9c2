// The sharing server beside idle connections: four keep-alive clients fetch "server-info" while
// 1,000 connections from 100 loopback addresses sit open without a word, against the same four
// clients with no idle connections. The ratio of the request rates (with idle / without) is meant
// to stay at 0.8 or above: a waiting connection costs a watched descriptor, not a worker.

#include "bench/Compare.h"
#include "bench/KeepAliveConnection.h"
#include "bench/SharingBenchBox.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "mediacore/sharing/ShCoreSharingServices.h"
#include "mediacore/sharing/ShServer.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/server/KRXServerRequestHandler.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using vbench::pumpUntil;

constexpr int kClients = 4;
constexpr int kRequestsPerClient = 1000;
constexpr int kIdle = 1000;
constexpr int kIdleAddresses = 100;

struct Box {
    ShServer* server = nullptr;
    std::vector<std::unique_ptr<vbench::KeepAliveConnection>> clients;
};

uint32_t connectionsHeld(ShServer* server) { return server->connectionCount(); }

Box& box() {
    static Box* made = [] {
        // Two descriptors for each idle connection, the client's and the server's.
        rlimit limit{};
        if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
            limit.rlim_cur = limit.rlim_max;
            (void)setrlimit(RLIMIT_NOFILE, &limit);
        }
        auto* b = new Box();
        vbench::makeBoxRootWithBundle("/tmp/sharing-idle-XXXXXX");
        static vbench::BenchDevice device;
        ShServerSettings& settings = ShCoreSharingServices::shared().settings();
        settings.port = 0;
        settings.loopbackOnly = true;
        // The idle connections stay for the whole benchmark.
        settings.requestHeadSeconds = 3600;
        settings.connectionLimit = 2 * kIdle;
        AppContext* context = VQLumoraContext::lumoraContext();
        if (!context) std::abort();
        VQLumoraContext::sharedInstance()->initializeServer();
        (void)KRXServerRequestHandler::sharedInstance();
        b->server = ShServerGetContextServer(context);
        if (!b->server || b->server->connectionLimit() < kIdle + kClients) std::abort();
        for (int i = 0; i < kClients; ++i)
            b->clients.push_back(std::make_unique<vbench::KeepAliveConnection>(b->server->port()));
        return b;
    }();
    return *made;
}

// Connections that say nothing, ten from each address, all held by the server on return. They
// are opened a hundred at a time, each hundred taken by the server before the next, so that the
// listening socket's queue (128) never overflows into the client's one-second retry.
std::vector<int> openIdle(Box& b) {
    std::vector<int> sockets;
    uint32_t before = connectionsHeld(b.server);
    for (int i = 0; i < kIdle; ++i) {
        if (i % 100 == 0) pumpUntil([&] { return connectionsHeld(b.server) >= before + uint32_t(i); });
        int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 0x100 * uint32_t(1 + i % kIdleAddresses));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(b.server->port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            std::abort();
        sockets.push_back(socket);
    }
    pumpUntil([&] { return connectionsHeld(b.server) >= before + kIdle; });
    return sockets;
}

void closeIdle(Box& b, std::vector<int>& sockets) {
    uint32_t before = connectionsHeld(b.server);
    for (int socket : sockets) ::close(socket);
    sockets.clear();
    pumpUntil([&] { return connectionsHeld(b.server) + kIdle <= before; });
}

// The four clients' requests, each client on its own thread while the main loop serves.
double fetchAll(Box& b) {
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    auto start = std::chrono::steady_clock::now();
    for (auto& client : b.clients)
        threads.emplace_back([&, c = client.get()] {
            for (int i = 0; i < kRequestsPerClient; ++i)
                if (c->get("/server-info").empty()) std::abort();
            ++done;
        });
    pumpUntil([&] { return done.load() == kClients; });
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto& thread : threads) thread.join();
    return seconds;
}

void BM_ServerInfoBesideIdleConnections(benchmark::State& state) {
    Box& b = box();
    vbench::compareMeasuredRounds(
        state,
        [&] {
            std::vector<int> idle = openIdle(b);
            double seconds = fetchAll(b);
            closeIdle(b, idle);
            return seconds;
        },
        [&] { return fetchAll(b); }, 1.25);
    const double requests = double(kClients * kRequestsPerClient);
    double ours = state.counters["ours_ms"], reference = state.counters["reference_ms"];
    state.counters["requests_per_second"] = ours > 0 ? requests / (ours / 1e3) : 0;
    state.counters["reference_requests_per_second"] = reference > 0 ? requests / (reference / 1e3) : 0;
    state.counters["rate_ratio"] = ours > 0 ? reference / ours : 0;
    state.counters["rate_target"] = 0.8;
}
BENCHMARK(BM_ServerInfoBesideIdleConnections)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
