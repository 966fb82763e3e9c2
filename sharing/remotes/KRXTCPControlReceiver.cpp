#include "sharing/remotes/KRXTCPControlReceiver.h"

#include "platform/services/KRXLog.h"
#include "sharing/remotes/KRXHIDThread.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

KRXTCPControlReceiver::KRXTCPControlReceiver()
    : _connClass([](pf::Bytes address, int socket, KRXTCPControlReceiver* server) {
          return pf::make<KRXTCPConnection>(std::move(address), socket, server);
      }) {
    publishConnection(false);
    setPort(0);
    // The outcome is not needed: a receiver that could not bind has port 0 and no connections.
    (void)KRXHIDThread::sharedInstance()->invokeOnHIDThread([this] { return _start(); });
}

KRXTCPControlReceiver::~KRXTCPControlReceiver() {
    // The connections go with the receiver, without calling back into it.
    for (const auto& connection : _openConnections) {
        connection->setDelegate(nullptr);
        connection->invalidate();
    }
}

bool KRXTCPControlReceiver::_start() {
    pf::Ref<pf::Error> error;
    if (!start(&error))
        _KRXLog(3, kKRXSystemLog, "KRXTCPControlReceiver: could not listen (%@)", error ? error->description() : "");
    return true;
}

std::string KRXTCPControlReceiver::canonicalAddress(const std::string& address) {
    sockaddr_storage storage{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    size_t length = 0;
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        length = sizeof *v6;
    } else {
        return {};
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(&storage);
    return KRXTCPConnection::addressText(pf::Bytes(bytes, bytes + length));
}

void KRXTCPControlReceiver::allowPeerAddress(const std::string& address) {
    std::string canonical = canonicalAddress(address);
    if (!canonical.empty()) _allowedPeerAddresses.insert(canonical);
}

void KRXTCPControlReceiver::handleNewConnectionFromAddress(const pf::Bytes& address, int socket) {
    std::string peer = KRXTCPConnection::addressText(address);
    if (peer.empty() || !_allowedPeerAddresses.count(peer)) {
        _KRXLog(4, kKRXSystemLog, "KRXTCPControlReceiver: closed a connection from %@, which no remote session asked for",
                peer.empty() ? std::string("an unknown address") : peer);
        ::close(socket);
        return;
    }
    if (_openConnections.size() >= kMaximumConnections) {
        _KRXLog(4, kKRXSystemLog, "KRXTCPControlReceiver: closed a connection from %@, %d are open already", peer,
                int(kMaximumConnections));
        ::close(socket);
        return;
    }
    pf::Ref<KRXTCPConnection> connection = _connClass(address, socket, this);
    if (!connection) {
        ::close(socket);
        return;
    }
    _openConnections.push_back(connection);
    connection->setDelegate(pf::IWeak<KRXTCPConnectionDelegate>(pf::IRef<KRXTCPConnectionDelegate>(
        pf::Ref<pf::Object>(this), static_cast<KRXTCPConnectionDelegate*>(this))));
}

void KRXTCPControlReceiver::newBytesReceivedData(KRXTCPConnection& connection, const pf::Bytes& data) {
    if (auto delegate = _delegate.strongRef()) delegate->newBytesReceivedData(connection, data);
}

void KRXTCPControlReceiver::connectionClosed(KRXTCPConnection& connection) {
    pf::Ref<KRXTCPControlReceiver> protectedThis(this);
    pf::Ref<KRXTCPConnection> protectedConnection(&connection);
    auto found = std::find_if(_openConnections.begin(), _openConnections.end(),
                              [&](const pf::Ref<KRXTCPConnection>& open) { return open.get() == &connection; });
    if (found == _openConnections.end()) return;
    _openConnections.erase(found);
    auto delegate = _delegate.strongRef();
    if (!delegate) return;
    delegate->connectionClosed(connection);
    if (_openConnections.empty()) delegate->allConnectionsClosed(*this);
}
