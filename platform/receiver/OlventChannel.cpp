/*
 * Moves property-list messages between the receiver and its peers, over a Unix stream socket or
 * between two run loops of one process. Outgoing messages become length-prefixed frames in
 * olventFrame; incoming bytes collect in an OlventFrameReader, whose finished messages reach the
 * handler through deliver(). A channel closed with close() drops its own handlers without running
 * them, while a lost peer or a failure runs the close handler through deliverClose().
 * olventRunFolder and olventListen prepare the listening side.
 */
#include "platform/receiver/OlventChannel.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PeerCredentials.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace pf {

namespace {

constexpr const char* kLogComponent = "Olvent";

Ref<OlventSocketChannel> failWith(Ref<Error>* error, int errnoValue, const std::string& path) {
    if (error) *error = Error::posix(errnoValue, path);
    return nullptr;
}

}  // namespace

// MARK: frames

bool OlventFrameReader::append(const uint8_t* bytes, size_t length) {
    if (_failed) return false;
    // Once everything has been consumed the buffer restarts at the front, so a steady flow of
    // whole frames does not make it grow.
    if (_start > 0 && _start == _buffer.size()) {
        _buffer.clear();
        _start = 0;
    }
    _buffer.insert(_buffer.end(), bytes, bytes + length);
    return parse();
}

// Takes as many whole frames as the buffer holds. A header of 00 00 01 2C reads as 300, so the
// frame is complete at 304 bytes and _start moves on by 304.
bool OlventFrameReader::parse() {
    while (_buffer.size() - _start >= 4) {
        const uint8_t* header = _buffer.data() + _start;
        uint32_t length = uint32_t(header[0]) << 24 | uint32_t(header[1]) << 16 |
                          uint32_t(header[2]) << 8 | uint32_t(header[3]);
        // The assignment inside the return sets the sticky flag and yields false. A length of 0 is
        // refused as well, since no dictionary fits in it.
        if (length > kMaximumLength || length == 0) return !(_failed = true);
        // The loop condition guarantees four bytes, so this unsigned subtraction cannot wrap. A
        // partial frame waits in the buffer for the next append().
        if (_buffer.size() - _start - 4 < length) break;
        PropertyListFormat format = PropertyListFormat::XML;
        Value message = propertyListWithData(
            std::string_view(reinterpret_cast<const char*>(header + 4), length), nullptr, &format);
        // The format is tested along with the content: a property list in another format is
        // refused even if it parses. The dictionary test comes before the lookup of "op".
        if (format != PropertyListFormat::Binary || !message.isDictionary() ||
            !message["op"].isString())
            return !(_failed = true);
        _ready.push_back(std::move(message));
        _start += 4 + length;
    }
    // Keep the unread tail at the front once the consumed part is large.
    if (_start > 65536) {
        _buffer.erase(_buffer.begin(), _buffer.begin() + std::ptrdiff_t(_start));
        _start = 0;
    }
    return true;
}

// Hands out each message once by moving it. The list is emptied only by the call that finds
// nothing left, so callers should loop until nullopt.
std::optional<Value> OlventFrameReader::next() {
    if (_nextReady == _ready.size()) {
        _ready.clear();
        _nextReady = 0;
        return std::nullopt;
    }
    return std::move(_ready[_nextReady++]);
}

