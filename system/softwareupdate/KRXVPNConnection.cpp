#include "system/softwareupdate/KRXVPNConnection.h"

#include "platform/base/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/VPNService.h"
#include "platform/services/KRXLog.h"
#include "system/softwareupdate/KRXSWUScreenMakers.h"
#include "system/softwareupdate/KRXVPNConnectionController.h"
#include "ui/core/foundation/KRXStateMachine.h"

namespace {

constexpr const char* kMachineName = "KRXVPN";

pf::Ref<KRXVPNConnection>& sharedSlot() {
    static pf::Ref<KRXVPNConnection>& slot = pf::neverDestroyed<KRXVPNConnection>();
    return slot;
}

pf::Ref<pf::Error> vpnError(int64_t code) { return pf::Error::errorWithDomainCodeUserInfo(KRXVPNErrorDomain, code); }

// The director's face of the connection.
class SharedConnection final : public KRXSWUVPNConnection {
public:
    bool isValid() override { return KRXVPNConnection::isValid(); }
    bool isConnected() override { return KRXVPNConnection::isConnected(); }
    void disconnect() override { KRXVPNConnection::disconnectWithCompletion(nullptr); }
    pf::Ref<GXController> makeConnectionScreen(ResultHandler handler) override {
        return KRXVPNConnectionController::controlWithResultBlock(std::move(handler));
    }
};

}  // namespace

// MARK: Making

pf::Ref<KRXVPNConnection> KRXVPNConnection::sharedInstance() {
    if (!sharedSlot()) {
        sharedSlot() = pf::make<KRXVPNConnection>();
        // Posted only once the slot holds it: discovering the session may already be answered.
        sharedSlot()->post("init");
    }
    return sharedSlot();
}

void KRXVPNConnection::installShared() {
    static auto* shared = new SharedConnection;  // lives until exit, as the slot does not own it
    KRXSWUVPNConnection::setShared(shared);
}

void KRXVPNConnection::resetForTesting() {
    pf::Ref<KRXVPNConnection> connection = std::exchange(sharedSlot(), nullptr);
    if (!connection) return;
    pf::VPNService::shared().setStatusHandler(nullptr);
    pf::VPNService::shared().setConfigurationsChangedHandler(nullptr);
    GXStateMachine::deregisterStateMachine(connection->_stateMachine);
}

KRXVPNConnection::KRXVPNConnection() {
    _stateMachine = pf::make<KRXStateMachine>(
        kMachineName, "uninited", 0,
        [](const std::string& oldState, const std::string& event, const std::string& newState) {
            _KRXLog(5, kKRXSystemLog, "KRXVPN: %@ -> [%@] -> %@", oldState, event, newState);
        });
    registerHandlers();
    GXStateMachine::registerStateMachine(_stateMachine);
    // Watched from the start: a VPN configured after start-up is found as one changed.
    pf::Weak<KRXVPNConnection> weak(this);
    pf::VPNService::shared().setConfigurationsChangedHandler([weak] {
        auto self = weak.strongRef();
        if (!self) return;
        _KRXLog(5, kKRXSystemLog, "KRXVPN session: %p event: %d", static_cast<const void*>(self.get()), 2);
        pf::RunLoop::main()->perform([weak] {
            auto connection = weak.strongRef();
            if (!connection) return;
            connection->_dropSession();
            connection->post("reset");
            connection->post("init");
        });
    });
}

KRXVPNConnection::~KRXVPNConnection() = default;

std::optional<std::string> KRXVPNConnection::currentState() const { return _stateMachine->currentState(); }

pf::Ref<GXStateMachine> KRXVPNConnection::stateMachine() const { return _stateMachine; }

void KRXVPNConnection::post(const std::string& event) { _stateMachine->postEvent(event); }

// MARK: The machine

