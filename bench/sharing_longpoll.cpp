// The sharing server's long polls: how long 50 held "update" polls take to be answered after one
// revision change, against 50 "update" requests answered at once on the same connections; and
// the parse of a query-heavy request against a bare "/databases".
#include "bench/Compare.h"
#include "mediacore/library/LMContext.h"
#include "mediacore/runtime/LMHTTPMessageWrappers.h"
#include "mediacore/runtime/LMRuntime.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/runtime/YBAppEvent.h"
#include "mediacore/sharing/KRXSharingAdapter.h"
#include "mediacore/sharing/LMShRequestParser.h"
#include "mediacore/sharing/ShAppEvents.h"
#include "mediacore/sharing/ShServer.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/RunLoop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both benchmarks share one lazily built rig: a running server on a loopback port and fifty
// logged-in keep-alive clients, each matched by index to its session. The clients are driven from
// the thread that pumps the main run loop, so waiting for an answer pumps instead of blocking.
// Server events come back through an installed handler that passes them to the adapter. A round
// has to read each answer it asked for, since a leftover would be taken as the answer to a later
// request.
constexpr int kPolls = 50;

const YBAppEventPair kEvents[] = {{kShServerEventClass, kShServerEventRequest},
                                  {kShServerEventClass, kShServerEventEnded}};

void pump() { pf::RunLoop::main()->runOnce(0.0005); }

// A keep-alive client connection.
struct Client {
    int socket = -1;
    std::string buffer;

    // The connect needs no pumping, as the kernel completes the handshake for a listening socket
    // before the server accepts it.
    explicit Client(uint16_t port) {
        socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) std::abort();
    }
    ~Client() { ::close(socket); }
    // HTTP/1.1 keeps the connection open unless told otherwise, so the next request can reuse the
    // socket without a Connection header. MSG_NOSIGNAL turns a closed peer into an error result
    // instead of a SIGPIPE.
    void send(const std::string& path) {
        std::string bytes = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        (void)!::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // The body of a whole answer once it has arrived, reading what is there; false before.
    bool answer(std::string* body, int waitMilliseconds) {
        for (;;) {
            size_t end = buffer.find("\r\n\r\n");
            if (end != std::string::npos) {
                // The header counts only if it lies before the blank line, so the same text in a
                // body is not matched; without it the length is 0. The 16 skips the header's name,
                // colon and space, and stoul stops at the carriage return.
                size_t at = buffer.find("Content-Length: ");
                size_t length = at != std::string::npos && at < end ? std::stoul(buffer.substr(at + 16)) : 0;
                // With the blank line at 80 and a length of 12, the answer is whole at 80 + 4 + 12
                // = 96 bytes. Only those are erased, so bytes after them stay for the next call.
                if (buffer.size() >= end + 4 + length) {
                    if (body) *body = buffer.substr(end + 4, length);
                    buffer.erase(0, end + 4 + length);
                    return true;
                }
            }
            pollfd entry = {socket, POLLIN, 0};
            if (::poll(&entry, 1, waitMilliseconds) <= 0) return false;
            char chunk[8192];
            ssize_t n = ::recv(socket, chunk, sizeof(chunk), 0);
            if (n <= 0) std::abort();
            buffer.append(chunk, size_t(n));
        }
    }
    // Pumps the main context until the answer is in.
    std::string await() {
        std::string body;
        while (!answer(&body, 0)) pump();
        return body;
    }
};

struct Rig {
    AppContext* context = nullptr;
    KRXSharingAdapter* adapter = nullptr;
    ShServer* server = nullptr;
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<std::string> sessions;

