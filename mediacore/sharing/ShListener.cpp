/*
 * Runs an accept thread for a listening socket and hands new clients to connections of the server.
 * ShListenerStart opens, binds and listens, then starts the thread; ShListenerAcceptLoop repeats
 * ShListenerAcceptOne until ShListenerStop changes the state, and then signals its end to the
 * waiting stop. The atomic state is how the stopping thread tells the loop to finish. The port
 * field ends up holding the port actually bound, which may differ from the one asked for.
 */
#include "mediacore/sharing/ShListener.h"

#include "mediacore/net/LMNetUtilities.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/sharing/ShConnection.h"
#include "mediacore/sharing/ShHTTPResponse.h"
#include "mediacore/sharing/ShServer.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A burst of connects (a remote app opening its connections, a library waking) waits in the
// queue rather than being dropped; the system caps it at its own limit.
constexpr int kBacklog = 4096;
// Also roughly the longest an idle accept thread takes to notice a stop, since ShListenerStop has
// to wait for the poll in progress to return.
constexpr int kPollMilliseconds = 100;

// Leaves the port at zero; setPort fills it in before each bind. Without a server the wildcard
// address is used.
void fillAddress(ShListener* listener) {
    std::memset(&listener->address, 0, sizeof(listener->address));
    bool loopback = listener->server && listener->server->settings().loopbackOnly;
    if (listener->ipv6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&listener->address);
        in6->sin6_family = AF_INET6;
        in6->sin6_addr = loopback ? in6addr_loopback : in6addr_any;
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&listener->address);
        in4->sin_family = AF_INET;
        in4->sin_addr.s_addr = htonl(loopback ? INADDR_LOOPBACK : INADDR_ANY);
    }
}

void setPort(ShListener* listener, uint16_t port) {
    if (listener->ipv6) reinterpret_cast<sockaddr_in6*>(&listener->address)->sin6_port = htons(port);
    else reinterpret_cast<sockaddr_in*>(&listener->address)->sin_port = htons(port);
}

// Asks the system which port the socket has, in host byte order, since a bind to port 0 does not
// tell. Returns 0 when the question fails.
uint16_t boundPort(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

void* acceptThread(void* argument) {
    ShListenerAcceptLoop(static_cast<ShListener*>(argument));
    return nullptr;
}

std::string addressText(const sockaddr_storage& address) {
    char text[256] = "";
    if (address.ss_family == AF_INET6) {
        LMNetIPv6AddressToString(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr.s6_addr, text,
                                 sizeof(text));
    } else {
        LMNetIPv4AddressToString(ntohl(reinterpret_cast<const sockaddr_in*>(&address)->sin_addr.s_addr), text,
                                 sizeof(text));
    }
    return text;
}

}  // namespace

// Takes a new or a stopped listener; in other states it returns 18001 and changes nothing. On
// failure the socket is closed and the state decides whether the next start rebuilds the address:
// a failed first start leaves it stopped, so the address is kept, while a failed restart goes back
// to new, so it is filled in again from the settings.
OSStatus ShListenerStart(ShListener* listener) {
    if (!listener) return -50;
    int32_t state = listener->state.load();
    bool wasNew = state == kShListenerNew;
    if (wasNew) {
        fillAddress(listener);
        listener->state.store(kShListenerStopped);
    } else if (state != kShListenerStopped) {
        return kShErrListenerOpen;
    }
    auto fail = [&](OSStatus status) {
        if (listener->socket >= 0) ShSocketClose(listener->socket);
        listener->socket = -1;
        listener->state.store(wasNew ? kShListenerStopped : kShListenerNew);
        return status;
    };
    if (ShSocketOpen(&listener->socket, listener->ipv6) != 0) return fail(kShErrListenerOpen);
    const ShServerSettings defaults;
    const ShServerSettings& settings = listener->server ? listener->server->settings() : defaults;
    for (;;) {
        setPort(listener, listener->port);
        OSStatus status = ShSocketBind(listener->socket, &listener->address);
        if (status == 0) break;
        if (status != EADDRINUSE || settings.fallbackPortFirst > settings.fallbackPortLast) return fail(kShErrListenerOpen);
        const uint16_t port = listener->port;
        // A busy port outside the fallback range moves to the first port of the range, one inside
        // moves up by one, and the last gives up. With a range of 50000 to 50002, port 8000 leads
        // to 50000, 50001 and 50002, while a start at 50001 never goes back to 50000.
        if (port < settings.fallbackPortFirst || port > settings.fallbackPortLast) {
            listener->port = settings.fallbackPortFirst;
        } else if (port < settings.fallbackPortLast) {
            listener->port = uint16_t(port + 1);
        } else {
            return fail(kShErrListenerOpen);
        }
    }
    if (ShSocketListen(listener->socket, kBacklog) != 0) return fail(kShErrListenerOpen);
    listener->port = boundPort(listener->socket);
    // Accepts wait in poll, so that stopping needs no signal to end a blocked accept.
    fcntl(listener->socket, F_SETFL, fcntl(listener->socket, F_GETFL) | O_NONBLOCK);
    if (listener->acceptThreadRunning) return fail(-50);
    LMCompletionInit(&listener->threadEnd, nullptr, nullptr);
    // Set before the thread exists, because the loop checks the state first and would leave at
    // once. The completion is likewise ready before the loop can signal it.
    listener->state.store(kShListenerListening);
    pthread_t thread;
    OSStatus status = LMThreadCreate(acceptThread, listener, 0, 0, &thread, nullptr);
    if (status != 0) {
        LMCompletionDispose(&listener->threadEnd);
        return fail(status);
    }
    listener->acceptThreadRunning = true;
    return 0;
}

