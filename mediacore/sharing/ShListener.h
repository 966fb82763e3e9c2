#pragma once

#include "mediacore/runtime/LMCompletion.h"
#include "mediacore/runtime/LMTypes.h"
#include "mediacore/sharing/Forward.h"

#include <sys/socket.h>

#include <atomic>
#include <cstdint>

enum ShListenerState : int32_t {
    kShListenerNew = 0,
    kShListenerStopped = 1,
    kShListenerListening = 2,
    kShListenerStopping = 3,
};

// One listening socket and its accept thread.
struct ShListener {
    uint16_t port = 0;
    int socket = -1;
    sockaddr_storage address{};
    std::atomic<int32_t> state{kShListenerNew};
    ShServer* server = nullptr;
    bool acceptThreadRunning = false;
    LMCompletion threadEnd{};
    bool ipv6 = false;
};

// 0, 18001 when the socket cannot be opened, bound or listened on, -50 with a thread running.
// A port in use moves through the server's fallback range (49152 and up unless its settings say
// otherwise); port 0 takes what the system gives.
OSStatus ShListenerStart(ShListener* listener);
// 0, or 18000 unless listening.
OSStatus ShListenerStop(ShListener* listener);
void ShListenerAcceptLoop(ShListener* listener);
// 0 for a connection handed on (or turned away), 18000 for a failure worth a pause before the
// next try, 1 when nothing was waiting.
OSStatus ShListenerAcceptOne(ShListener* listener);