std::optional<Bytes> olventFrame(const Value& message) {
    auto body = dataWithPropertyList(message, PropertyListFormat::Binary);
    if (!body || body->empty() || body->size() > OlventFrameReader::kMaximumLength) return std::nullopt;
    uint32_t length = uint32_t(body->size());
    // Most significant byte first, as parse() reads it: a body of 300 bytes gets the header 00 00
    // 01 2C.
    Bytes frame{uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    frame.insert(frame.end(), body->begin(), body->end());
    return frame;
}

// MARK: channels

void OlventChannel::setHandlers(MessageHandler onMessage, CloseHandler onClose) {
    std::lock_guard lock(_handlerMutex);
    _onMessage = std::move(onMessage);
    _onClose = std::move(onClose);
}

void OlventChannel::deliver(const Value& message) {
    MessageHandler handler;
    {
        std::lock_guard lock(_handlerMutex);
        // Copied under the lock and called outside it, so the handler may call setHandlers() or
        // close() without deadlock, and stays alive even if it is replaced while running.
        handler = _onMessage;
    }
    if (handler) handler(message);
}

void OlventChannel::deliverClose() {
    CloseHandler handler;
    {
        std::lock_guard lock(_handlerMutex);
        // Taking the handler out makes it run at most once. Dropping both also releases whatever
        // they captured.
        handler = std::exchange(_onClose, nullptr);
        _onMessage = nullptr;
    }
    if (handler) handler();
}

namespace {

// One end of a pair in this process. Messages go through their wire form, so that what cannot
// travel between processes cannot travel here either.
class LocalChannel final : public OlventChannel {
public:
    explicit LocalChannel(Ref<RunLoop> loop) : _loop(std::move(loop)) {}

    // The link is weak, so the two ends do not keep each other alive; send() fails once the other
    // end is gone.
    void join(const Ref<LocalChannel>& peer) { _peer = peer; }

    bool send(const Value& message) override {
        auto frame = olventFrame(message);
        if (!frame) return false;
        Ref<LocalChannel> peer;
        {
            // Only this end's mutex is taken, and it is released before the peer is touched, so
            // two ends sending to each other cannot deadlock.
            std::lock_guard lock(_mutex);
            if (_closed) return false;
            peer = _peer.strongRef();
        }
        if (!peer) return false;
        // Runs on the receiving end's loop and holds that end until then. It may have closed
        // between queueing and running, hence the second check of isOpen().
        peer->_loop->perform([peer, frame = std::move(*frame)] {
            if (!peer->isOpen()) return;
            // Each task carries exactly one whole frame, so a fresh reader is enough and no state
            // is shared between tasks.
            OlventFrameReader reader;
            if (!reader.append(frame.data(), frame.size())) return;
            while (auto received = reader.next()) peer->deliver(*received);
        });
        return true;
    }

    void close() override {
        Ref<LocalChannel> peer;
        {
            std::lock_guard lock(_mutex);
            // A second close() does nothing, and neither does a close() after the peer has closed.
            if (std::exchange(_closed, true)) return;
            peer = _peer.strongRef();
        }
        // This end asked to close, so its own close handler does not run; the peer's does, on the
        // peer's loop.
        setHandlers(nullptr, nullptr);
        if (peer) peer->_loop->perform([peer] { peer->peerClosed(); });
    }

    bool isOpen() const override {
        std::lock_guard lock(_mutex);
        return !_closed;
    }

private:
    void peerClosed() {
        {
            std::lock_guard lock(_mutex);
            if (std::exchange(_closed, true)) return;
        }
        deliverClose();
    }

    mutable std::mutex _mutex;
    Ref<RunLoop> _loop;
    Weak<LocalChannel> _peer;
    bool _closed = false;
};

}  // namespace

std::pair<Ref<OlventChannel>, Ref<OlventChannel>> OlventChannel::localPair(Ref<RunLoop> firstLoop,
                                                                           Ref<RunLoop> secondLoop) {
    auto first = make<LocalChannel>(std::move(firstLoop));
    auto second = make<LocalChannel>(std::move(secondLoop));
    first->join(second);
    second->join(first);
    return {first, second};
}

Ref<OlventSocketChannel> OlventSocketChannel::connectTo(const std::string& path, Ref<Error>* error) {
    sockaddr_un address;
    if (!fillUnixAddress(address, path)) return failWith(error, ENAMETOOLONG, path);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return failWith(error, errno, path);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // close() may overwrite errno, so the reason for the failed connect is saved first.
        int saved = errno;
        ::close(fd);
        return failWith(error, saved, path);
    }
    return adopt(fd, error);
}

// Owns `fd` from the start: every failure closes it, so the caller must not close it again.
// Connected and accepted sockets both pass through here, which puts them under the same check of
// the peer.
Ref<OlventSocketChannel> OlventSocketChannel::adopt(int fd, Ref<Error>* error) {
    int on = 1;
    if (!peerIsOurUser(fd)) {
        ::close(fd);
        _KRXLog(3, kLogComponent, "Refused a connection from another user");
        return failWith(error, EPERM, {});
    }
    // SO_PASSCRED makes the kernel attach the sender's credentials to received data; readable()
    // refuses any read without them. Non-blocking mode lets send() limit its wait with poll().
    if (setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        int saved = errno;
        ::close(fd);
        return failWith(error, saved, {});
    }
    return make<OlventSocketChannel>(fd);
}

OlventSocketChannel::OlventSocketChannel(int fd) : _fd(fd), _loop(RunLoop::current()) {
    // The channel owns the source, and the source owns this callback. A strong reference here
    // would form a cycle and the channel would never be destroyed.
    Weak<OlventSocketChannel> weakThis(this);
    _source = make<FileDescriptorSource>(_fd, [weakThis](int) {
        if (auto self = weakThis.strongRef()) self->readable();
    });
    _loop->addFileDescriptorSource(_source.get(), kRunLoopCommonModes);
}

OlventSocketChannel::~OlventSocketChannel() {
    // The loop must stop watching the descriptor before it is closed, because the kernel may give
    // the same number to the next file opened.
    _source->invalidate();
    std::lock_guard lock(_sendMutex);
    if (_fd >= 0) ::close(_fd);
}

