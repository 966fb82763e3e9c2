/*
 * Carries one client connection through a state machine: read a request, hand it to the main
 * context, wait for the answer, write it, then wait for the next request or end. Worker threads
 * execute the states in run(); while only bytes from the client are awaited, the connection sits
 * with the server's watcher and holds no worker, and resume() brings it back. What other threads
 * touch, such as the pending answer, the wait flags and the peer address, is guarded by the lock
 * of _answerCond. A generation number ties each answer to its request, so one that comes late is
 * dropped. assignSocket must come before anything else.
 */
#include "mediacore/sharing/ShConnection.h"

#include "mediacore/runtime/LMHTTPMessageWrappers.h"
#include "mediacore/sharing/ShContentBuffer.h"
#include "mediacore/sharing/ShHTTPResponse.h"
#include "mediacore/sharing/ShServer.h"
#include "mediacore/sharing/ShWatcher.h"
#include "platform/foundation/HTTPMessage.h"

#include <strings.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <utility>

namespace {

constexpr size_t kHeaderCapacity = 4097;
// What one look at the socket takes in at most: a whole head and the start of a body.
constexpr size_t kReadAheadLimit = 65536;
// Passed only from handToMainContext to run(), where it tells a late answer, 503, from the other
// failures, which become 500.
constexpr OSStatus kAnswerTimedOut = 60;

// The steady clock keeps deadlines in place when the system time is changed.
ShDeadline after(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<ShDeadline::duration>(std::chrono::duration<double>(seconds));
}

bool equalsIgnoringCase(const pf::Value& value, const char* text) {
    return value.isString() && strcasecmp(value.stringValue().c_str(), text) == 0;
}

// A dot-separated part of a version text as a number; -1 when empty.
int32_t versionPart(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return -1;
    size_t last = text.find_last_not_of(" \t");
    // Only blank text gives -1; a part that does not start with a number, such as "x", gives 0.
    return int32_t(std::strtol(text.substr(first, last - first + 1).c_str(), nullptr, 10));
}

}  // namespace

ShConnection::ShConnection(ShServer* server) : _server(server) { LMCondInit(&_answerCond); }

ShConnection::~ShConnection() {
    if (_reader.socket >= 0) ShSocketClose(_reader.socket);
    delete _answer;
    LMCondDestroy(&_answerCond);
}

// Starts the time allowed for the first request head. The socket is set under the lock because
// shutdownSocket may read it from another thread, and the state is stored last, so whoever sees it
// finds the reader already reset.
void ShConnection::assignSocket(int socket) {
    LMCondLock(&_answerCond);
    _reader.socket = socket;
    LMCondUnlock(&_answerCond);
    _reader.pending.clear();
    _reader.ended = false;
    _reader.error = 0;
    _headDeadline = after(_server ? _server->settings().requestHeadSeconds : 0);
    _state.store(kShConnectionSocketAssigned);
}

// On failure the connection was not given to the watcher and its socket is still open, so the
// caller has to dispose of it.
OSStatus ShConnection::waitForFirstRequest() {
    if (!_server || _state.load() != kShConnectionSocketAssigned) return kShErrSocketOrState;
    return waitForBytes(_headDeadline) ? 0 : kShErrSocketOrState;
}

bool ShConnection::waitForBytes(ShDeadline deadline) {
    ShWatcher* watcher = _server ? _server->watcher() : nullptr;
    if (!watcher) return false;
    // Set before the watcher gets the connection, since it may hand it on to a worker before watch
    // returns. Set afterwards, the flag could overwrite the false stored by resume() and stay true
    // on a running connection.
    _atWatcher.store(true);
    // From here on the watcher owns the connection; this thread must not touch it again.
    if (watcher->watch(shared_from_this(), _reader.socket, deadline)) return true;
    // The watcher did not take it, so this thread still owns the connection and must move it on or
    // end it.
    _atWatcher.store(false);
    return false;
}

// If the worker pool does not take the connection, it is ended on the calling thread, as no worker
// would come to close its socket.
void ShConnection::resume() {
    _atWatcher.store(false);
    if (schedule() != 0) end();
}

