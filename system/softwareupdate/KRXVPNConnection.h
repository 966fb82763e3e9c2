#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <optional>
#include <string>

class GXStateMachine;
class KRXStateMachine;

namespace pf {
class Error;
enum class VPNStatus;
}  // namespace pf

// The errors of a connect or disconnect request.
inline constexpr const char* KRXVPNErrorDomain = "KRXVPNError";
// The request was superseded, or the user left the connecting screen.
inline constexpr int64_t KRXVPNErrorSuperseded = 12;
// The connection ended before it was established.
inline constexpr int64_t KRXVPNErrorConnectionEnded = 13;

// The VPN pre-release catalogues are reached through: the IPSec connection configured on the box
// (found in the VPN service by its connection UUID), whose session status is mirrored in the
// state machine "KRXVPN", connected or disconnected on request with a completion handler each.
// Nothing here reads or logs the connection's secrets. Main thread.
//
//   uninited ─init─▶ init ─disconnect─▶ disconnected ─startConnecting─▶ connecting ─connect─▶ connected
//                     │ startConnecting: remembered      ▲  reassert ▼            │ disconnect: fails (13)
//                     │ until the first status           └─ reasserting           ▼
//                     └─connect─▶ connected ─startDisconnecting─▶ disconnecting ─disconnect─▶ disconnected
//   any state ─reset─▶ uninited (a configuration change, then init at once)
class KRXVPNConnection final : public pf::Object {
public:
    using CompletionHandler = std::function<void(pf::Ref<pf::Error> error)>;

    static pf::Ref<KRXVPNConnection> sharedInstance();
    static bool isValid();
    static bool isConnected();
    // A pending connect is completed first with no error; the new handler waits for the connection.
    static void connectWithCompletion(CompletionHandler handler);
    // A pending disconnect is completed first with KRXVPNErrorSuperseded.
    static void disconnectWithCompletion(CompletionHandler handler);

    // The director's slot: the connection and its connecting screen.
    static void installShared();
    // Drops the instance and its machine; the next use discovers the configuration afresh.
    static void resetForTesting();

    // The event a session status posts, or none.
    static std::optional<std::string> eventForStatus(pf::VPNStatus status);

    const std::string& uuid() const { return _uuid; }
    bool hasSession() const { return _session.has_value(); }
    std::optional<std::string> currentState() const;
    bool wantsToConnect() const { return _wantsToConnect; }
    pf::Ref<GXStateMachine> stateMachine() const;

    // Use sharedInstance().
    KRXVPNConnection();

private:
    ~KRXVPNConnection() override;

    void registerHandlers();
    void _initializeSession();
    void _dropSession();
    void _askForStatus();
    void _updateVPNStatusForSession(pf::VPNStatus status, const std::string& session);
    void _startSession();
    void _stopSession();
    void complete(pf::Ref<pf::Error> error);
    void completeDisconnection(pf::Ref<pf::Error> error);
    void post(const std::string& event);

    // The configuration identifier the session is open on; none when no configuration was found.
    std::optional<std::string> _session;
    std::string _uuid;
    pf::Ref<KRXStateMachine> _stateMachine;
    CompletionHandler _connectionCompletionBlock;
    CompletionHandler _disconnectionCompletionBlock;
    bool _wantsToConnect = false;
};
