/*
 * Runs a sharing server on loopback inside the test process, with raw socket clients against it
 * and the main run loop pumped by the test. Requests come to the test as application events while
 * the loop is pumped, a replaceable callback answers them, and the client reads the bytes. One
 * fixture answers connection events directly; the other works over a library context and hands out
 * request objects. Tests adjust the settings between SetUp and startServer. A client call that
 * blocks for an answer belongs on another thread, because the main thread must keep pumping.
 */
#pragma once

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMContext.h"
#include "mediacore/runtime/LMHTTPMessageWrappers.h"
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "mediacore/runtime/LMRuntime.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/runtime/LMUpTime.h"
#include "mediacore/runtime/YBAppEvent.h"
#include "mediacore/sharing/KRXServerRequest.h"
#include "mediacore/sharing/KRXSharingAdapter.h"
#include "mediacore/sharing/LMShRequestParser.h"
#include "mediacore/sharing/ShAppAdapter.h"
#include "mediacore/sharing/ShCoreSharingServices.h"
#include "mediacore/sharing/ShAppEvents.h"
#include "mediacore/sharing/ShHTTPResponse.h"
#include "mediacore/sharing/ShServer.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mctest {

// A sharing server on loopback whose main-context side is the test's: every request event
// reaches `respond`, which answers through the event (or keeps it to answer later).
class SharingServerHarness : public ::testing::Test {
protected:
    using Responder = std::function<void(const ShConnectionHandle& event)>;

    void SetUp() override {
        ASSERT_EQ(LMRuntimeInitialize(), 0);
        if (!LMThreadingIsInitialized()) {
            ASSERT_EQ(LMThreadingInitialize(), 0);
        }
        ASSERT_EQ(YBAppEventInitialize(), 0);
        const YBAppEventPair pairs[] = {{kShServerEventClass, kShServerEventRequest},
                                        {kShServerEventClass, kShServerEventEnded}};
        // The handler captures the fixture, so TearDown has to remove it before the fixture goes.
        // An ended event is counted even when its data yields no connection handle; a request
        // event without one is neither counted nor answered.
        ASSERT_EQ(YBAppEventInstallHandlerFunction(pairs, 2,
                                                   [this](LMFourCharCode, LMFourCharCode id, size_t length,
                                                          const void* data) {
                                                       ShConnectionHandle event =
                                                           ShServerEventFromAppEvent(length, data);
                                                       if (id == kShServerEventEnded) {
                                                           ++endedEvents;
                                                       } else if (event) {
                                                           ++requestEvents;
                                                           respond(event);
                                                       }
                                                   }),
                  0);
        // Port 0 lets the system choose a free port, so clients must ask `server->port()` after
        // the start.
        settings.port = 0;
        settings.loopbackOnly = true;
        // Echoing the path lets a test tell from the body which request was answered. It is
        // assigned here, so a test that wants its own responder sets it after SetUp.
        respond = [this](const ShConnectionHandle& event) { answer(event, 200, pathOf(event)); };
    }

    // Kept events are released while the server still exists, and the server goes before the
    // handlers and the event system that carry its events. With no server started, the reset does
    // nothing.
    void TearDown() override {
        held.clear();
        server.reset();
        const YBAppEventPair pairs[] = {{kShServerEventClass, kShServerEventRequest},
                                        {kShServerEventClass, kShServerEventEnded}};
        YBAppEventRemoveHandlers(pairs, 2);
        EXPECT_EQ(YBAppEventTerminate(), 0);
        while (LMRuntimeTerminate() > 0) {
        }
    }

    // The settings are handed over at construction, so changes for a run belong before this call.
    // On a second call the new server is built before the old one is destroyed; a test that wants
    // the old one gone first resets `server` itself.
    OSStatus startServer() {
        server = std::make_unique<ShServer>(&adapter, settings);
        return server->start();
    }

    static pf::Ref<pf::HTTPMessage> messageOf(const ShConnectionHandle& event) { return event->requestMessage(); }