// Takes over the socket and closes it at the end, whether or not an answer could be made or sent.
void ShConnection::refuse(int socket, int32_t status) {
    // What the client has sent already is read first: a socket closed with unread bytes is reset,
    // and the reset may overtake the answer.
    char sink[4096];
    // Neither this loop nor the send below blocks, and the loop stops after about 64 KB, so a
    // client that keeps sending cannot hold the calling thread. Nothing waiting, an error and a
    // closed peer all end it.
    for (size_t drained = 0; drained < 65536;) {
        ssize_t n = ::recv(socket, sink, sizeof(sink), MSG_DONTWAIT);
        if (n <= 0) break;
        drained += size_t(n);
    }
    if (ShHTTPResponse* answer = ShHTMLErrorResponseCreate(nullptr, status, nullptr)) {
        answer->setExtraHeader(pf::Value("Connection"), pf::Value("close"));
        if (answer->prepare() == 0) {
            std::string bytes = answer->headerText();
            bytes.append(reinterpret_cast<const char*>(answer->bodyBytes()), answer->bodyLength());
            // The socket is new, so its send buffer takes these few bytes at once.
            (void)!::send(socket, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        }
        delete answer;
    }
    ShSocketClose(socket);
}

// The work item is part of the connection and is reset for each posting, so a connection must not
// be posted again while its item is still queued.
OSStatus ShConnection::schedule() {
    if (!_server || _state.load() == kShConnectionFree) return kShErrSocketOrState;
    _workItem = LMWorkItem{};
    _workItem.callback = runItem;
    _workItem.callbackArgument = this;
    // The queued item holds only a bare pointer, so this reference keeps the connection alive
    // until a worker starts. It is set before posting because the worker may start before the call
    // returns, and dropped on failure because the object would otherwise keep itself alive for
    // good.
    _running = shared_from_this();
    OSStatus status = LMWorkPoolPost(_server->workers(), &_workItem);
    if (status != 0) _running.reset();
    return status;
}

void ShConnection::runItem(LMWorkItem* item, void* argument) {
    auto* connection = static_cast<ShConnection*>(argument);
    // Moved to a local so the connection lives until run() returns while the member is free again.
    // Once run() has given the connection to the watcher, another thread may already be setting
    // the member in schedule() before this call is over.
    std::shared_ptr<ShConnection> self = std::move(connection->_running);
    connection->run();
}

// Replaces whatever answer is there. _keepAlive must be settled before the call, as it decides
// whether the client is told that the connection closes. If no answer can be prepared, _answer is
// null and the writing state ends the connection instead.
void ShConnection::makeErrorAnswer(int32_t status) {
    delete _answer;
    _answer = ShHTMLErrorResponseCreate(nullptr, status, nullptr);
    if (_answer && !_keepAlive) _answer->setExtraHeader(pf::Value("Connection"), pf::Value("close"));
    if (_answer && _answer->prepare() != 0) {
        delete _answer;
        _answer = nullptr;
    }
    _state.store(kShConnectionWritingError);
}

// Goes from state to state until the connection ends, or returns early when the watcher has taken
// it. After such a return another worker may already be in here, so nothing may be touched on that
// path.
void ShConnection::run() {
    while (_state.load() != kShConnectionEnding) {
        switch (_state.load()) {
        case kShConnectionSocketAssigned: _state.store(kShConnectionReadStart); break;
        case kShConnectionReadStart: _state.store(kShConnectionReading); break;
        case kShConnectionReading: {
            // The head is read once it is all in, so a slow client holds no worker while it
            // trickles; the time it may take is a wall-clock bound over its bytes.
            ShSocketReadAvailable(&_reader, kReadAheadLimit);
            if (!ShSocketHeadArrived(&_reader, kHeaderCapacity - 1)) {
                // Tested before the deadline, so a stopping server ends an unfinished request
                // without a 408.
                if (_server->isStopping()) {
                    _state.store(kShConnectionEndingQuietly);
                } else if (std::chrono::steady_clock::now() >= _headDeadline) {
                    _keepAlive = false;
                    _server->noteBurst(kShBurstHeadTimeout);
                    makeErrorAnswer(408);
                } else if (waitForBytes(_headDeadline)) {
                    // The state stays at reading, so the worker that gets the connection next
                    // looks at the head again.
                    return;
                } else {
                    _state.store(kShConnectionEndingQuietly);
                }
                break;
            }
            OSStatus code = readRequest();
            if (code == 0) {
                _state.store(kShConnectionHandingOver);
                break;
            }
            // After a failed read it is unclear where the next request would begin, so the
            // connection cannot be reused. Cleared before makeErrorAnswer, which reads it to
            // announce the close.
            _keepAlive = false;
            if (code == kShErrPeerClosed) _state.store(kShConnectionEndingQuietly);
            else if (code == kShErrRequestTimeout) {
                _server->noteBurst(kShBurstBodyTimeout);
                makeErrorAnswer(408);
            }
            else if (code == kShErrBodyTooLarge) makeErrorAnswer(413);
            else if (code == kShErrTransferEncoding) makeErrorAnswer(501);
            else if (code == kShErrMalformedRequest) makeErrorAnswer(400);
            else makeErrorAnswer(500);
            break;
        }
        case kShConnectionHandingOver: {
            OSStatus status = handToMainContext();
            // An answer that was stored without a wake before the time ran out is still in
            // _answer; makeErrorAnswer frees it.
            if (status == kAnswerTimedOut) {
                makeErrorAnswer(503);
                break;
            }
            ShHTTPResponse* answer = nullptr;
            LMCondLock(&_answerCond);
            // Taken out under the lock that storeAnswer uses. The wait is over by now, so no other
            // answer can be stored. A wake without an answer leaves null here and becomes a 500.
            std::swap(answer, _answer);
            LMCondUnlock(&_answerCond);
            if (status == 0 && answer && answer->prepare() == 0) {
                _answer = answer;
                _state.store(kShConnectionChoosingPart);
            } else {
                delete answer;
                makeErrorAnswer(500);
            }
            break;
        }
        case kShConnectionChoosingPart: {
            // An answer that is not streamed is a single part, already made by prepare().
            if (!_answer->isStreamed()) {
                _lastPart = true;
                _state.store(kShConnectionWritingLastPart);
                break;
            }
            int part = _answer->nextPart(this);
            // 1 announces the last part and 2 one with more to follow; any other result counts as
            // a failure.
            if (part == 1 || part == 2) {
                _lastPart = part == 1;
                _state.store(_lastPart ? kShConnectionWritingLastPart : kShConnectionWritingPart);
            } else {
                makeErrorAnswer(500);
            }
            break;
        }
        case kShConnectionWritingPart:
        case kShConnectionWritingLastPart: {
            OSStatus status = writeAnswer();
            if (status == 0) {
                _state.store(_state.load() == kShConnectionWritingLastPart ? kShConnectionAnswered
                                                                           : kShConnectionChoosingPart);
            } else {
                // From writeAnswer, kShErrMalformedRequest means that a write to the socket
                // failed, not that the request was bad. On a connection that was to be kept this
                // ends without notice; the other failures post the ended event.
                _state.store(status == kShErrMalformedRequest && _keepAlive ? kShConnectionEndingQuietly
                                                                            : kShConnectionEndingWithNotice);
            }
            break;
        }
        case kShConnectionAnswered:
            if (!_keepAlive || _server->isStopping()) {
                _state.store(kShConnectionEnding);
                break;
            }
            // Fixed once here and not in the waiting state, which is entered anew each time the
            // watcher hands the connection back and would push the deadline further out.
            _idleDeadline = after(_authenticated ? _server->settings().idleSecondsAuthenticated
                                                 : _server->settings().idleSecondsUnauthenticated);
            _state.store(kShConnectionWaitingForRequest);
            break;
        case kShConnectionWaitingForRequest: {
            // Let go before the wait, so that an idle connection holds neither its last request
            // nor its last answer.
            _requestMessage = nullptr;
            delete _answer;
            _answer = nullptr;
            if (!_server || _reader.socket < 0) {
                _state.store(kShConnectionEndingWithNotice);
                break;
            }
            // The wait is the watcher's; this runs after the answer and again each time it hands
            // the connection back.
            bool pipelined = !_reader.pending.empty();
            if (!pipelined) ShSocketReadAvailable(&_reader, kReadAheadLimit);
            // A closed or failed socket counts as arrived too, and the reading state then deals
            // with it.
            bool arrived = !_reader.pending.empty() || _reader.ended || _reader.error != 0;
            if (pipelined || (arrived && !_server->isStopping())) {
                // The time for the next head starts when its first bytes are seen, so the idle
                // time before it is not charged to it.
                _headDeadline = after(_server->settings().requestHeadSeconds);
                _state.store(kShConnectionSocketAssigned);
            } else if (_server->isStopping() || std::chrono::steady_clock::now() >= _idleDeadline) {
                _state.store(kShConnectionEndingQuietly);
            } else if (waitForBytes(_idleDeadline)) {
                return;
            } else {
                _state.store(kShConnectionEndingQuietly);
            }
            break;
        }
        case kShConnectionWritingError: {
            OSStatus status = _answer ? writeAnswer() : kShErrSocketOrState;
            _state.store(status != 0 || !_keepAlive ? kShConnectionEndingWithNotice : kShConnectionAnswered);
            break;
        }
        case kShConnectionEndingWithNotice: {
            if (!_server->isStopping()) {
                // The serial has to go into the event here, because end() follows at once and sets
                // the connection's own to 0.
                ShConnectionHandle event;
                if (ShServerEventCreate(_server, kShServerEventEnded, shared_from_this(), &event) == 0) {
                    // The session this connection last answered for: its client is told it went.
                    event->setSessionSerial(_sessionSerial);
                    ShServerEventPost(event);
                }
            }
            _state.store(kShConnectionEnding);
            break;
        }
        // Ending quietly has no case of its own and arrives here: the connection closes without an
        // ended event.
        default: _state.store(kShConnectionEnding); break;
        }
    }
    end();
}

// Returns the object to its free state, ready for another assignSocket. The free state is stored
// last, when everything else has been reset.
void ShConnection::end() {
    int socket = _reader.socket;
    LMCondLock(&_answerCond);
    // Cleared under the lock before the socket is closed. Otherwise shutdownSocket could use a
    // descriptor number that the system has meanwhile given to another connection.
    _reader.socket = -1;
    std::string counted = _counted ? _peerAddress : std::string();
    // The exchange lets the address be released once only, even if end() runs again. The release
    // itself is made after unlocking, so the server is not called with this lock held.
    bool wasCounted = std::exchange(_counted, false);
    _peerAddress.clear();
    // An answer or wake still on its way for the old request no longer matches and is dropped.
    ++_generation;
    delete _answer;
    _answer = nullptr;
    LMCondUnlock(&_answerCond);
    if (socket >= 0) ShSocketClose(socket);
    if (wasCounted && _server) _server->releaseConnection(counted);
    _reader.pending.clear();
    _reader.ended = false;
    _reader.error = 0;
    _reader.deadline = ShDeadline();
    _atWatcher.store(false);
    _requestMessage = nullptr;
    _userAgent = pf::Value();
    _clientVersionMajor = _clientVersionMinor = 0;
    _keepAlive = false;
    _authenticated = false;
    _sessionSerial = 0;
    _state.store(kShConnectionFree);
}

// The flag covers the waits within a request head, when the state is still that of a new socket or
// of reading.
void ShConnection::closeIfWaitingForRequest() {
    // Shutting the socket down ends the watcher's wait; the worker it hands the connection to
    // closes it.
    if (_state.load() == kShConnectionWaitingForRequest || _atWatcher.load()) shutdownSocket();
}

// Only shuts the socket down, which makes a read or write in progress return; the descriptor stays
// with its owner and is closed in end().
void ShConnection::shutdownSocket() {
    LMCondLock(&_answerCond);
    if (_reader.socket >= 0) shutdown(_reader.socket, SHUT_RDWR);
    LMCondUnlock(&_answerCond);
}

OSStatus ShConnection::readRequest() {
    ShDynamicBuffer body;
    char header[kHeaderCapacity];
    size_t headerLength = 0;
    _reader.deadline = _headDeadline;
    OSStatus status = ShReadHTTPRequest(&_reader, header, sizeof(header), &body, &headerLength,
                                        _server->settings().maximumBodyLength, _server->settings().requestBodySeconds);
    // Success without a header means the peer left before sending a request, so there is nobody to
    // answer.
    if ((status == 0 && headerLength == 0) || status == kShErrPeerClosed) return kShErrPeerClosed;
    // run() has an answer of its own for these three, 413, 501 and 408; the remaining read errors
    // are reported as a malformed request and become a 400.
    if (status == kShErrBodyTooLarge || status == kShErrTransferEncoding || status == kShErrRequestTimeout)
        return status;
    if (status != 0) return kShErrMalformedRequest;
    pf::Ref<pf::HTTPMessage> message = LMPFHTTPMessageCreateEmpty(true);
    if (!message || !LMPFHTTPMessageAppendBytes(message.get(), reinterpret_cast<const uint8_t*>(header),
                                                int64_t(headerLength)) ||
        !LMPFHTTPMessageIsHeaderComplete(message.get()))
        return kShErrMalformedRequest;
    if (body.length() > 0) LMPFHTTPMessageSetBody(message.get(), body.copyPFData());
    _requestMessage = message;
    noteRequestHeaders();
    return 0;
}

// The user agent and client version come from the first request that carries them and hold until
// end(). Whether to keep the connection is decided anew for each request.
void ShConnection::noteRequestHeaders() {
    pf::HTTPMessage* message = _requestMessage.get();
    if (_userAgent.isNull()) {
        pf::Value agent = LMPFHTTPMessageCopyHeaderFieldValue(message, pf::Value("User-Agent"));
        if (agent.isString()) _userAgent = agent;
    }
    if (_clientVersionMajor == 0) {
        pf::Value version = LMPFHTTPMessageCopyHeaderFieldValue(message, pf::Value("Client-RIPT-Version"));
        const std::string& text = version.stringValue();
        size_t dot = text.find('.');
        if (dot != std::string::npos) {
            size_t second = text.find('.', dot + 1);
            int32_t major = versionPart(text.substr(0, dot));
            // "3.12.1" gives major 3 and minor 12, and whatever follows the second dot is ignored.
            // A text without a dot sets neither, and an empty major part discards the minor as
            // well.
            int32_t minor = versionPart(text.substr(dot + 1, second == std::string::npos ? std::string::npos
                                                                                          : second - dot - 1));
            if (major != -1) {
                _clientVersionMajor = major;
                if (minor != -1) _clientVersionMinor = minor;
            }
        }
    }
    // A connection is kept only for HTTP/1.1 without "Connection: Close"; an HTTP/1.0 client gets
    // one answer and then the close.
    bool http11 = equalsIgnoringCase(LMPFHTTPMessageCopyVersion(message), "HTTP/1.1");
    bool close = equalsIgnoringCase(LMPFHTTPMessageCopyHeaderFieldValue(message, pf::Value("Connection")), "Close");
    _keepAlive = http11 && !close;
}

// Posts the request as an event and blocks this worker until wake, abandonWait or the answer
// timeout. A result of 0 means only that the wait ended in time, not that there is an answer.
OSStatus ShConnection::handToMainContext() {
    LMCondLock(&_answerCond);
    if (_waiting || _abandoned) {
        LMCondUnlock(&_answerCond);
        return -50;
    }
    // The number and the flags are set before the event is posted, because the main context may
    // store its answer and wake before this thread begins to wait. That early wake stays visible
    // in _woken.
    uint64_t generation = ++_generation;
    _waiting = true;
    _woken = false;
    _held = false;
    LMCondUnlock(&_answerCond);

    ShConnectionHandle event;
    OSStatus status = ShServerEventCreate(_server, kShServerEventRequest, shared_from_this(), &event);
    if (status == 0) status = ShServerEventPost(event);
    // Let go before the wait, so this thread does not keep the event alive while it blocks.
    event.reset();

    LMCondLock(&_answerCond);
    if (status == 0) {
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(_server->settings().answerTimeoutSeconds));
        // The loop checks again after every wake-up, as one may come without cause. The deadline
        // is fixed, so each further wait gets only the time that is left.
        while (!_woken) {
            // Tested before the time left: once held, the request has no time limit and only wake
            // or abandonWait ends the wait.
            if (_held) {
                LMCondWait(&_answerCond, kLMWaitForever);
                continue;
            }
            auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                status = kAnswerTimedOut;
                break;
            }
            LMCondWait(&_answerCond, left.count());
        }
    }
    // Whatever the main context still does with this request now finds it gone.
    if (generation == _generation) ++_generation;
    _waiting = false;
    LMCondUnlock(&_answerCond);
    return status;
}

