#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>

namespace pf {
class FileDescriptorSource;
class Timer;
}
class KRXTCPConnection;
class KRXTCPControlReceiver;

class KRXTCPConnectionDelegate {
public:
    virtual ~KRXTCPConnectionDelegate() = default;
    // Only the bytes that came since the last call; the buffer is emptied after the call.
    virtual void newBytesReceivedData(KRXTCPConnection& connection, const pf::Bytes& data) {
        (void)connection, (void)data;
    }
    virtual void connectionClosed(KRXTCPConnection& connection) { (void)connection; }
};

// One accepted connection of a network remote's raw channel: it reads what arrives, on the run
// loop of the thread that made it, and hands each batch to its delegate. Nothing is ever written
// back. A connection that brings no frame for kIdleTimeout seconds is closed.
class KRXTCPConnection : public pf::Object {
public:
    static constexpr double kIdleTimeout = 300;
    static constexpr size_t kReadSize = 16384;

    // Takes the socket (non-blocking), which it closes when it ends.
    KRXTCPConnection(pf::Bytes peerAddress, int socket, KRXTCPControlReceiver* server);

    void setDelegate(pf::IWeak<KRXTCPConnectionDelegate> delegate) { _delegate = std::move(delegate); }
    // The peer's socket address, empty when it could not be read.
    const pf::Bytes& peerAddress() const { return _peerAddress; }
    // The peer's address as text, an IPv4-mapped IPv6 address in its IPv4 form; empty when unknown.
    std::string peerAddressText() const;
    pf::Ref<KRXTCPControlReceiver> server() const { return _server.strongRef(); }
    bool isValid() const { return _isValid; }

    // Whether anything arrived; always false, the delegate got each batch once.
    bool processIncomingBytes();
    void invalidate();
    // A frame came: the idle time starts again.
    void refreshIdleTimer();

    // "127.0.0.1" for an IPv4 or IPv4-mapped socket address, the IPv6 text otherwise; empty for
    // anything else.
    static std::string addressText(const pf::Bytes& socketAddress);

protected:
    ~KRXTCPConnection() override;

private:
    void _readable();
    void _close(bool tellDelegate);

    pf::IWeak<KRXTCPConnectionDelegate> _delegate;
    const pf::Bytes _peerAddress;
    pf::Weak<KRXTCPControlReceiver> _server;
    int _socket;
    pf::Ref<pf::FileDescriptorSource> _source;
    pf::Ref<pf::Timer> _idleTimer;
    pf::Bytes _ibuffer;
    bool _isValid = true;
};