    Rig() {
        (void)LMRuntimeInitialize();
        if (!LMThreadingIsInitialized()) (void)LMThreadingInitialize();
        (void)YBAppEventInitialize();
        context = LMContextAlloc();
        adapter = new KRXSharingAdapter(context);
        ShServerSettings settings;
        // Port 0 lets the system choose a free port, which the clients read from port() after the
        // start.
        settings.port = 0;
        settings.loopbackOnly = true;
        settings.libraryClientLimit = kPolls;
        settings.connectionsPerPeer = 2 * kPolls;  // every client here comes from 127.0.0.1
        server = new ShServer(adapter, settings);
        (void)YBAppEventInstallHandlerFunction(kEvents, 2, [this](LMFourCharCode, LMFourCharCode id, size_t length,
                                                                  const void* data) {
            (void)ShEventDispatch(adapter, id, ShServerEventFromAppEvent(length, data));
        });
        if (server->start() != 0) std::abort();
        for (int i = 0; i < kPolls; ++i) {
            clients.push_back(std::make_unique<Client>(server->port()));
            clients.back()->send("/login");
            std::string body = clients.back()->await();
            size_t at = body.find("mlid");
            if (at == std::string::npos || body.size() < at + 12) std::abort();
            // The value lies behind a four-byte tag and a four-byte length, so it fills bytes 8 to
            // 11 counted from the tag. Big-endian bytes 00 00 01 02 give 258, kept as decimal text
            // for the query.
            const auto* b = reinterpret_cast<const uint8_t*>(body.data() + at + 8);
            sessions.push_back(std::to_string(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]));
        }
    }
    // The order matters: the clients hang up first, then the stopped server gets up to 4000 turns
    // of the loop to free its connection handlers before it is deleted. The event handler uses the
    // adapter, so it is removed before the adapter goes.
    ~Rig() {
        clients.clear();
        server->stop();
        for (int i = 0; i < 4000 && !server->allConnectionHandlersFree(); ++i) pump();
        delete server;
        (void)YBAppEventRemoveHandlers(kEvents, 2);
        delete adapter;
        LMContextFree(context);
    }

    std::string update(int i, uint32_t revision) {
        return "/update?session-id=" + sessions[size_t(i)] + "&revision-number=" + std::to_string(revision);
    }
    void awaitAll() {
        for (auto& client : clients) (void)client->await();
    }
};

// Held by a pointer that is not deleted, so no teardown runs at exit. The first call pays for the
// fifty logins, so both benchmarks make it before any timing.
Rig& rig() {
    static auto* shared = new Rig();
    return *shared;
}

void BM_WakeFiftyHeldPolls(benchmark::State& state) {
    Rig& r = rig();
    std::vector<double> ours, reference;
    for (auto _ : state) {
        uint32_t revision = r.server->currentRevision(150);
        // Ours: the polls wait; the clock runs from the revision change to the last answer.
        for (int i = 0; i < kPolls; ++i) r.clients[size_t(i)]->send(r.update(i, revision));
        while (r.server->heldRequestCount() < size_t(kPolls)) pump();
        ours.push_back(vbench::secondsOf([&] {
            // If the revision was 7, the polls wait on 7 and are released by 8; the reference then
            // asks with 7 again and finds it stale.
            r.server->setDatabaseRevision(false, revision + 1);
            r.awaitAll();
        }));
        // The reference: the same requests with a stale revision, answered at once.
        reference.push_back(vbench::secondsOf([&] {
            for (int i = 0; i < kPolls; ++i) r.clients[size_t(i)]->send(r.update(i, revision));
            r.awaitAll();
        }));
    }
    double o = vbench::median(ours), f = vbench::median(reference);
    state.counters["ours_ms"] = o * 1e3;
    state.counters["reference_ms"] = f * 1e3;
    state.counters["ratio"] = f > 0 ? o / f : 0;
    state.counters["target"] = 1.0;
}
BENCHMARK(BM_WakeFiftyHeldPolls)->Iterations(20)->Unit(benchmark::kMillisecond);

pf::Ref<pf::HTTPMessage> messageOf(const std::string& target) {
    std::string bytes = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    pf::Ref<pf::HTTPMessage> message = LMPFHTTPMessageCreateEmpty(true);
    (void)LMPFHTTPMessageAppendBytes(message.get(), reinterpret_cast<const uint8_t*>(bytes.data()),
                                     int64_t(bytes.size()));
    return message;
}

void BM_ParseQueryHeavyRequest(benchmark::State& state) {
    Rig& r = rig();
    pf::Ref<pf::HTTPMessage> heavy = messageOf(
        "/databases/1/containers/9/items?session-id=" + r.sessions[0] +
        "&meta=dmap.itemid,dmap.itemname,daap.songartist,daap.songalbum,daap.songtime,daap.songtracknumber"
        "&type=music&sort=album&index=0-99&query=(('daap.songartist:*Band*','daap.songalbumartist:*Band*')"
        "+'com.zelto.lumora.mediakind:1'+'daap.songyear+1990','daap.songgenre!:Jazz')");
    pf::Ref<pf::HTTPMessage> bare = messageOf("/databases?session-id=" + r.sessions[0]);
    // The messages are built outside the timing, and each of the 200 parses gets a fresh parser,
    // so no parser state carries over.
    auto parseMany = [&](const pf::Ref<pf::HTTPMessage>& message) {
        for (int i = 0; i < 200; ++i) {
            LMShRequestParser request(r.adapter);
            request.parse(message.get(), pf::Value("bench"), 0, 0, "127.0.0.1");
            benchmark::DoNotOptimize(request.status);
        }
    };
    vbench::compareRounds(state, [&] { parseMany(heavy); }, [&] { parseMany(bare); }, 10.0);
}
BENCHMARK(BM_ParseQueryHeavyRequest)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