// Takes ownership of the answer in every case. After the swap `answer` is the one replaced, and
// without the swap it is the refused one, so the same delete fits both. Nothing is accepted after
// wake, so an answer must be stored first.
void ShConnection::storeAnswer(uint64_t generation, ShHTTPResponse* answer) {
    LMCondLock(&_answerCond);
    bool current = generation == _generation && _waiting && !_woken;
    if (current) std::swap(_answer, answer);
    LMCondUnlock(&_answerCond);
    delete answer;
}

// Does nothing for an earlier request or once the wait has timed out. The serial is kept for the
// ended event, which names the session last answered for.
void ShConnection::wake(uint64_t generation, uint32_t sessionSerial) {
    LMCondLock(&_answerCond);
    if (generation == _generation && _waiting) {
        _sessionSerial = sessionSerial;
        _woken = true;
        LMCondBroadcast(&_answerCond);
    }
    LMCondUnlock(&_answerCond);
}

// Has to come before the timeout, as later there is no wait left to hold. The broadcast makes the
// waiting thread see the flag at once and go on without a limit.
void ShConnection::markHeld(uint64_t generation) {
    LMCondLock(&_answerCond);
    if (generation == _generation && _waiting) {
        _held = true;
        LMCondBroadcast(&_answerCond);
    }
    LMCondUnlock(&_answerCond);
}

