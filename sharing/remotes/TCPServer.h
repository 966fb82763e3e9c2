#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pf {
class FileDescriptorSource;
class NetService;
class RunLoop;
}
class TCPServer;

inline constexpr const char* TCPServerErrorDomain = "TCPServerErrorDomain";

class TCPServerDelegate {
public:
    virtual ~TCPServerDelegate() = default;
    // A connection was accepted from `address` (the peer's socket address, empty when it could
    // not be read). Answers whether it took the socket, which it then closes itself; a socket not
    // taken is closed.
    virtual bool TCPServerDidReceiveConnectionFromAddress(TCPServer& server, const pf::Bytes& address, int socket) {
        (void)server, (void)address, (void)socket;
        return false;
    }
};

// A TCP listener: one IPv4 and one IPv6 socket on the same port, serviced on the run loop of the
// thread that started it, and published by DNS-SD when it has a service type and publishing is on.
class TCPServer : public pf::Object {
public:
    TCPServer();

    void setDelegate(pf::IWeak<TCPServerDelegate> delegate) { _delegate = std::move(delegate); }
    // Empty means the default domains.
    const std::optional<std::string>& domain() const { return _domain; }
    void setDomain(std::optional<std::string> domain) { _domain = std::move(domain); }
    // None means the host name without its ".local".
    const std::optional<std::string>& name() const { return _name; }
    void setName(std::optional<std::string> name) { _name = std::move(name); }
    // None: not published.
    const std::optional<std::string>& type() const { return _type; }
    void setType(std::optional<std::string> type) { _type = std::move(type); }
    // 0 asks the system for one; after a start, the port bound.
    uint16_t port() const { return _port; }
    void setPort(uint16_t port) { _port = port; }
    void publishConnection(bool publish) { _publishConnection = publish; }
    bool isPublished() const { return _netService != nullptr; }

    // Binds both sockets and listens on the current run loop. Errors of TCPServerErrorDomain:
    // 3 a socket could not be made, 1 the IPv4 binding failed, 2 the IPv6 one.
    bool start(pf::Ref<pf::Error>* error);
    bool stop();

    // Called for each accepted connection on the loop the server was started on; the socket is
    // non-blocking and the callee's to close. The base hands it to the delegate.
    virtual void handleNewConnectionFromAddress(const pf::Bytes& address, int socket);

protected:
    ~TCPServer() override;

private:
    bool _fail(pf::Ref<pf::Error>* error, int64_t code);
    void _acceptConnections(int listeningSocket);

    pf::IWeak<TCPServerDelegate> _delegate;
    std::optional<std::string> _domain;
    std::optional<std::string> _name;
    std::optional<std::string> _type;
    uint16_t _port = 0;
    bool _publishConnection = false;
    int _ipv4socket = -1;
    int _ipv6socket = -1;
    pf::Ref<pf::NetService> _netService;
    pf::Ref<pf::RunLoop> _runLoop;
    pf::Ref<pf::FileDescriptorSource> _source4;
    pf::Ref<pf::FileDescriptorSource> _source6;
};
