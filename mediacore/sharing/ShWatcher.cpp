/*
 * Parks idle connections on one epoll thread and gives each back when its socket has an event or
 * its deadline passes. watch() files a connection under its socket and its deadline; run() sleeps
 * until the nearest deadline, takes out what is ready through takeLocked() and calls resume() on
 * it. One mutex guards the entries, the deadlines and the sleep state, and an eventfd cuts a sleep
 * short. The same thread writes the burst log, so its sleep also ends when a log line is due.
 * start() must succeed before watch() accepts anything, and stop() is final.
 */
#include "mediacore/sharing/ShWatcher.h"

#include "mediacore/runtime/LMThread.h"
#include "mediacore/sharing/ShConnection.h"
#include "platform/services/KRXLog.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kBurstQuiet = std::chrono::seconds(1);
constexpr auto kBurstLongest = std::chrono::seconds(60);
constexpr int kEventsPerWait = 64;

}  // namespace

bool ShBurstLog::note(ShBurstKind kind) {
    std::lock_guard guard(_lock);
    ShDeadline now = Clock::now();
    bool open = false;
    // A burst is open exactly while some count is above zero; no separate flag is kept, so the
    // zeroing in flush() is what closes it.
    for (uint64_t count : _counts) open = open || count != 0;
    if (!open) _first = now;
    _last = now;
    ++_counts[kind];
    return !open;
}

ShDeadline ShBurstLog::flush(ShDeadline now) {
    uint64_t counts[kShBurstKindCount];
    {
        std::lock_guard guard(_lock);
        bool open = false;
        for (uint64_t count : _counts) open = open || count != 0;
        if (!open) return ShDeadline();
        // One second after the last note, but at most sixty after the first. Notes at 0 s and 0.4
        // s give min(1.4, 60), so 1.4 s; notes each half second up to 59.5 s give min(60.5, 60),
        // so 60 s.
        ShDeadline due = std::min(_last + kBurstQuiet, _first + kBurstLongest);
        if (now < due) return due;
        // Copied and zeroed under the lock, then written without it: note() need not wait for the
        // log, and a note made meanwhile opens the next burst.
        for (int kind = 0; kind < kShBurstKindCount; ++kind) {
            counts[kind] = _counts[kind];
            _counts[kind] = 0;
        }
    }
    // Indexed by ShBurstKind, so the order here must follow the enum.
    static const char* const kWhy[kShBurstKindCount] = {
        "no whole request head in time (408)",
        "no whole request body in time (408)",
        "too many connections from one address (503)",
        "too many connections in all (503)",
    };
    std::string line = "Sharing server: cut off or turned away:";
    const char* separator = " ";
    for (int kind = 0; kind < kShBurstKindCount; ++kind) {
        if (counts[kind] == 0) continue;
        // Kinds with no count are left out. Counts 3, 0, 2, 0 give "3 for no whole request head in
        // time (408), 2 for too many connections from one address (503)" after the prefix.
        line += separator + std::to_string(counts[kind]) + " for " + kWhy[kind];
        separator = ", ";
    }
    _KRXLog(3, kKRXSystemLog, "%s", line);
    // Counted once the line is out, so whoever reads the count finds the line written.
    std::lock_guard guard(_lock);
    for (int kind = 0; kind < kShBurstKindCount; ++kind) _logged[kind] += counts[kind];
    return ShDeadline();
}

uint64_t ShBurstLog::loggedCount(ShBurstKind kind) {
    std::lock_guard guard(_lock);
    return _logged[kind];
}

// The thread works on a plain pointer to this object, so it has to end before the members go.
ShWatcher::~ShWatcher() { stop(); }

OSStatus ShWatcher::start() {
    std::lock_guard guard(_lock);
    // _stopped is never reset, so a watcher that was stopped cannot be started again.
    if (_running || _stopped) return -50;
    _poll = epoll_create1(EPOLL_CLOEXEC);
    _wakeup = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = _wakeup;
    if (_poll < 0 || _wakeup < 0 || epoll_ctl(_poll, EPOLL_CTL_ADD, _wakeup, &event) != 0) {
        OSStatus status = OSStatus(errno);
        if (_poll >= 0) ::close(_poll);
        if (_wakeup >= 0) ::close(_wakeup);
        _poll = _wakeup = -1;
        // A zero errno would read as success to the caller, hence the fallback.
        return status != 0 ? status : -108;
    }
    LMCompletionInit(&_threadEnd, nullptr, nullptr);
    pthread_t thread;
    OSStatus status = LMThreadCreate(threadMain, this, 0, 0, &thread, nullptr);
    if (status != 0) {
        LMCompletionDispose(&_threadEnd);
        ::close(_poll);
        ::close(_wakeup);
        _poll = _wakeup = -1;
        return status;
    }
    _running = true;
    return 0;
}

void ShWatcher::stop() {
    bool wasRunning;
    {
        std::lock_guard guard(_lock);
        if (_stopped) return;
        // Set before the thread is woken: from here watch() refuses, and run() leaves at its next
        // look at the flag.
        _stopped = true;
        wasRunning = _running;
    }
    if (wasRunning) {
        {
            std::lock_guard guard(_lock);
            wake();
        }
        // Waited for without the lock, which run() needs in order to see _stopped. The descriptors
        // are closed only after this, because epoll_wait() uses _poll without the lock.
        LMCompletionWait(&_threadEnd);
        LMCompletionDispose(&_threadEnd);
    }
    std::map<int, Entry> left;
    {
        std::lock_guard guard(_lock);
        // Swapped out so that end() runs on the connections without the lock held.
        left.swap(_entries);
        _deadlines.clear();
        _running = false;
        if (_poll >= 0) ::close(_poll);
        if (_wakeup >= 0) ::close(_wakeup);
        _poll = _wakeup = -1;
    }
    for (auto& [socket, entry] : left) entry.connection->end();
}

