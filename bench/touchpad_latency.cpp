// A touch-pad remote's button frame, from the write on loopback until its event is in the
// application's queue: read on the HID thread, decoded, handed to the main loop and translated.
// The reference is the one hop every frame pays, a bare perform from the HID thread to the main
// run loop; the ratio is what reading, decoding and translating add to it.
#include "bench/Compare.h"
#include "bench/SharingBenchBox.h"
#include "mediacore/discovery/TapdeckServices.h"
#include "mediacore/sharing/ShCoreSharingServices.h"
#include "mediacore/sharing/ShServer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/remotes/KRXHIDThread.h"
#include "sharing/remotes/KRXRemoteControlMessageHandler.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/textentry/GXRemotePromptNotifications.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using vbench::pumpUntil;
using Clock = std::chrono::steady_clock;

// Sets up one paired remote over a real socket, then times button frames sent through it. The
// setup logs in to the sharing server, posts a prompt notification carrying that session, and
// takes from the handler the port to connect to and the key to scramble with. Events end in an
// application object that only counts them, so a rise in the count marks a frame's arrival. The
// main thread does the waiting and must keep pumping its run loop, as the events and the reference
// hop both arrive there.
class PairedRemotes final : public TapdeckServices {
public:
    // Every remote counts as paired, so the login below needs no earlier pairing.
    bool isPairedRemote(AppContext*, uint64_t) override { return true; }
};

// Counts what reaches the application's queue.
class CountingApplication final : public GXApplicationInterface {
public:
    void postEvent(pf::Ref<GXEvent>) override { ++events; }
    void adjustToDisplayChange() override {}
    std::atomic<int> events{0};
};

// Blocks until the server closes the connection, which the Connection header asks for and which
// ends the recv loop. Because it does not pump, it is run on a worker thread while the main thread
// pumps.
std::string get(uint16_t port, const std::string& path) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) std::abort();
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nViewer-Only-Client: 1\r\nConnection: close\r\n\r\n";
    if (::send(fd, request.data(), request.size(), 0) != ssize_t(request.size())) std::abort();
    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, size_t(got));
    ::close(fd);
    return answer;
}

struct Channel {
    CountingApplication application;
    pf::Ref<KRXRemoteControlMessageHandler> handler;
    int socket = -1;
    uint32_t key = 0;
};

Channel& channel() {
    static Channel* made = [] {
        auto* c = new Channel();
        vbench::makeBoxRootWithBundle("/tmp/touchpad-latency-XXXXXX");
        static vbench::BenchDevice device;
        static PairedRemotes remotes;
        TapdeckSetServices(&remotes);
        GXApplicationInterface::setShared(&c->application);
        // The settings have to be in place before initializeServer() is called; with port 0 the
        // system picks the port, read back through server->port().
        ShCoreSharingServices::shared().settings().port = 0;
        ShCoreSharingServices::shared().settings().loopbackOnly = true;
        AppContext* context = VQLumoraContext::lumoraContext();
        if (!context) std::abort();
        VQLumoraContext::sharedInstance()->initializeServer();
        ShServer* server = ShServerGetContextServer(context);
        if (!server) std::abort();
        std::string login;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            login = get(server->port(), "/login?pairing-guid=0x0123456789ABCDEF");
            done = true;
        });
        pumpUntil([&] { return done.load(); });
        worker.join();

        // The handler has to exist before the notification is posted, as it is what takes up the
        // prompt; the port and key are read from it straight afterwards.
        c->handler = pf::make<KRXRemoteControlMessageHandler>();
        pf::Value prompt = pf::Value::dictionary(
            {{std::to_string(KRXDirectionalRemoteConnectionHandler::kPromptCommandCode), "DRPortInfoRequest"},
             {std::to_string(KRXDirectionalRemoteConnectionHandler::kPromptArgumentCode), "1,Bench"},
             {std::to_string(KRXDirectionalRemoteConnectionHandler::kPromptSessionCode), vbench::loginSessionID(login)}});
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXRemotePromptReceivedNotification,
                                                                                   nullptr, prompt);
        auto [port, key] = c->handler->connectionHandler()->receiverPortAndKey();
        if (port == 0) std::abort();
        c->key = key;
        c->socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // With Nagle's algorithm on, a small frame could be kept back until the one before it was
        // acknowledged, and that delay would be measured too.
        int yes = 1;
        setsockopt(c->socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(c->socket, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) std::abort();
        return c;
    }();
    return *made;
}

// A "down" button frame, scrambled as the remotes write it.
std::string downFrame(uint32_t key) {
    std::string bytes;
    // Each word is XORed with the byte-swapped key and written high byte first, five words making
    // 20 bytes. With key 0x01020304 the swapped value is 0x04030201, so the first word, 0x14, goes
    // out as 04 03 02 15.
    for (uint32_t word : {20u, 0x00010000u, 1u, 1u, 0u}) {
        uint32_t scrambled = word ^ __builtin_bswap32(key);
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(char(scrambled >> shift));
    }
    return bytes;
}

void BM_FrameToApplicationQueue(benchmark::State& state) {
    Channel& c = channel();
    const std::string frame = downFrame(c.key);
    auto hid = KRXHIDThread::sharedInstance();
    vbench::compareMeasuredRounds(
        state,
        [&] {
            // The count is taken before the send, so the event cannot arrive unnoticed between the
            // two.
            int before = c.application.events.load();
            auto start = Clock::now();
            if (::send(c.socket, frame.data(), frame.size(), 0) != ssize_t(frame.size())) std::abort();
            pumpUntil([&] { return c.application.events.load() > before; });
            return std::chrono::duration<double>(Clock::now() - start).count();
        },
        [&] {
            // The callbacks hold references to these locals, so the round must not return before
            // ran is true.
            std::atomic<bool> ran{false};
            std::atomic<int64_t> sentAt{0};
            hid->runLoop()->perform([&] {
                // The clock starts on the HID thread, so the hop that gets there is not counted.
                // The time is stored before the second hop is queued, so it is set by the time ran
                // turns true.
                sentAt = Clock::now().time_since_epoch().count();
                pf::RunLoop::performOnMainThread([&] { ran = true; });
            });
            pumpUntil([&] { return ran.load(); });
            auto arrived = Clock::now().time_since_epoch().count();
            return std::chrono::duration<double>(Clock::duration(arrived - sentAt.load())).count();
        },
        20);
}
BENCHMARK(BM_FrameToApplicationQueue)->Iterations(400)->Unit(benchmark::kMicrosecond);

}  // namespace