bool OlventSocketChannel::isOpen() const {
    std::lock_guard lock(_sendMutex);
    return _fd >= 0;
}

void OlventSocketChannel::close() {
    setHandlers(nullptr, nullptr);
    _source->invalidate();
    std::lock_guard lock(_sendMutex);
    // -1 marks the channel as closed; send(), readable() and isOpen() all test for it.
    if (_fd >= 0) ::close(std::exchange(_fd, -1));
}

void OlventSocketChannel::fail(const char* reason) {
    // The close handler may drop the last outside reference to the channel while this method is
    // still running.
    Ref<OlventSocketChannel> protectedThis(this);
    if (reason) _KRXLog(3, kLogComponent, "Closing a connection: %s", reason);
    _source->invalidate();
    {
        std::lock_guard lock(_sendMutex);
        // Already closed: return without running the close handler.
        if (_fd < 0) return;
        ::close(std::exchange(_fd, -1));
    }
    deliverClose();
}

void OlventSocketChannel::readable() {
    Ref<OlventSocketChannel> protectedThis(this);
    // Reads until the socket has nothing more, an error ends the channel, or a handler closes it.
    while (true) {
        uint8_t buffer[65536];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec vector{buffer, sizeof buffer};
        msghdr message{};
        message.msg_iov = &vector;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        int fd;
        {
            std::lock_guard lock(_sendMutex);
            // The lock is released before anything is delivered, because a handler may answer with
            // send(), which takes the same mutex.
            fd = _fd;
        }
        if (fd < 0) return;
        ssize_t length = recvmsg(fd, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (length < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
            return fail(nullptr);
        }
        if (length == 0) return fail(nullptr);  // the peer went away
        // Every read must carry the credentials of a process of our own user: a peer that
        // changed its identity after connecting is not let through.
        if (!messageComesFromOurUser(message)) return fail("a peer of another user");
        if (!_reader.append(buffer, size_t(length))) return fail("a malformed message");
        while (auto received = _reader.next()) {
            deliver(*received);
            // A handler may have closed the channel; messages still waiting in the reader are then
            // not delivered.
            if (!isOpen()) return;
        }
    }
}

bool OlventSocketChannel::send(const Value& message) {
    auto frame = olventFrame(message);
    if (!frame) return false;
    // Held for the whole frame, so frames sent from two threads cannot mix their bytes. A close()
    // from another thread waits until the frame is done.
    std::lock_guard lock(_sendMutex);
    size_t sent = 0;
    while (_fd >= 0 && sent < frame->size()) {
        // The kernel may take only part of the frame, so the loop goes on from `sent`.
        // MSG_NOSIGNAL turns a write to a vanished peer into an error instead of a SIGPIPE that
        // would end the process.
        ssize_t n = ::send(_fd, frame->data() + sent, frame->size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A peer that reads nothing for this long is treated as gone; its read side notices.
        pollfd waiting{_fd, POLLOUT, 0};
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && poll(&waiting, 1, 5000) > 0)
            continue;
        // A frame may be half sent, so the stream cannot be used again. Shutting it down rather
        // than closing it wakes the read side, which then closes the descriptor and runs the close
        // handler on its own loop.
        shutdown(_fd, SHUT_RDWR);
        return false;
    }
    return _fd >= 0;
}

int olventListen(const std::string& path, Ref<Error>* error) {
    // Bound under a name of its own and moved to `path` once it listens with its final mode:
    // a client that finds the path connects at once, and never to a socket still being set up.
    const std::string staging = path + "." + std::to_string(getpid());
    sockaddr_un address;
    // The staging name is the longer of the two, so it is the one that has to fit a socket
    // address; the error still names the path the caller knows.
    if (!fillUnixAddress(address, staging)) {
        if (error) *error = Error::posix(ENAMETOOLONG, path);
        return -1;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (error) *error = Error::posix(errno, path);
        return -1;
    }
    ::unlink(staging.c_str());
    // The order matters: the mode is set before listen(), and rename() comes last because it
    // publishes the socket, replacing an old file at `path` in one step.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        chmod(staging.c_str(), 0600) != 0 || listen(fd, 16) != 0 || ::rename(staging.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::close(fd);
        ::unlink(staging.c_str());
        if (error) *error = Error::posix(saved, path);
        return -1;
    }
    return fd;
}

std::string olventRunFolder(Ref<Error>* error) {
    std::string folder = boxPath("/var/run/olvent", error);
    if (folder.empty() || !createPrivateDirectory(folder, error)) return {};
    return folder;
}

}  // namespace pf
