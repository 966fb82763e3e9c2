#include "sharing/remotes/KRXTCPConnection.h"

#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "sharing/remotes/KRXTCPControlReceiver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

KRXTCPConnection::KRXTCPConnection(pf::Bytes peerAddress, int socket, KRXTCPControlReceiver* server)
    : _peerAddress(std::move(peerAddress)), _server(server), _socket(socket) {
    pf::Weak<KRXTCPConnection> weakThis(this);
    _source = pf::make<pf::FileDescriptorSource>(_socket, [weakThis](int) {
        if (auto strong = weakThis.strongRef()) strong->_readable();
    });
    pf::RunLoop::current()->addFileDescriptorSource(_source.get(), pf::kRunLoopCommonModes);
    refreshIdleTimer();
}

KRXTCPConnection::~KRXTCPConnection() { _close(false); }

std::string KRXTCPConnection::addressText(const pf::Bytes& socketAddress) {
    char text[INET6_ADDRSTRLEN] = "";
    if (socketAddress.size() >= sizeof(sockaddr_in) && socketAddress.size() <= sizeof(sockaddr_storage)) {
        sockaddr_storage address{};
        std::memcpy(&address, socketAddress.data(), socketAddress.size());
        if (address.ss_family == AF_INET) {
            const auto& in = reinterpret_cast<const sockaddr_in&>(address);
            if (inet_ntop(AF_INET, &in.sin_addr, text, sizeof text)) return text;
        } else if (address.ss_family == AF_INET6 && socketAddress.size() >= sizeof(sockaddr_in6)) {
            const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
            if (IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr)) {
                if (inet_ntop(AF_INET, in6.sin6_addr.s6_addr + 12, text, sizeof text)) return text;
            } else if (inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text)) {
                return text;
            }
        }
    }
    return {};
}

std::string KRXTCPConnection::peerAddressText() const { return addressText(_peerAddress); }

void KRXTCPConnection::_readable() {
    if (!_isValid) return;
    pf::Ref<KRXTCPConnection> protectedThis(this);
    uint8_t bytes[kReadSize];
    ssize_t count = ::read(_socket, bytes, sizeof bytes);
    if (count > 0) {
        _ibuffer.insert(_ibuffer.end(), bytes, bytes + count);
        while (processIncomingBytes()) {
        }
        return;
    }
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    // End of stream, or a socket that failed: what came before still counts.
    processIncomingBytes();
    invalidate();
}

bool KRXTCPConnection::processIncomingBytes() {
    if (_ibuffer.empty()) return false;
    pf::Bytes batch;
    batch.swap(_ibuffer);
    if (auto delegate = _delegate.strongRef()) delegate->newBytesReceivedData(*this, batch);
    return false;
}

void KRXTCPConnection::refreshIdleTimer() {
    if (!_isValid) return;
    if (_idleTimer) _idleTimer->invalidate();
    pf::Weak<KRXTCPConnection> weakThis(this);
    _idleTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kIdleTimeout, false, [weakThis](pf::Timer*) {
        if (auto strong = weakThis.strongRef()) strong->invalidate();
    });
}

void KRXTCPConnection::invalidate() { _close(true); }

void KRXTCPConnection::_close(bool tellDelegate) {
    if (!_isValid) return;
    _isValid = false;
    if (_source) _source->invalidate();
    _source = nullptr;
    if (_idleTimer) _idleTimer->invalidate();
    _idleTimer = nullptr;
    if (_socket >= 0) ::close(_socket);
    _socket = -1;
    _ibuffer.clear();
    if (!tellDelegate) return;
    if (auto delegate = _delegate.strongRef()) delegate->connectionClosed(*this);
}