    // A message without a URL gives "", which the default responder turns into a 200 with no body
    // data.
    static std::string pathOf(const ShConnectionHandle& event) {
        pf::URL url = LMPFHTTPMessageCopyRequestURL(messageOf(event).get());
        return url.isNull() ? std::string() : url.path();
    }

    static std::string header(const ShConnectionHandle& event, const char* name) {
        return LMPFHTTPMessageCopyHeaderFieldValue(messageOf(event).get(), pf::Value(name)).stringValue();
    }

    // A 200 carrying `body` (gzipped when the client takes it), or an empty answer of `status`.
    void answer(const ShConnectionHandle& event, int32_t status, const std::string& body, bool stale = false) {
        ShHTTPResponse* response = status == 200 ? new ShHTTPResponse(1, &adapter, 0, 0)
                                                 : ShHTMLErrorResponseCreate(&adapter, status, nullptr);
        if (!body.empty()) response->setBodyData(pf::Value::data(body.data(), body.size()));
        if (header(event, "Accept-Encoding").find("gzip") != std::string::npos) response->setCompress(true);
        response->setStaleNonce(stale);
        // The response has to be attached first: handOverResponse is passed the event but not the
        // response.
        event->setAnswer(response);
        server->handOverResponse(event, nullptr, 0);
    }

    // Runs the main loop (the server's main context) until the work on another thread ends.
    template <typename T> T pumpUntil(std::future<T> future) {
        // Calling `get()` at once would block the main thread while the client waits for an answer
        // that only this loop can produce. The future must come from `std::launch::async`: a
        // deferred one never reports ready, and the loop would not end. There is no time limit
        // here; the work itself has to finish. An exception thrown in it comes out of `get()`.
        while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            pf::RunLoop::main()->runOnce(0.005);
        return future.get();
    }

    // The limit counts passes at 5 ms each, not clock time: 10000 allows 2000 passes. A condition
    // that is already false returns without running the loop. Nothing tells the caller whether the
    // condition cleared or the limit was reached, so a test checks the state again afterwards.
    void pumpWhile(const std::function<bool()>& condition, int limitMilliseconds = 10000) {
        for (int waited = 0; waited < limitMilliseconds && condition(); waited += 5) pf::RunLoop::main()->runOnce(0.005);
    }

    // Declared before `server`, which holds a pointer to it: members are destroyed in reverse
    // order, so the adapter outlives the server even without the reset in TearDown.
    ShAppAdapter adapter;
    ShServerSettings settings;
    std::unique_ptr<ShServer> server;
    Responder respond;
    // Events a responder keeps so that the test can answer them later through `answer`.
    std::vector<ShConnectionHandle> held;
    std::atomic<int> requestEvents{0};
    std::atomic<int> endedEvents{0};
};

