#pragma once

#include "mediacore/runtime/LMMutex.h"
#include "mediacore/runtime/LMTypes.h"
#include "mediacore/runtime/LMWorkPool.h"
#include "mediacore/sharing/Forward.h"
#include "mediacore/sharing/ShSocket.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/HTTPMessage.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// Connection states.
enum ShConnectionState : int32_t {
    kShConnectionFree = 0,
    kShConnectionEnding = 1,
    kShConnectionClaimed = 2,
    kShConnectionSocketAssigned = 3,
    kShConnectionReadStart = 4,
    kShConnectionReading = 5,
    kShConnectionHandingOver = 6,
    kShConnectionWritingPart = 7,
    kShConnectionWritingLastPart = 8,
    kShConnectionChoosingPart = 9,
    kShConnectionAnswered = 10,
    kShConnectionWaitingForRequest = 11,
    kShConnectionWritingError = 12,
    kShConnectionEndingWithNotice = 13,
    kShConnectionEndingQuietly = 14,
};

// One client connection: reads a request at a time, hands it to the main context, writes the
// answer, and on a kept-alive connection waits for the next request. The records are reused.
class ShConnection : public std::enable_shared_from_this<ShConnection> {
public:
    explicit ShConnection(ShServer* server);
    ~ShConnection();
    ShConnection(const ShConnection&) = delete;
    ShConnection& operator=(const ShConnection&) = delete;

    // The request head's time starts with the socket.
    void assignSocket(int socket);
    OSStatus schedule();
    // A new connection waits for its first request at the server's watcher, not on a worker.
    OSStatus waitForFirstRequest();
    // The watcher: bytes came, the socket ended or the deadline passed; a worker finds out which.
    void resume();
    // Answers a connection the server does not take with `status` and "Connection: close", and
    // closes it (without waiting on the client).
    static void refuse(int socket, int32_t status);
    // The state machine: one worker-pool item, until the record is free again.
    void run();
    OSStatus readRequest();
    OSStatus handToMainContext();
    OSStatus writeAnswer();
    bool isAlive();

    // Main context, through its server event; each is ignored unless the connection still
    // waits for the request of that generation.
    void storeAnswer(uint64_t generation, ShHTTPResponse* answer);
    void wake(uint64_t generation, uint32_t sessionSerial);
    void markHeld(uint64_t generation);
    void markAuthenticated() { _authenticated = true; }
    // The request being handed over now.
    uint64_t generation();
    // Ends a wait for an answer that will not come (the server is going away): the worker answers 500.
    void abandonWait();

    int32_t state() const { return _state.load(); }
    void setState(int32_t state) { _state.store(state); }
    int socket() const { return _reader.socket; }
    // Wakes a worker waiting for the next request so that it ends the connection.
    void closeIfWaitingForRequest();
    // Ends whatever the worker waits for on the socket; for a server going away.
    void shutdownSocket();
    std::string peerAddress();
    // The address the server counted the connection in under (`ShServer::admitConnection`); the
    // end of the connection counts it out.
    void setPeerAddress(const std::string& address);
    pf::Ref<pf::HTTPMessage> requestMessage() const { return _requestMessage; }
    bool keepAlive() const { return _keepAlive; }
    int32_t clientVersionMajor() const { return _clientVersionMajor; }
    int32_t clientVersionMinor() const { return _clientVersionMinor; }
    const pf::Value& userAgent() const { return _userAgent; }
    // Closes the socket and clears the record back to free.
    void end();

private:
    void makeErrorAnswer(int32_t status);
    void noteRequestHeaders();
    // Hands the connection to the server's watcher until bytes come or `deadline`; false when
    // the watcher does not take it (the server is going away).
    bool waitForBytes(ShDeadline deadline);
    static void runItem(LMWorkItem* item, void* argument);

    ShServer* _server;
    ShSocketReader _reader;
    bool _lastPart = false;
    bool _keepAlive = false;
    bool _closeAfterAnswer = false;
    int32_t _clientVersionMajor = 0;
    int32_t _clientVersionMinor = 0;
    pf::Value _userAgent;
    std::atomic<int32_t> _state{kShConnectionFree};
    bool _waiting = false;
    pf::Ref<pf::HTTPMessage> _requestMessage;
    ShHTTPResponse* _answer = nullptr;
    uint32_t _sessionSerial = 0;
    LMWorkItem _workItem{};
    std::string _peerAddress;
    std::atomic<bool> _authenticated{false};
    // When the head of the request being read must be in, and when a kept-alive connection's wait
    // for its next request ends.
    ShDeadline _headDeadline;
    ShDeadline _idleDeadline;
    std::atomic<bool> _atWatcher{false};
    bool _counted = false;
    // Guards what the main context touches (the answer, the generation, the wait) and wakes the
    // worker waiting for the answer.
    LMCond _answerCond{};
    uint64_t _generation = 0;
    bool _held = false;
    bool _woken = false;
    bool _abandoned = false;
    // Keeps the record alive while its worker runs.
    std::shared_ptr<ShConnection> _running;
};
