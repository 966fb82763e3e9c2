#pragma once

#include "mediacore/runtime/LMHTTPMessageWrappers.h"
#include "mediacore/runtime/LMRuntime.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/runtime/YBAppEvent.h"
#include "mediacore/sharing/ShAppAdapter.h"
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
#include <future>
#include <memory>
#include <string>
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
        settings.port = 0;
        settings.loopbackOnly = true;
        respond = [this](const ShConnectionHandle& event) { answer(event, 200, pathOf(event)); };
    }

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

    OSStatus startServer() {
        server = std::make_unique<ShServer>(&adapter, settings);
        return server->start();
    }

    static pf::Ref<pf::HTTPMessage> messageOf(const ShConnectionHandle& event) { return event->requestMessage(); }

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
        event->setAnswer(response);
        server->handOverResponse(event, nullptr, 0);
    }

    // Runs the main loop (the server's main context) until the work on another thread ends.
    template <typename T> T pumpUntil(std::future<T> future) {
        while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            pf::RunLoop::main()->runOnce(0.005);
        return future.get();
    }

    void pumpWhile(const std::function<bool()>& condition, int limitMilliseconds = 10000) {
        for (int waited = 0; waited < limitMilliseconds && condition(); waited += 5) pf::RunLoop::main()->runOnce(0.005);
    }

    ShAppAdapter adapter;
    ShServerSettings settings;
    std::unique_ptr<ShServer> server;
    Responder respond;
    std::vector<ShConnectionHandle> held;
    std::atomic<int> requestEvents{0};
    std::atomic<int> endedEvents{0};
};

// A plain TCP client that writes exact bytes and reads answers as they come.
class RawClient {
public:
    explicit RawClient(uint16_t port) {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _connected = ::connect(_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawClient() {
        if (_socket >= 0) ::close(_socket);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return _connected; }
    void send(const std::string& bytes) { (void)::send(_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // One answer: header block and a body of its Content-Length; "" when the connection ended first.
    std::string readAnswer() {
        size_t end;
        while ((end = _buffer.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return std::string();
        size_t length = 0;
        size_t at = _buffer.find("Content-Length: ");
        if (at != std::string::npos && at < end) length = std::stoul(_buffer.substr(at + 16));
        while (_buffer.size() < end + 4 + length)
            if (!fill()) return std::string();
        std::string answer = _buffer.substr(0, end + 4 + length);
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

inline std::string statusLineOf(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

inline std::string bodyOf(const std::string& answer) {
    size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

}  // namespace mctest
