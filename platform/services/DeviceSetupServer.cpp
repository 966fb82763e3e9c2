/*
 * Turns length-prefixed JSON frames from a Unix stream socket into delegate calls on the main
 * thread. start() binds the socket and launches one thread, which waits in acceptLoop() and reads
 * an admitted connection to its end in serve(); handleFrame() then decides whether the exchange
 * goes on. _mutex guards the running flag and the active descriptor, through which stop() and
 * cancelActiveSetup() reach a thread blocked in recv.
 */
#include "platform/services/DeviceSetupServer.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/PeerCredentials.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pf {

std::optional<DeviceSetupFrame> parseDeviceSetupFrame(std::string_view payload) {
    // Checked here as well as in serve(), because handleFrame() is public and may be given a
    // payload that no length header preceded.
    if (payload.size() > kDeviceSetupMaximumFrameLength) return std::nullopt;
    auto message = JSONObjectWithData(payload);
    if (!message || !message->isDictionary()) return std::nullopt;
    const Value& type = message->objectForKey("type");
    if (!type.isString()) return std::nullopt;
    DeviceSetupFrame frame;
    if (type.stringValue() == "announce") {
        const Value& name = message->objectForKey("name");
        if (!name.isString()) return std::nullopt;
        frame.type = DeviceSetupFrame::Type::Announce;
        frame.deviceName = name.stringValue();
        return frame;
    }
    if (type.stringValue() == "info") {
        const Value& code = message->objectForKey("code");
        const Value& info = message->objectForKey("info");
        if (!code.isString() || !info.isDictionary()) return std::nullopt;
        frame.type = DeviceSetupFrame::Type::Info;
        frame.info = info;
        // Stored after the dictionary is copied, so the frame's own code wins over an entry of the
        // same key inside the sent info.
        frame.info.setObjectForKey(code, kYDDeviceSetupInfoKeyCode);
        return frame;
    }
    if (type.stringValue() == "cancel") {
        frame.type = DeviceSetupFrame::Type::Cancel;
        return frame;
    }
    return std::nullopt;
}

DeviceSetupServer::~DeviceSetupServer() { stop(); }

std::string DeviceSetupServer::socketPath() { return boxPath("/var/run/tapsetup.sock"); }

bool DeviceSetupServer::isRunning() const {
    std::lock_guard lock(_mutex);
    return _running;
}

bool DeviceSetupServer::start() {
    std::lock_guard lock(_mutex);
    if (_running) return true;
    std::string path = socketPath();
    if (path.empty()) return false;
    std::string folder = path.substr(0, path.rfind('/'));
    if (!createDirectory(folder, true, nullptr, 0700)) return false;
    sockaddr_un address{};
    if (!fillUnixAddress(address, path)) return false;
    // A socket file left by an earlier run would make bind fail with EADDRINUSE.
    unlink(path.c_str());
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return false;
    // The socket file is made private before anyone can connect to it.
    mode_t previous = umask(0177);
    bool bound = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // The mask belongs to the whole process, so it is restored at once; under it bind made the
    // file with 0777 & ~0177 = 0600.
    umask(previous);
    // pipe2 comes last, so whichever step fails there are no pipe ends to close, just the listener
    // and its file.
    if (!bound || chmod(path.c_str(), 0600) != 0 || listen(listener, 4) != 0 || pipe2(_wake, O_CLOEXEC) != 0) {
        close(listener);
        unlink(path.c_str());
        return false;
    }
    _running = true;
    // The thread's own reference keeps the server alive while the loop runs, and the wake
    // descriptor is captured by value because stop() resets the member.
    Ref<DeviceSetupServer> protectedThis(this);
    _thread = std::thread([protectedThis, listener, wake = _wake[0]] { protectedThis->acceptLoop(listener, wake); });
    return true;
}

// A byte in the pipe ends a waiting poll, and shutdown ends a waiting recv. The thread is moved
// out and joined after the lock is released, since the loop takes _mutex itself before it can
// finish. A second call finds _running false and returns.
void DeviceSetupServer::stop() {
    std::thread thread;
    {
        std::lock_guard lock(_mutex);
        if (!_running) return;
        _running = false;
        (void)!write(_wake[1], "x", 1);
        if (_activeConnection >= 0) shutdown(_activeConnection, SHUT_RDWR);
        thread = std::move(_thread);
    }
    if (thread.joinable()) {
        // A thread cannot join itself, so a stop made on the accept thread detaches it.
        if (thread.get_id() == std::this_thread::get_id()) thread.detach();
        else thread.join();
    }
    close(_wake[0]);
    close(_wake[1]);
    _wake[0] = _wake[1] = -1;
    unlink(socketPath().c_str());
}

