#include "sharing/remotes/TCPServer.h"

#include "platform/dnssd/NetService.h"
#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/RunLoop.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int kListenBacklog = 16;
constexpr size_t kPeerAddressBufferSize = 255;

void closeSocket(int& socket) {
    if (socket >= 0) ::close(socket);
    socket = -1;
}

std::string hostNameWithoutLocalSuffix() {
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) != 0) return {};
    std::string name(host);
    const std::string suffix = ".local";
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    return name;
}

}  // namespace

TCPServer::TCPServer() = default;

TCPServer::~TCPServer() { stop(); }

bool TCPServer::_fail(pf::Ref<pf::Error>* error, int64_t code) {
    pf::setError(error, pf::Error::errorWithDomainCodeUserInfo(TCPServerErrorDomain, code));
    closeSocket(_ipv4socket);
    closeSocket(_ipv6socket);
    return false;
}

bool TCPServer::start(pf::Ref<pf::Error>* error) {
    _ipv4socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    _ipv6socket = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (_ipv4socket < 0 || _ipv6socket < 0) return _fail(error, 3);
    int yes = 1;
    setsockopt(_ipv4socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    setsockopt(_ipv6socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The IPv6 socket takes IPv6 alone, so that both can hold the one port.
    setsockopt(_ipv6socket, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);

    sockaddr_in address4{};
    address4.sin_family = AF_INET;
    address4.sin_port = htons(_port);
    address4.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(_ipv4socket, reinterpret_cast<sockaddr*>(&address4), sizeof address4) != 0) return _fail(error, 1);
    if (_port == 0) {
        socklen_t length = sizeof address4;
        if (getsockname(_ipv4socket, reinterpret_cast<sockaddr*>(&address4), &length) == 0)
            _port = ntohs(address4.sin_port);
    }
    sockaddr_in6 address6{};
    address6.sin6_family = AF_INET6;
    address6.sin6_port = htons(_port);
    address6.sin6_addr = in6addr_any;
    if (::bind(_ipv6socket, reinterpret_cast<sockaddr*>(&address6), sizeof address6) != 0) return _fail(error, 2);
    if (::listen(_ipv4socket, kListenBacklog) != 0) return _fail(error, 1);
    if (::listen(_ipv6socket, kListenBacklog) != 0) return _fail(error, 2);

    _runLoop = pf::RunLoop::current();
    pf::Weak<TCPServer> weakThis(this);
    auto acceptor = [weakThis](int socket) {
        if (auto strong = weakThis.strongRef()) strong->_acceptConnections(socket);
    };
    _source4 = pf::make<pf::FileDescriptorSource>(_ipv4socket, acceptor);
    _source6 = pf::make<pf::FileDescriptorSource>(_ipv6socket, acceptor);
    _runLoop->addFileDescriptorSource(_source4.get(), pf::kRunLoopCommonModes);
    _runLoop->addFileDescriptorSource(_source6.get(), pf::kRunLoopCommonModes);

    if (_type && _publishConnection) {
        _netService = pf::make<pf::NetService>(_domain.value_or(""), *_type,
                                               _name ? *_name : hostNameWithoutLocalSuffix(), int(_port));
        _netService->publish();
    }
    return true;
}

bool TCPServer::stop() {
    for (auto* source : {&_source4, &_source6}) {
        if (*source) (*source)->invalidate();
        *source = nullptr;
    }
    _runLoop = nullptr;
    if (_netService) _netService->stop();
    _netService = nullptr;
    closeSocket(_ipv4socket);
    closeSocket(_ipv6socket);
    return true;
}

void TCPServer::_acceptConnections(int listeningSocket) {
    pf::Ref<TCPServer> protectedThis(this);
    for (;;) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        int socket = ::accept4(listeningSocket, reinterpret_cast<sockaddr*>(&peer), &length,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR) continue;
            return;  // nothing more waiting (or the peer gave up before we took it)
        }
        pf::Bytes address;
        if (length > 0 && length <= kPeerAddressBufferSize && length <= sizeof peer) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(&peer);
            address.assign(bytes, bytes + length);
        }
        handleNewConnectionFromAddress(address, socket);
    }
}

void TCPServer::handleNewConnectionFromAddress(const pf::Bytes& address, int socket) {
    auto delegate = _delegate.strongRef();
    if (!delegate || !delegate->TCPServerDidReceiveConnectionFromAddress(*this, address, socket)) ::close(socket);
}