OSStatus ShListenerStop(ShListener* listener) {
    if (!listener || listener->state.load() != kShListenerListening) return kShErrSocketOrState;
    listener->state.store(kShListenerStopping);
    if (listener->acceptThreadRunning) {
        // The thread has to be gone before the socket is closed below, or it could poll a
        // descriptor number the system has since given to something else.
        LMCompletionWait(&listener->threadEnd);
        LMCompletionDispose(&listener->threadEnd);
        listener->acceptThreadRunning = false;
    }
    if (listener->socket >= 0) ShSocketClose(listener->socket);
    listener->socket = -1;
    listener->state.store(kShListenerStopped);
    return 0;
}

void ShListenerAcceptLoop(ShListener* listener) {
    uint32_t pauseMilliseconds = 0;
    while (listener->state.load() == kShListenerListening) {
        OSStatus status = ShListenerAcceptOne(listener);
        if (status == 0 || status == 1) {
            pauseMilliseconds = 0;
            continue;
        }
        // Out of descriptors, memory or records: the condition passes, so accepting goes on
        // after a pause that grows while it lasts.
        pauseMilliseconds = pauseMilliseconds == 0 ? 10 : (pauseMilliseconds >= 500 ? 1000 : pauseMilliseconds * 2);
        // The pauses run 10, 20, 40, 80, 160, 320, 640 and then 1000 milliseconds. They are slept
        // in slices of 10 so that a stop does not wait for a whole pause.
        for (uint32_t slept = 0; slept < pauseMilliseconds && listener->state.load() == kShListenerListening;
             slept += 10)
            LMSleepMilliseconds(10);
    }
    LMCompletionSignal(&listener->threadEnd);
}

OSStatus ShListenerAcceptOne(ShListener* listener) {
    ShServer* server = listener->server;
    if (listener->socket < 0 || listener->state.load() != kShListenerListening || !server) return kShErrSocketOrState;
    pollfd entry = {listener->socket, POLLIN, 0};
    int ready = poll(&entry, 1, kPollMilliseconds);
    if (ready == 0 || (ready < 0 && errno == EINTR)) return 1;
    if (ready < 0) return kShErrSocketOrState;

    // The record is taken before the accept, so with none free the client stays in the listen
    // queue for a later try. The failing exits below mark it free again or end it.
    std::shared_ptr<ShConnection> connection = server->takeConnectionHandler();
    if (!connection) return kShErrSocketOrState;
    int accepted = -1;
    sockaddr_storage peer{};
    OSStatus status = ShSocketAccept(listener->socket, &accepted, &peer, listener->ipv6, server->settings().acceptCall);
    if (status != 0) {
        connection->setState(kShConnectionFree);
        // The client may have left between poll and accept; that is no failure and must not start
        // the growing pause.
        return status == EAGAIN || status == EWOULDBLOCK ? 1 : kShErrSocketOrState;
    }
    ShSocketSetNoDelay(accepted, true);
    std::string address = addressText(peer);
    // Past a limit the client hears why rather than finding the connection closed.
    if (int limit = server->admitConnection(address)) {
        // The record was not given the socket yet, so it can go back while refuse deals with the
        // bare descriptor. The 0 returned keeps the loop accepting without a pause.
        connection->setState(kShConnectionFree);
        ShConnection::refuse(accepted, 503);
        server->noteBurst(ShBurstKind(limit));
        return 0;
    }
    connection->setPeerAddress(address);
    connection->assignSocket(accepted);
    // Waiting for the first request costs no worker.
    status = connection->waitForFirstRequest();
    if (status != 0) {
        connection->end();
        return kShErrSocketOrState;
    }
    return 0;
}