void DeviceSetupServer::cancelActiveSetup() {
    std::lock_guard lock(_mutex);
    // Shut down but not closed: acceptLoop() owns the descriptor and closes it once serve()
    // returns. The pending recv then reads end of stream, which serve() does not report as a
    // failure.
    if (_activeConnection >= 0) shutdown(_activeConnection, SHUT_RDWR);
}

void DeviceSetupServer::acceptLoop(int listener, int wake) {
    for (;;) {
        pollfd fds[2] = {{listener, POLLIN, 0}, {wake, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        // Looked at before the listener, so a stop wins over a connection that is waiting too.
        if (fds[1].revents) break;
        int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        if (!peerIsOurUser(connection)) {
            _KRXLog(3, kKRXSystemLog, "Refused set-up information from another user");
            close(connection);
            continue;
        }
        {
            std::lock_guard lock(_mutex);
            // stop() may have run since the poll, when there was no active connection for it to
            // shut down. Serving now could block in recv while stop() waits in join.
            if (!_running) {
                close(connection);
                break;
            }
            _activeConnection = connection;
        }
        serve(connection);
        {
            // Withdrawn under the lock before the close; otherwise a cancel could shut down an
            // unrelated descriptor that had been given the same number.
            std::lock_guard lock(_mutex);
            _activeConnection = -1;
        }
        close(connection);
    }
    close(listener);
}

namespace {

// Loops because a stream may hand over fewer bytes than asked for. End of stream and an error both
// give false; a length of 0 succeeds without reading.
bool readExactly(int fd, char* into, size_t length) {
    while (length > 0) {
        ssize_t got = recv(fd, into, length, 0);
        if (got <= 0) return false;
        into += got;
        length -= size_t(got);
    }
    return true;
}

}  // namespace

void DeviceSetupServer::deliverFailure() {
    Ref<DeviceSetupServer> protectedThis(this);
    KRXPerformBlockOnMainThread([protectedThis] {
        // The delegate is read when the block runs, on the thread that sets and clears it, so one
        // cleared in the meantime is not called.
        if (auto* delegate = protectedThis->_delegate) delegate->deviceSetupServerDidFailToReceiveSetupInfo(protectedThis.get());
    });
}

// The caller keeps announced for one connection, so an info frame must follow an announcement on
// that same connection. A failure is delivered just when an announcement came first; otherwise the
// exchange ends silently.
bool DeviceSetupServer::handleFrame(std::string_view payload, bool& announced) {
    auto frame = parseDeviceSetupFrame(payload);
    Ref<DeviceSetupServer> protectedThis(this);
    if (!frame || frame->type == DeviceSetupFrame::Type::Cancel ||
        (frame->type == DeviceSetupFrame::Type::Info && !announced)) {
        if (!frame) _KRXLog(3, kKRXSystemLog, "Set-up information refused: malformed frame");
        if (announced) deliverFailure();
        announced = false;
        return false;
    }
    if (frame->type == DeviceSetupFrame::Type::Announce) {
        // A repeated announcement keeps the exchange open without telling the delegate twice.
        if (announced) return true;
        announced = true;
        KRXPerformBlockOnMainThread([protectedThis, name = frame->deviceName] {
            if (auto* delegate = protectedThis->_delegate)
                delegate->deviceSetupServerWillReceiveSetupInfoForDeviceName(protectedThis.get(), name);
        });
        return true;
    }
    announced = false;
    KRXPerformBlockOnMainThread([protectedThis, info = std::move(frame->info)] {
        if (auto* delegate = protectedThis->_delegate) delegate->deviceSetupServerDidReceiveSetupInfo(protectedThis.get(), info);
    });
    return false;
}

void DeviceSetupServer::serve(int fd) {
    bool announced = false;
    for (;;) {
        unsigned char header[4];
        if (!readExactly(fd, reinterpret_cast<char*>(header), sizeof header)) break;
        // The bytes 00 01 00 00 give 65536, the largest length accepted. Widening before the shift
        // keeps a first byte of 0x80 or more out of an int's sign bit.
        uint32_t length = uint32_t(header[0]) << 24 | uint32_t(header[1]) << 16 | uint32_t(header[2]) << 8 | header[3];
        // Tested before the buffer is allocated, as four header bytes can ask for almost 4 GiB.
        if (length > kDeviceSetupMaximumFrameLength) {
            _KRXLog(3, kKRXSystemLog, "Set-up information refused: frame of %u bytes", unsigned(length));
            if (announced) deliverFailure();
            return;
        }
        std::string payload(length, '\0');
        if (!readExactly(fd, payload.data(), length)) break;
        if (!handleFrame(payload, announced)) return;
    }
    // A sender that leaves after its announcement has not failed: it may come back with the code
    // the box now shows, and the exchange's own time-out ends it otherwise.
}

}  // namespace pf
