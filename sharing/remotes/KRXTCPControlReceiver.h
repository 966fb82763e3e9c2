#pragma once

#include "sharing/remotes/KRXTCPConnection.h"
#include "sharing/remotes/TCPServer.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class KRXTCPControlReceiver;

class KRXTCPControlReceiverDelegate {
public:
    virtual ~KRXTCPControlReceiverDelegate() = default;
    virtual void allConnectionsClosed(KRXTCPControlReceiver& receiver) { (void)receiver; }
    virtual void newBytesReceivedData(KRXTCPConnection& connection, const pf::Bytes& data) {
        (void)connection, (void)data;
    }
    virtual void connectionClosed(KRXTCPConnection& connection) { (void)connection; }
};

// The listener of the network remotes' raw channel: any-addresses on a port the system chooses,
// never published, started on the HID thread, so that its connections and their bytes are
// serviced there. The channel carries no proof of who sends, so only peers at an address a
// remote's session came from are kept, and at most kMaximumConnections at a time. HID thread.
class KRXTCPControlReceiver final : public TCPServer, private KRXTCPConnectionDelegate {
public:
    static constexpr size_t kMaximumConnections = 4;
    using ConnectionClass =
        std::function<pf::Ref<KRXTCPConnection>(pf::Bytes address, int socket, KRXTCPControlReceiver* server)>;

    // Starts listening at once, on the HID thread (from whichever thread it is made on).
    KRXTCPControlReceiver();

    void setDelegate(pf::IWeak<KRXTCPControlReceiverDelegate> delegate) { _delegate = std::move(delegate); }
    const ConnectionClass& connectionClass() const { return _connClass; }
    void setConnectionClass(ConnectionClass connectionClass) { _connClass = std::move(connectionClass); }

    // Admits connections from this address (text of a session's peer; an IPv4-mapped form counts
    // as its IPv4 form).
    void allowPeerAddress(const std::string& address);
    const std::vector<pf::Ref<KRXTCPConnection>>& openConnections() const { return _openConnections; }

    void handleNewConnectionFromAddress(const pf::Bytes& address, int socket) override;

    // The canonical text of an address given as text, empty when it is none.
    static std::string canonicalAddress(const std::string& address);

private:
    ~KRXTCPControlReceiver() override;
    bool _start();
    void newBytesReceivedData(KRXTCPConnection& connection, const pf::Bytes& data) override;
    void connectionClosed(KRXTCPConnection& connection) override;

    pf::IWeak<KRXTCPControlReceiverDelegate> _delegate;
    ConnectionClass _connClass;
    std::set<std::string> _allowedPeerAddresses;
    std::vector<pf::Ref<KRXTCPConnection>> _openConnections;
};