// Called once for every part: the header goes out with the first, later calls write the body bytes
// alone. Without an answer or header text it gives kShErrSocketOrState, and when a write fails
// kShErrMalformedRequest; run() tells the two apart.
OSStatus ShConnection::writeAnswer() {
    if (!_answer) return kShErrSocketOrState;
    // A peer that stops taking the answer gives the worker back after a while.
    const double stall = _server ? _server->settings().writeStallSeconds : 0;
    if (!_answer->headerSent()) {
        const std::string& header = _answer->headerText();
        if (header.empty()) return kShErrSocketOrState;
        if (ShSocketWriteAll(_reader.socket, header.data(), header.size(), nullptr, stall) != 0)
            return kShErrMalformedRequest;
        _answer->setHeaderSent();
    }
    if (ShSocketWriteAll(_reader.socket, _answer->bodyBytes(), _answer->bodyLength(), nullptr, stall) != 0)
        return kShErrMalformedRequest;
    return 0;
}

bool ShConnection::isAlive() { return ShSocketIsAlive(_reader.socket); }

uint64_t ShConnection::generation() {
    LMCondLock(&_answerCond);
    uint64_t generation = _generation;
    LMCondUnlock(&_answerCond);
    return generation;
}

// The flag outlasts the current wait, and end() does not clear it either, so a later
// handToMainContext returns at once with -50. The worker woken here normally finds no answer and
// goes on to a 500.
void ShConnection::abandonWait() {
    LMCondLock(&_answerCond);
    _abandoned = true;
    if (_waiting) {
        _woken = true;
        LMCondBroadcast(&_answerCond);
    }
    LMCondUnlock(&_answerCond);
}

std::string ShConnection::peerAddress() {
    LMCondLock(&_answerCond);
    std::string address = _peerAddress;
    LMCondUnlock(&_answerCond);
    return address;
}

// Also marks the connection as counted, which makes end() give the address back to the server. The
// same shortened text is used there, so it must be the one the count is kept under.
void ShConnection::setPeerAddress(const std::string& address) {
    LMCondLock(&_answerCond);
    _peerAddress = address.substr(0, 255);
    _counted = true;
    LMCondUnlock(&_answerCond);
}
