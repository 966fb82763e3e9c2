#include "mediacore/sharing/ShServer.h"

#include "mediacore/runtime/LMWorkPool.h"
#include "mediacore/runtime/YBAppEvent.h"
#include "mediacore/sharing/ShAppAdapter.h"
#include "mediacore/sharing/ShAppEvents.h"
#include "mediacore/sharing/ShConnection.h"
#include "mediacore/sharing/ShHTTPResponse.h"
#include "mediacore/sharing/ShListener.h"
#include "mediacore/sharing/ShParsedRequest.h"

#include <sys/random.h>

#include <new>

namespace {

// The lock is a tagged record of the runtime; this keeps it held for a scope.
class HandlerLock {
public:
    explicit HandlerLock(LMMutex* mutex) : _mutex(mutex) { LMMutexLock(_mutex); }
    ~HandlerLock() { LMMutexUnlock(_mutex); }
    HandlerLock(const HandlerLock&) = delete;
    HandlerLock& operator=(const HandlerLock&) = delete;

private:
    LMMutex* _mutex;
};

uint32_t randomSessionId() {
    uint32_t value = 0;
    while (getrandom(&value, sizeof(value), 0) != ssize_t(sizeof(value))) {
    }
    return value & 0x7FFFFFFF;
}

std::atomic<uint32_t> sessionSerials{0};

}  // namespace

ShServer::ShServer(ShAppAdapter* adapter, const ShServerSettings& settings)
    : _adapter(adapter), _settings(settings), _port(settings.port) {
    LMMutexInit(&_handlerLock);
    if (_adapter) _adapter->setServer(this);
}

ShServer::~ShServer() {
    stop();
    {
        HandlerLock lock(&_handlerLock);
        for (auto& connection : _handlers) {
            connection->abandonWait();
            connection->shutdownSocket();
        }
    }
    if (_workers) LMWorkPoolDispose(_workers, 0);
    _workers = nullptr;
    stopListeners();
    {
        HandlerLock lock(&_handlerLock);
        _handlers.clear();
    }
    LMMutexDestroy(&_handlerLock);
    if (_adapter && _adapter->server() == this) _adapter->setServer(nullptr);
}

OSStatus ShServer::start() {
    LMWorkPoolParams params{};
    params.priorityOffset = 1;
    params.minimumThreads = 2;
    params.maximumThreads = 100;
    params.idleTimeoutSeconds = 20;
    OSStatus status = LMWorkPoolCreate(&params, &_workers);
    if (status != 0) {
        _workers = nullptr;
        stop();
        return status;
    }
    status = createConnectionHandlers();
    if (status == 0) status = startListeners();
    if (status != 0) stop();
    return status;
}

void ShServer::stop() {
    if (_stopping.exchange(true)) return;
    stopListeners();
    HandlerLock lock(&_handlerLock);
    for (auto& connection : _handlers) connection->closeIfWaitingForRequest();
}

OSStatus ShServer::startListeners() {
    auto* ipv4 = new (std::nothrow) ShListener;
    auto* ipv6 = new (std::nothrow) ShListener;
    if (!ipv4 || !ipv6) {
        delete ipv4;
        delete ipv6;
        return -108;
    }
    ipv4->server = ipv6->server = this;
    ipv6->ipv6 = true;
    ipv4->port = _port;
    OSStatus status4 = ShListenerStart(ipv4);
    if (status4 == 0) _port = ipv4->port;
    ipv6->port = _port;
    OSStatus status6 = ShListenerStart(ipv6);
    _ipv4 = ipv4;
    _ipv6 = ipv6;
    if (status4 == 0 || status6 == 0) {
        _port = status4 == 0 ? ipv4->port : ipv6->port;
        return 0;
    }
    stopListeners();
    return status4;
}

void ShServer::stopListeners() {
    for (ShListener** listener : {&_ipv4, &_ipv6}) {
        if (!*listener) continue;
        ShListenerStop(*listener);
        delete *listener;
        *listener = nullptr;
    }
}

OSStatus ShServer::createConnectionHandlers() {
    HandlerLock lock(&_handlerLock);
    for (int i = 0; i < 2; ++i) {
        auto connection = std::make_shared<ShConnection>(this);
        _handlers.push_back(std::move(connection));
    }
    return 0;
}

std::shared_ptr<ShConnection> ShServer::takeConnectionHandler() {
    HandlerLock lock(&_handlerLock);
    std::shared_ptr<ShConnection> taken;
    int freeSeen = 0;
    for (auto it = _handlers.begin(); it != _handlers.end();) {
        if ((*it)->state() != kShConnectionFree) {
            ++it;
            continue;
        }
        ++freeSeen;
        if (!taken) {
            taken = *it;
            ++it;
        } else if (freeSeen > 5) {
            it = _handlers.erase(it);
        } else {
            ++it;
        }
    }
    if (!taken) {
        _handlers.push_back(std::make_shared<ShConnection>(this));
        taken = std::make_shared<ShConnection>(this);
        _handlers.push_back(taken);
    }
    taken->setState(kShConnectionClaimed);
    return taken;
}

void ShServer::dropConnectionHandler(const std::shared_ptr<ShConnection>& connection) {
    HandlerLock lock(&_handlerLock);
    for (auto it = _handlers.begin(); it != _handlers.end(); ++it) {
        if (*it == connection) {
            _handlers.erase(it);
            return;
        }
    }
}

void ShServer::closeAllConnectionHandlers() {
    HandlerLock lock(&_handlerLock);
    for (auto& connection : _handlers) connection->closeIfWaitingForRequest();
}