void KRXVPNConnection::registerHandlers() {
    KRXStateMachine& machine = *_stateMachine;
    pf::Weak<KRXVPNConnection> weak(this);
    // A transition whose action waits until the new state is current.
    auto to = [&machine, weak](std::string next, std::function<void(KRXVPNConnection&)> after) {
        return [&machine, weak, next = std::move(next), after = std::move(after)](
                   GXStateMachine&, const std::string&, const pf::Value&, const pf::Value&) -> std::optional<std::string> {
            if (after)
                machine.executeBlockAfterCurrentStateTransition([weak, after] {
                    if (auto self = weak.strongRef()) after(*self);
                });
            return next;
        };
    };
    auto on = [&machine](const char* state, const char* event, GXStateMachine::EventHandler handler) {
        machine.registerHandlerForEventOnStateWithBlock(event, state, std::move(handler));
    };
    auto completeWith = [](std::optional<int64_t> code) {
        return [code](KRXVPNConnection& self) { self.complete(code ? vpnError(*code) : nullptr); };
    };
    auto startSession = [](KRXVPNConnection& self) { self._startSession(); };
    auto stopSession = [](KRXVPNConnection& self) { self._stopSession(); };

    machine.registerDefaultHandlerForEventWithBlock("reset", to("uninited", nullptr));
    on("uninited", "init",
       [weak](GXStateMachine&, const std::string&, const pf::Value&, const pf::Value&) -> std::optional<std::string> {
           if (auto self = weak.strongRef()) self->_initializeSession();
           return std::string("init");
       });
    on("init", "startConnecting",
       [weak](GXStateMachine&, const std::string&, const pf::Value&, const pf::Value&) -> std::optional<std::string> {
           if (auto self = weak.strongRef()) self->_wantsToConnect = true;
           return std::string("init");
       });
    on("init", "disconnect", to("disconnected", [](KRXVPNConnection& self) {
           if (!self._wantsToConnect) return;
           self._wantsToConnect = false;
           self.post("startConnecting");
       }));
    on("init", "connect", to("connected", completeWith(std::nullopt)));
    on("init", "startDisconnecting", to("disconnected", nullptr));
    on("disconnected", "connect", to("connected", completeWith(std::nullopt)));
    on("disconnected", "startConnecting", to("connecting", startSession));
    on("disconnected", "reassert", to("reasserting", nullptr));
    on("disconnected", "startDisconnecting", to("disconnected", nullptr));
    on("connecting", "startConnecting", to("connecting", nullptr));
    on("connecting", "connect", to("connected", completeWith(std::nullopt)));
    on("connecting", "disconnect", to("disconnected", completeWith(KRXVPNErrorConnectionEnded)));
    on("connecting", "startDisconnecting", to("disconnecting", stopSession));
    on("connected", "startConnecting", to("connected", nullptr));
    on("connected", "startDisconnecting", to("disconnecting", stopSession));
    on("disconnecting", "disconnect", to("disconnected", [](KRXVPNConnection& self) {
           self.complete(vpnError(KRXVPNErrorConnectionEnded));
           self.completeDisconnection(nullptr);
       }));
    on("disconnecting", "startDisconnecting", to("disconnecting", nullptr));
    on("reasserting", "disconnect", to("disconnected", completeWith(KRXVPNErrorConnectionEnded)));
    on("reasserting", "connect", to("connected", completeWith(std::nullopt)));
    on("reasserting", "startDisconnecting", to("disconnecting", stopSession));
}

void KRXVPNConnection::complete(pf::Ref<pf::Error> error) {
    pf::Ref<KRXVPNConnection> protectedThis(this);
    if (auto block = std::exchange(_connectionCompletionBlock, nullptr)) block(std::move(error));
}

void KRXVPNConnection::completeDisconnection(pf::Ref<pf::Error> error) {
    pf::Ref<KRXVPNConnection> protectedThis(this);
    if (auto block = std::exchange(_disconnectionCompletionBlock, nullptr)) block(std::move(error));
}

// MARK: Requests

bool KRXVPNConnection::isValid() { return sharedInstance()->hasSession(); }

bool KRXVPNConnection::isConnected() {
    auto connection = sharedInstance();
    return connection->hasSession() && connection->currentState() == "connected";
}

