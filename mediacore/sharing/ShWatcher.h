#pragma once

#include "mediacore/runtime/LMCompletion.h"
#include "mediacore/runtime/LMTypes.h"
#include "mediacore/sharing/Forward.h"
#include "mediacore/sharing/ShSocket.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

// What the server counts when a client is cut off or turned away.
enum ShBurstKind : int {
    kShBurstHeadTimeout = 0,  // no whole request head in time: 408
    kShBurstBodyTimeout,      // no whole body in time: 408
    kShBurstPeerLimit,        // more connections from one address than allowed: 503
    kShBurstTotalLimit,       // more connections in all than allowed: 503
    kShBurstKindCount,
};

// Counts of cut-off and turned-away connections, written as one log line per burst: when a
// second has passed without another, or each minute while they go on.
class ShBurstLog {
public:
    // Any thread; true when this opens a burst.
    bool note(ShBurstKind kind);
    // Writes the line when it is due; the time of the next look, or the clock's epoch when no
    // burst is open.
    ShDeadline flush(ShDeadline now);
    // The counts written so far, by kind.
    uint64_t loggedCount(ShBurstKind kind);

private:
    std::mutex _lock;
    uint64_t _counts[kShBurstKindCount] = {};
    uint64_t _logged[kShBurstKindCount] = {};
    ShDeadline _first;
    ShDeadline _last;
};

// The connections that wait for bytes (a first request, the next request of a kept-alive
// connection, the rest of a head that came in part), all watched by one thread, so that waiting
// costs no worker. A connection goes back to the server's workers when bytes come, when its socket
// ends, or when its deadline passes; each watch ends in exactly one of those hand-overs.
class ShWatcher {
public:
    ShWatcher() = default;
    ~ShWatcher();
    ShWatcher(const ShWatcher&) = delete;
    ShWatcher& operator=(const ShWatcher&) = delete;

    OSStatus start();
    // Ends the thread; every connection still watched is ended. Later watches are refused.
    void stop();
    // False once stopped or when the socket cannot be watched: the caller ends the connection.
    bool watch(const std::shared_ptr<ShConnection>& connection, int socket, ShDeadline deadline);
    size_t watchedCount();
    // Counts a cut-off or turned-away connection for the burst's log line (any thread).
    void note(ShBurstKind kind);
    ShBurstLog& burstLog() { return _bursts; }

private:
    struct Entry {
        std::shared_ptr<ShConnection> connection;
        ShDeadline deadline;
    };
    static void* threadMain(void* argument);
    void run();
    void wake();
    // Takes the entry of the socket out; its connection, or none.
    std::shared_ptr<ShConnection> takeLocked(int socket);

    std::mutex _lock;
    std::map<int, Entry> _entries;
    std::set<std::pair<ShDeadline, int>> _deadlines;
    ShDeadline _sleepingUntil;
    bool _sleeping = false;
    bool _stopped = false;
    bool _running = false;
    int _poll = -1;
    int _wakeup = -1;
    LMCompletion _threadEnd{};
    ShBurstLog _bursts;
};