size_t ShServer::connectionHandlerCount() {
    HandlerLock lock(&_handlerLock);
    return _handlers.size();
}

bool ShServer::allConnectionHandlersFree() {
    HandlerLock lock(&_handlerLock);
    for (auto& connection : _handlers)
        if (connection->state() != kShConnectionFree) return false;
    return true;
}

uint32_t ShServer::connectionsFrom(const std::string& address) {
    HandlerLock lock(&_handlerLock);
    uint32_t count = 0;
    for (auto& connection : _handlers) {
        if (connection->state() >= kShConnectionSocketAssigned && connection->peerAddress() == address) ++count;
    }
    return count;
}

void ShServer::handOverResponse(const ShConnectionHandle& connection, ShParsedRequest* request,
                                uint32_t sessionValue) {
    if (connection) {
        if (std::shared_ptr<ShConnection> record = connection->connection()) {
            record->wake(connection->generation(), sessionValue);
        }
    }
    delete request;
}

int32_t ShServer::login(const ShParsedRequest* request, uint32_t* sessionId) {
    if (sessionId) *sessionId = 0;
    if (!request) return 102;
    int32_t kind = request->clientKind;
    if (kind != kShClientLibrary && kind != kShClientLanshareMember) return 103;
    if (kind == kShClientLibrary && _libraryClientCount >= _settings.libraryClientLimit) return 100;
    uint32_t id;
    do {
        id = randomSessionId();
    } while (id == 0 || findSession(id));
    ShSession session;
    session.serial = ++sessionSerials;
    session.sessionId = id;
    session.clientKind = kind;
    session.address = request->peerAddress.substr(0, 255);
    _sessions.push_back(session);
    if (kind == kShClientLibrary) ++_libraryClientCount;
    if (sessionId) *sessionId = id;
    return 0;
}

ShSession* ShServer::findSession(uint32_t sessionId) {
    for (ShSession& session : _sessions)
        if (session.sessionId == sessionId) return &session;
    return nullptr;
}

uint32_t ShServer::currentRevision(uint32_t kind) const {
    switch (kind) {
    case 150: return _libraryRevision;
    case 259: return _imageLibraryRevision;
    case 350: return _playStatusRevision;
    case 351: return _sourcesRevision;
    case 352: return _controlPromptRevision;
    default: return 0;
    }
}

void ShServer::setControlPrompt(const pf::Value& prompt) {
    if (prompt.isNull()) return;
    _controlPrompt = prompt;
    ++_controlPromptRevision;
}

bool ShServer::getControlPrompt(uint32_t* revision, pf::Value* prompt) const {
    if (!revision || !prompt) return false;
    *revision = _controlPromptRevision;
    *prompt = pf::Value();
    if (_controlPromptRevision == 0) return true;
    if (_controlPrompt.isNull()) return false;
    *prompt = _controlPrompt;
    return true;
}

ShServerEvent::ShServerEvent(LMFourCharCode kind, ShServer* server, const std::shared_ptr<ShConnection>& connection,
                             uint64_t generation)
    : _kind(kind), _server(server), _connection(connection), _generation(generation) {
    LMMutexInit(&_lock);
}

ShServerEvent::~ShServerEvent() { LMMutexDestroy(&_lock); }

std::shared_ptr<ShConnection> ShServerEvent::connection() const { return _connection.lock(); }

pf::Ref<pf::HTTPMessage> ShServerEvent::requestMessage() const {
    std::shared_ptr<ShConnection> record = connection();
    return record && record->generation() == _generation ? record->requestMessage() : nullptr;
}

std::string ShServerEvent::peerAddress() const {
    std::shared_ptr<ShConnection> record = connection();
    return record ? record->peerAddress() : std::string();
}

void ShServerEvent::setAnswer(ShHTTPResponse* answer) {
    if (std::shared_ptr<ShConnection> record = connection()) record->storeAnswer(_generation, answer);
    else delete answer;
}

void ShServerEvent::markHeld() {
    if (std::shared_ptr<ShConnection> record = connection()) record->markHeld(_generation);
}

void ShServerEvent::markAuthenticated() {
    if (std::shared_ptr<ShConnection> record = connection()) record->markAuthenticated();
}

void ShServerEvent::keepAlive(std::shared_ptr<void> reference) {
    LMMutexLock(&_lock);
    _keptAlive.push_back(std::move(reference));
    LMMutexUnlock(&_lock);
}

OSStatus ShServerEventCreate(ShServer* server, LMFourCharCode kind, const std::shared_ptr<ShConnection>& connection,
                             ShConnectionHandle* out) {
    if (!out) return -50;
    out->reset();
    uint64_t generation = connection ? connection->generation() : 0;
    auto* event = new (std::nothrow) ShServerEvent(kind, server, connection, generation);
    if (!event) return -108;
    *out = ShConnectionHandle(event);
    return 0;
}

OSStatus ShServerEventPost(const ShConnectionHandle& event) {
    if (!event) return -50;
    auto* copy = new (std::nothrow) ShConnectionHandle(event);
    if (!copy) return -108;
    OSStatus status = YBAppEventPostWithValue(kShServerEventClass, event->kind(), nullptr, intptr_t(copy));
    if (status != 0) delete copy;
    return status;
}

ShConnectionHandle ShServerEventFromAppEvent(size_t length, const void* data) {
    intptr_t value = 0;
    if (!data || YBAppEventCopyData(length, data, sizeof(value), &value) != 0 || value == 0) return {};
    auto* copy = reinterpret_cast<ShConnectionHandle*>(value);
    ShConnectionHandle event = std::move(*copy);
    delete copy;
    return event;
}