void KRXVPNConnection::connectWithCompletion(CompletionHandler handler) {
    auto connection = sharedInstance();
    connection->complete(nullptr);
    connection->_connectionCompletionBlock = std::move(handler);
    connection->post("startConnecting");
}

void KRXVPNConnection::disconnectWithCompletion(CompletionHandler handler) {
    auto connection = sharedInstance();
    connection->completeDisconnection(vpnError(KRXVPNErrorSuperseded));
    connection->_disconnectionCompletionBlock = std::move(handler);
    connection->post("startDisconnecting");
}

// MARK: The session

std::optional<std::string> KRXVPNConnection::eventForStatus(pf::VPNStatus status) {
    switch (status) {
    case pf::VPNStatus::Disconnected: return "disconnect";
    case pf::VPNStatus::Connecting: return "startConnecting";
    case pf::VPNStatus::Connected: return "connect";
    case pf::VPNStatus::Reasserting: return "reassert";
    case pf::VPNStatus::Disconnecting: return "startDisconnecting";
    case pf::VPNStatus::Invalid: break;
    }
    return std::nullopt;
}

void KRXVPNConnection::_initializeSession() {
    if (_session) return;
    pf::VPNService& service = pf::VPNService::shared();
    // The connection's own UUID names the configuration: its secrets stay with the network manager.
    std::string identifier;
    for (const auto& configuration : service.configurations()) {
        if (!pf::VPNService::isIPSecServiceType(configuration.serviceType)) continue;
        _KRXLog(5, kKRXSystemLog, "KRXVPN IPSec interface %@", configuration.name + " (" + configuration.serviceType + ")");
        if (configuration.identifier.empty()) continue;
        identifier = configuration.identifier;
        _KRXLog(5, kKRXSystemLog, "KRXVPN IPSec UUID %@", identifier);
    }
    if (identifier.empty()) {
        _KRXLog(3, kKRXSystemLog, "KRXVPN: Failed to create session.");
        return;
    }
    _uuid = identifier;
    _session = identifier;
    _KRXLog(5, kKRXSystemLog, "KRXVPN session: %p for UUID: %@", static_cast<const void*>(this), _uuid);

    pf::Weak<KRXVPNConnection> weak(this);
    service.setStatusHandler([weak](const std::string& session, pf::VPNStatus) {
        auto self = weak.strongRef();
        if (!self) return;
        _KRXLog(5, kKRXSystemLog, "KRXVPN session: %p event: %d", static_cast<const void*>(self.get()), 1);
        // Only this session's changes count; its status is read again from the main loop.
        if (self->_session == session) self->_askForStatus();
    });
    _askForStatus();
}

void KRXVPNConnection::_dropSession() {
    _session.reset();
    _uuid.clear();
}

void KRXVPNConnection::_askForStatus() {
    if (!_session) return;
    std::string session = *_session;
    pf::Weak<KRXVPNConnection> weak(this);
    pf::RunLoop::main()->perform([weak, session] {
        auto self = weak.strongRef();
        if (!self || self->_session != session) return;
        self->_updateVPNStatusForSession(pf::VPNService::shared().status(session), session);
    });
}

void KRXVPNConnection::_updateVPNStatusForSession(pf::VPNStatus status, const std::string& session) {
    _KRXLog(5, kKRXSystemLog, "KRXVPN session: %p status: %@", static_cast<const void*>(this),
            pf::VPNService::statusText(status));
    if (session != _uuid) return;
    if (auto event = eventForStatus(status)) post(*event);
}

void KRXVPNConnection::_startSession() {
    if (!_session) return;
    pf::VPNService::shared().start(*_session, [](bool connected, const std::string& error) {
        // The status events drive the machine; only a failure's text is worth a line.
        if (!connected) _KRXLog(4, kKRXSystemLog, "KRXVPN: start ended: %@", error);
    });
}

void KRXVPNConnection::_stopSession() {
    if (_session) pf::VPNService::shared().stop(*_session);
}