// A plain TCP client that writes exact bytes and reads answers as they come.
class RawClient {
public:
    // `localAddress`: a loopback address of 127/8 the client connects from ("127.0.3.7").
    explicit RawClient(uint16_t port, const char* localAddress = nullptr) {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (localAddress) {
            // Binding to another 127/8 address makes one machine look like several peers, which
            // tests of per-address limits need. The port stays zero, so the system picks it. If
            // the address is malformed or cannot be bound, the constructor returns unconnected,
            // and `connected()` is the way to find out.
            sockaddr_in local{};
            local.sin_family = AF_INET;
            if (inet_pton(AF_INET, localAddress, &local.sin_addr) != 1 ||
                ::bind(_socket, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0)
                return;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _connected = ::connect(_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawClient() {
        if (_socket >= 0) ::close(_socket);
    }
    // The destructor closes the descriptor, so a copy would close it twice. This also rules out
    // moves; tests that keep many clients hold them through unique_ptr.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return _connected; }
    int socket() const { return _socket; }
    // Whether the server has sent anything (or closed) that is not read yet.
    bool hasNews() {
        // Bytes left over from an earlier read count as news too. The poll returns at once and
        // consumes nothing, and an end of the connection also makes the socket readable.
        if (!_buffer.empty()) return true;
        pollfd entry = {_socket, POLLIN, 0};
        return ::poll(&entry, 1, 0) > 0;
    }
    // Closes with a reset instead of an orderly end.
    void reset() {
        // Lingering switched on with a time of zero makes close drop unsent data and send a reset.
        linger option{1, 0};
        ::setsockopt(_socket, SOL_SOCKET, SO_LINGER, &option, sizeof(option));
        ::close(_socket);
        // Keeps the destructor from closing a descriptor number that may meanwhile belong to
        // another socket.
        _socket = -1;
    }
    // MSG_NOSIGNAL matters because the server may already have closed: without it, the write could
    // end the whole test process with SIGPIPE. The result is dropped, so a failed send shows only
    // in what is read afterwards.
    void send(const std::string& bytes) { (void)::send(_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // One answer: header block and a body of its Content-Length; "" when the connection ended first.
    std::string readAnswer() {
        size_t end;
        while ((end = _buffer.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return std::string();
        size_t length = 0;
        // For "HTTP/1.1 200 OK", "Content-Length: 2" and the body "ok", the field is at 17 and the
        // header block ends at 34. The number is read from 17 + 16 = 33, and the answer takes 34 +
        // 4 + 2 = 40 bytes. A match past `end` would be body text and is ignored. With no such
        // field the length is zero. The name is matched with exactly this spelling.
        size_t at = _buffer.find("Content-Length: ");
        if (at != std::string::npos && at < end) length = std::stoul(_buffer.substr(at + 16));
        while (_buffer.size() < end + 4 + length)
            if (!fill()) return std::string();
        std::string answer = _buffer.substr(0, end + 4 + length);
        // Only this answer is removed. Bytes of a following answer on a kept-alive connection may
        // have come in the same chunk and stay for the next call.
        _buffer.erase(0, end + 4 + length);
        return answer;
    }

    // True when the server closes the connection (within ten seconds) with nothing more sent.
    bool closedByServer() {
        for (;;) {
            size_t before = _buffer.size();
            if (!fill()) return _buffer.size() == before;
        }
    }

private:
    // False stands for ten seconds of silence, an orderly end and a socket error alike. The ten
    // seconds apply to each wait, so an answer that arrives in pieces can take longer in all.
    bool fill() {
        pollfd entry = {_socket, POLLIN, 0};
        if (::poll(&entry, 1, 10000) <= 0) return false;
        char chunk[65536];
        ssize_t n = ::recv(_socket, chunk, sizeof(chunk), 0);
        if (n <= 0) return false;
        _buffer.append(chunk, size_t(n));
        return true;
    }

    int _socket = -1;
    bool _connected = false;
    std::string _buffer;
};

// Without a line break the search gives npos and the whole text is returned, so an empty answer
// stays empty.
inline std::string statusLineOf(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// "" can mean an empty body or no answer at all; check the status line where the difference
// matters.
inline std::string bodyOf(const std::string& answer) {
    size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}


// The box's adapter with what a test sets: a password, the kinds it serves, the Lanshare group,
// paired remotes, and counts of the session calls it gets.
class TestSharingAdapter : public KRXSharingAdapter {
public:
    using KRXSharingAdapter::KRXSharingAdapter;

    pf::Value sharePassword;  // a password is required when this is a string
    bool servesLibraryClients = true;
    bool servesRemotes = true;
    bool admitsRemotesWithoutPairing = true;
    std::string lanshareGroup;  // empty: Lanshare is off
    std::set<uint64_t> pairedRemotes;
    std::atomic<int> started{0}, ended{0};
    std::vector<int32_t> expiredKinds;

    // Runs once, on the thread that parses, when the next Digest check asks for the password.
    void beforeNextPasswordCheck(std::function<void()> hook) {
        std::lock_guard lock(_hookMutex);
        _beforePasswordCheck = std::move(hook);
    }
    // The hook is taken out under the lock, so it runs for one check only, and is called after the
    // lock is released, so it may install another hook without locking the mutex twice. The
    // password is read after the hook, which can therefore change what this very check sees.
    pf::Value password() override {
        std::function<void()> hook;
        {
            std::lock_guard lock(_hookMutex);
            hook = std::exchange(_beforePasswordCheck, nullptr);
        }
        if (hook) hook();
        return sharePassword;
    }
    bool passwordRequired(int32_t) override { return sharePassword.isString(); }
    bool libraryClientsAllowed() override { return servesLibraryClients; }
    bool remoteClientsAllowed(const ShParsedRequest*) override { return servesRemotes; }
    bool lanshareActive() override { return !lanshareGroup.empty(); }
    bool isLanshareGroup(const std::string& group) override { return lanshareActive() && group == lanshareGroup; }
    // A GUID of 0 is never paired, even if a test puts 0 in the set.
    bool isPairedRemote(uint64_t guid) override { return guid != 0 && pairedRemotes.count(guid) != 0; }
    // The base adapter decides first. What it refuses is admitted only for a remote that brings no
    // pairing GUID, and only while the test allows it; a remote with an unknown GUID stays
    // refused. The cast requires that the request really is an LMShRequestParser.
    bool loginKind(const ShParsedRequest* request, int32_t* value) override {
        if (KRXSharingAdapter::loginKind(request, value)) return true;
        const auto* parser = static_cast<const LMShRequestParser*>(request);
        if (request->clientKind != kShClientRemote || parser->pairingGUID() != 0 || !admitsRemotesWithoutPairing)
            return false;
        *value = 3;
        return true;
    }
    // Counted first, then passed on, so that the base adapter's own handling still takes place.
    void sessionStarted(uint32_t id, uint32_t replaced, const ShParsedRequest* request, uint64_t guid, int32_t kind,
                        int32_t value) override {
        ++started;
        KRXSharingAdapter::sessionStarted(id, replaced, request, guid, kind, value);
    }
    void sessionEnded(uint32_t id, uint64_t guid, int32_t kind) override {
        ++ended;
        KRXSharingAdapter::sessionEnded(id, guid, kind);
    }
    // Unlike the start and end calls, this one is only recorded and does not reach the base
    // adapter.
    void sessionExpired(uint64_t, int32_t kind) override { expiredKinds.push_back(kind); }

private:
    std::mutex _hookMutex;
    std::function<void()> _beforePasswordCheck;
};

// What the context's sender broadcast, with a copy of an 'avTe' dictionary.
struct SeenBroadcast {
    LMFourCharCode code;
    // Kept as the raw number; if it was a pointer, its target may be gone by the time a test
    // looks.
    uintptr_t argument1;
    pf::Value fields;
};

// The server core on loopback with the box's adapter over a bare library context. Requests the
// server forwards reach `onRequest` as request objects (made as the context's handler makes
// them); by default each is answered 200 with "ok".
class SharingCoreHarness : public ::testing::Test {
protected:
    using RequestHandler = std::function<void(const std::shared_ptr<KRXServerRequest>& request)>;

    void SetUp() override {
        ASSERT_EQ(LMRuntimeInitialize(), 0);
        if (!LMThreadingIsInitialized()) {
            ASSERT_EQ(LMThreadingInitialize(), 0);
        }
        ASSERT_EQ(YBAppEventInitialize(), 0);
        context = LMContextAlloc();
        ASSERT_NE(context, nullptr);
        adapter = new TestSharingAdapter(context);
        settings.port = 0;
        settings.loopbackOnly = true;
        settings.answerTimeoutSeconds = 30;
        // Answers within the delivery of the request. A test that wants to answer later replaces
        // this and takes the object from `requests`.
        onRequest = [this](const std::shared_ptr<KRXServerRequest>& request) {
            LMServerRequestRespond(context, request.get(), 200, pf::Value(), pf::Value::data("ok", 2), pf::Value(),
                                   false, false, 0);
        };
        ASSERT_EQ(LMMessageReceiverInitWithFunction(
                      &receiver,
                      [this](LMFourCharCode code, uintptr_t argument1, uintptr_t argument2, uintptr_t) {
                          received(code, argument1, argument2);
                      }),
                  0);
        ASSERT_EQ(LMMessageSenderAddReceiver(&context->sender, &receiver), 0);
    }

    // Requests are dropped while the server exists. Stopping still pumps the loop, and events
    // delivered then use the adapter and may reach the receiver, so both must outlive the server.
    // The context goes last of the three, since the adapter was built on it and the receiver is
    // registered with its sender.
    void TearDown() override {
        requests.clear();
        if (server) stopAndDelete();
        LMMessageReceiverDispose(&receiver);
        delete adapter;
        LMContextFree(context);
        EXPECT_EQ(YBAppEventTerminate(), 0);
        while (LMRuntimeTerminate() > 0) {
        }
    }

    // One list serves both installing and removing, so the two cannot drift apart.
    static const YBAppEventPair* eventPairs() {
        static const YBAppEventPair pairs[] = {{kShServerEventClass, kShServerEventRequest},
                                               {kShServerEventClass, kShServerEventEnded},
                                               {kShServerEventClass, kShServerEventSessionEnds},
                                               {kShServerEventClass, kShServerEventOther}};
        return pairs;
    }

    OSStatus startServer() {
        // The pointer is simply overwritten, so a test that restarts calls stopAndDelete first.
        // The handlers are installed before the start so that the first request already finds
        // them. If installing fails, the server stays unstarted and TearDown still deletes it.
        server = new ShServer(adapter, settings);
        OSStatus status = YBAppEventInstallHandlerFunction(
            eventPairs(), 4, [this](LMFourCharCode, LMFourCharCode id, size_t length, const void* data) {
                ShConnectionHandle event = ShServerEventFromAppEvent(length, data);
                // Serial 0 marks an ended event that carried no connection handle.
                if (id == kShServerEventEnded) endedSerials.push_back(event ? event->sessionSerial() : 0);
                (void)ShEventDispatch(adapter, id, event);
            });
        if (status != 0) return status;
        return server->start();
    }

    // Needs a server, which is why TearDown checks for null. Connection handlers may need the main
    // loop to finish, so it is pumped for up to 1500 passes of 2 ms before the delete. The event
    // handlers stay installed until then to take what arrives meanwhile.
    void stopAndDelete() {
        server->stop();
        pumpWhile([this] { return !server->allConnectionHandlersFree(); }, 3000);
        delete server;
        server = nullptr;
        YBAppEventRemoveHandlers(eventPairs(), 4);
    }

    void received(LMFourCharCode code, uintptr_t argument1, uintptr_t argument2) {
        if (code == LMFourCC("avsq")) {
            // For this code the arguments are pointers: the parsed request, then the event.
            // `shared_from_this` works only because the event is already owned by a shared_ptr,
            // and it passes on ownership instead of a bare pointer.
            auto* event = reinterpret_cast<ShServerEvent*>(argument2);
            // The request is left without an object, an answer or a record in `requests`.
            if (refuseRequestObjects) return;
            std::shared_ptr<KRXServerRequest> request;
            if (ShCoreSharingServices::shared().serverRequestCreate(
                    context, reinterpret_cast<ShParsedRequest*>(argument1), event->shared_from_this(), &request) != 0)
                return;
            // Stored before the callback runs, so the callback can already find it at the end of
            // the list.
            requests.push_back(request);
            onRequest(request);
            return;
        }
        SeenBroadcast seen{code, argument1, pf::Value()};
        // Only for this code is the second argument read as a pointer to a value; for others
        // `fields` keeps its default.
        if (code == LMFourCC("avTe") && argument2) seen.fields = *reinterpret_cast<const pf::Value*>(argument2);
        broadcasts.push_back(seen);
    }

    std::vector<SeenBroadcast> broadcastsOf(LMFourCharCode code) const {
        std::vector<SeenBroadcast> found;
        for (const SeenBroadcast& seen : broadcasts)
            if (seen.code == code) found.push_back(seen);
        return found;
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server->port()) + path;
    }

    // One pass of the main loop, waiting about 2 ms; under a manual clock the loop's own wait
    // would never end, so it only looks and the thread sleeps.
    static void pumpOnce() {
        if (LMUpTimeAdvancesByItself()) {
            pf::RunLoop::main()->runOnce(0.002);
            return;
        }
        pf::RunLoop::main()->runOnce(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    template <typename T> T pumpUntil(std::future<T> future) {
        while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) pumpOnce();
        return future.get();
    }

    void pumpWhile(const std::function<bool()>& condition, int limitMilliseconds = 10000) {
        // Each pass counts as 2 ms, so the default limit is 5000 passes, whichever clock is in
        // use.
        for (int waited = 0; waited < limitMilliseconds && condition(); waited += 2) pumpOnce();
    }

    // A GET on a connection of its own: the whole answer, header block and body.
    std::string get(const std::string& path, const std::string& headers = std::string()) {
        // The path and headers are captured by value for the client thread, while this thread
        // pumps the loop that produces the answer.
        return pumpUntil(std::async(std::launch::async, [this, path, headers] { return rawGet(path, headers); }));
    }

    // Blocks until the answer is there, so call it off the main thread. `headers` goes in as it
    // stands, so each line must end with its own line break, as in "Accept-Encoding: gzip\r\n".
    std::string rawGet(const std::string& path, const std::string& headers) {
        RawClient client(server->port());
        client.send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "Connection: close\r\n\r\n");
        return client.readAnswer();
    }

    // Logs a client in; its session id, 0 when the login failed.
    uint32_t login(const std::string& arguments = std::string(), const std::string& headers = std::string()) {
        std::string answer = get("/login" + (arguments.empty() ? std::string() : "?" + arguments), headers);
        std::string body = bodyOf(answer);
        size_t at = body.find("mlid");
        // A DMAP item is a four-byte tag, a four-byte length and the value. The id therefore
        // starts 8 bytes after the tag, and 12 bytes must be present.
        if (statusLineOf(answer) != "HTTP/1.1 200 OK" || at == std::string::npos || body.size() < at + 12) return 0;
        const auto* bytes = reinterpret_cast<const uint8_t*>(body.data() + at + 8);
        // Big-endian: 00 00 01 02 gives 256 + 2 = 258. The unsigned casts keep a first byte of
        // 0x80 or more from being shifted into the sign bit of an int.
        return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    }

    ShServerSettings settings;
    // This and the two pointers below are owned by the fixture and freed by hand, because their
    // order matters.
    AppContext* context = nullptr;
    TestSharingAdapter* adapter = nullptr;
    ShServer* server = nullptr;
    LMMessageReceiverRecord receiver{};
    RequestHandler onRequest;
    bool refuseRequestObjects = false;
    std::vector<std::shared_ptr<KRXServerRequest>> requests;
    std::vector<SeenBroadcast> broadcasts;
    std::vector<uint32_t> endedSerials;
};

// The DMAP body of an answer as Net::DAAP::DMAP reads it, one "tag value" per line with nested
// containers indented; "" when perl cannot read it.
inline std::string decodedDMAP(const std::string& body) {
    std::vector<uint8_t> bytes(body.begin(), body.end());
    // A writable array, because mkstemp replaces the X's in place with the name it chose.
    char name[] = "/tmp/vimmera-dmap-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return std::string();
    // The bytes go through a file because a pipe opened for reading can only bring perl's output
    // back. The `!` uses the result, since a cast to void alone does not quiet some compilers.
    if (!bytes.empty()) (void)!write(fd, bytes.data(), bytes.size());
    close(fd);
    // Perl decodes the whole body before printing, so a body it cannot decode prints nothing, and
    // its complaint is discarded. A value that is a reference is a container: its name gets a line
    // of its own and its items follow two spaces deeper.
    std::string script =
        "perl -MNet::DAAP::DMAP=dmap_unpack -e 'local $/; open F, \"<\", $ARGV[0] or die; binmode F; my $d = <F>; "
        "sub show { my ($l, $i) = @_; for my $e (@$l) { my ($k, $v) = @$e; "
        "if (ref $v) { print \"  \" x $i, \"$k\\n\"; show($v, $i + 1) } else { print \"  \" x $i, \"$k $v\\n\" } } } "
        "show(dmap_unpack($d), 0)' " + std::string(name) + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(script.c_str(), "r")) {
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0) output.append(chunk, n);
        // Waits for perl to exit, so the file is removed only when nothing reads it any more.
        pclose(pipe);
    }
    unlink(name);
    return output;
}

}  // namespace mctest