bool ShWatcher::watch(const std::shared_ptr<ShConnection>& connection, int socket, ShDeadline deadline) {
    if (!connection || socket < 0) return false;
    std::lock_guard guard(_lock);
    // A socket can be watched once at a time; a second watch is refused until the first has been
    // handed over.
    if (_stopped || !_running || _entries.count(socket) != 0) return false;
    epoll_event event{};
    // Level-triggered, so bytes that came before this call are reported too. EPOLLRDHUP also
    // reports a peer that has closed its sending side.
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = socket;
    // An event may fire before the entry below exists, but the thread needs the lock to handle it
    // and so finds the entry in place.
    if (epoll_ctl(_poll, EPOLL_CTL_ADD, socket, &event) != 0) return false;
    _entries[socket] = Entry{connection, deadline};
    _deadlines.insert({deadline, socket});
    // A thread that is awake reads _deadlines before it sleeps again, so only a sleep that would
    // outlast this deadline is cut short.
    if (_sleeping && deadline < _sleepingUntil) wake();
    return true;
}

void ShWatcher::note(ShBurstKind kind) {
    // Only the note that opens a burst wakes the thread. Later ones can only move the due time
    // back, and a thread that wakes too early gets the new time from flush().
    if (!_bursts.note(kind)) return;
    // The line of the new burst is due later than anything the thread may sleep until.
    std::lock_guard guard(_lock);
    if (_running && !_stopped) wake();
}

size_t ShWatcher::watchedCount() {
    std::lock_guard guard(_lock);
    return _entries.size();
}

void* ShWatcher::threadMain(void* argument) {
    auto* watcher = static_cast<ShWatcher*>(argument);
    watcher->run();
    // The last use of the watcher on this thread; stop() waits for it before it tears anything
    // down.
    LMCompletionSignal(&watcher->_threadEnd);
    return nullptr;
}

// Under the lock, so that the descriptor is still the watcher's.
void ShWatcher::wake() {
    uint64_t one = 1;
    (void)!::write(_wakeup, &one, sizeof(one));
}

std::shared_ptr<ShConnection> ShWatcher::takeLocked(int socket) {
    auto it = _entries.find(socket);
    if (it == _entries.end()) return nullptr;
    std::shared_ptr<ShConnection> connection = std::move(it->second.connection);
    // The set is keyed by deadline and socket together, so the deadline must be read before the
    // entry is erased.
    _deadlines.erase({it->second.deadline, socket});
    _entries.erase(it);
    // Removed before anyone may close the socket, so that a new socket of the same number can be
    // watched afresh.
    epoll_ctl(_poll, EPOLL_CTL_DEL, socket, nullptr);
    return connection;
}

void ShWatcher::run() {
    epoll_event events[kEventsPerWait];
    std::vector<std::shared_ptr<ShConnection>> due;
    for (;;) {
        // Called before _lock is taken, so writing the log line holds up no watch().
        ShDeadline burstDue = _bursts.flush(Clock::now());
        int timeout = -1;
        {
            std::lock_guard guard(_lock);
            if (_stopped) return;
            // The clock's epoch stands for "no deadline" here, as it does in what flush() returns.
            ShDeadline until = _deadlines.empty() ? ShDeadline() : _deadlines.begin()->first;
            if (burstDue != ShDeadline() && (until == ShDeadline() || burstDue < until)) until = burstDue;
            if (until != ShDeadline()) {
                // Rounded up: with 0.3 ms left, rounding down would give a timeout of 0 and spin
                // until the deadline. Below zero is held at 0, since epoll_wait() takes a negative
                // timeout as "wait for ever".
                auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
                timeout = left < 0 ? 0 : (left > 0x7FFFFFFF ? 0x7FFFFFFF : int(left));
            }
            // Set under the lock before the wait. A wake() that falls between the two is not lost,
            // because the eventfd stays readable and the wait returns at once.
            _sleeping = true;
            _sleepingUntil = until == ShDeadline() ? ShDeadline::max() : until;
        }
        int count = epoll_wait(_poll, events, kEventsPerWait, timeout);
        {
            std::lock_guard guard(_lock);
            _sleeping = false;
            if (_stopped) return;
            // On an error such as an interrupted wait, count is -1; the loop is skipped and only
            // the deadlines are looked at.
            for (int i = 0; i < count; ++i) {
                int socket = events[i].data.fd;
                if (socket == _wakeup) {
                    // The read sets the counter back to zero, however many wakes it holds; left
                    // unread, it would end every later wait at once.
                    uint64_t value;
                    (void)!::read(_wakeup, &value, sizeof(value));
                    continue;
                }
                if (std::shared_ptr<ShConnection> connection = takeLocked(socket)) due.push_back(std::move(connection));
            }
            ShDeadline now = Clock::now();
            // Sockets taken for an event above have already left _deadlines, so a connection whose
            // bytes come just as its time runs out is handed over once.
            while (!_deadlines.empty() && _deadlines.begin()->first <= now) {
                int socket = _deadlines.begin()->second;
                if (std::shared_ptr<ShConnection> connection = takeLocked(socket)) due.push_back(std::move(connection));
                else _deadlines.erase(_deadlines.begin());
            }
        }
        // The worker finds out itself whether bytes came or the time is up.
        for (auto& connection : due) connection->resume();
        due.clear();
    }
}
