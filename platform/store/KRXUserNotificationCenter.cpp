#include "platform/store/KRXUserNotificationCenter.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSON.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/KRXPFUserNotification.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>

namespace {

// A message is one line of JSON; a longer one is refused and ends the connection.
constexpr size_t kMaximumMessageLength = 64 * 1024;

struct Connection {
    explicit Connection(int descriptor) : fd(descriptor) {}
    ~Connection() { close(fd); }
    void send(const pf::Value& answer) {
        auto text = pf::JSONStringWithObject(answer);
        if (!text) return;
        std::string line = *text + "\n";
        std::lock_guard lock(mutex);
        const char* cursor = line.data();
        size_t left = line.size();
        while (left > 0) {
            ssize_t written = ::send(fd, cursor, left, MSG_NOSIGNAL);
            if (written <= 0) return;
            cursor += written;
            left -= size_t(written);
        }
    }
    const int fd;
    std::mutex mutex;
};

bool peerIsOwnUser(int fd) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == geteuid();
}

}  // namespace

pf::Ref<KRXUserNotificationCenter> KRXUserNotificationCenter::sharedCenter() {
    static pf::Ref<KRXUserNotificationCenter>& center = pf::neverDestroyed(pf::make<KRXUserNotificationCenter>());
    return center;
}

KRXUserNotificationCenter::~KRXUserNotificationCenter() { stop(); }

std::string KRXUserNotificationCenter::socketPath() {
    return pf::boxPath("/var/run/lumorastored/notifications.sock");
}

bool KRXUserNotificationCenter::initializeNotificationCenterWithDelegate(pf::IWeak<KRXUserNotificationDelegate> delegate) {
    std::lock_guard lock(_mutex);
    _delegate = std::move(delegate);
    if (_running) return true;
    std::string path = socketPath();
    std::string folder = path.substr(0, path.rfind('/'));
    if (path.empty() || !pf::createDirectory(folder, true, nullptr, 0700)) return false;
    (void)chmod(folder.c_str(), 0700);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::copy(path.begin(), path.end(), address.sun_path);
    unlink(path.c_str());
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return false;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 8) != 0 ||
        pipe2(_wake, O_CLOEXEC) != 0) {
        close(listener);
        return false;
    }
    (void)chmod(path.c_str(), 0600);
    _running = true;
    pf::Ref<KRXUserNotificationCenter> protectedThis(this);
    _thread = std::thread([protectedThis, listener, wake = _wake[0]] { protectedThis->acceptLoop(listener, wake); });
    return true;
}

void KRXUserNotificationCenter::stop() {
    std::thread thread;
    {
        std::lock_guard lock(_mutex);
        if (!_running) return;
        _running = false;
        (void)!write(_wake[1], "x", 1);
        thread = std::move(_thread);
    }
    if (thread.joinable()) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
    close(_wake[0]);
    close(_wake[1]);
    _wake[0] = _wake[1] = -1;
    unlink(socketPath().c_str());
}

void KRXUserNotificationCenter::acceptLoop(int listener, int wake) {
    while (_running) {
        pollfd fds[2] = {{listener, POLLIN, 0}, {wake, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) break;
        int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        if (!peerIsOwnUser(connection)) {
            _KRXLog(3, kKRXSystemLog, "Refused a store notification from another user");
            close(connection);
            continue;
        }
        pf::Ref<KRXUserNotificationCenter> protectedThis(this);
        std::thread([protectedThis, connection] { protectedThis->serve(connection); }).detach();
    }
    close(listener);
}

void KRXUserNotificationCenter::registerOperationClassForFailureType(OperationClass operationClass,
                                                                     int64_t failureType) {
    std::lock_guard lock(_mutex);
    if (operationClass) _operationClasses[failureType] = std::move(operationClass);
    else _operationClasses.erase(failureType);
}

void KRXUserNotificationCenter::deliver(const pf::Ref<KRXPFUserNotification>& notification) {
    pf::IWeak<KRXUserNotificationDelegate> delegate;
    OperationClass operationClass;
    const auto failureType = notification->failureType();
    {
        std::lock_guard lock(_mutex);
        delegate = _delegate;
        if (failureType) {
            auto found = _operationClasses.find(*failureType);
            if (found != _operationClasses.end()) operationClass = found->second;
        }
    }
    if (!failureType) {
        KRXPerformBlockOnMainThread([delegate, notification] {
            if (auto strong = delegate.strongRef()) strong->userNotificationCenterDidReceivePFNotification(notification);
        });
        return;
    }
    KRXPerformBlockOnMainThread([operationClass, notification] {
        auto operation = operationClass ? operationClass(notification) : nullptr;
        // Nobody can resolve it: the service hears so instead of waiting.
        if (!operation) {
            notification->cancel();
            return;
        }
        operation->start();
    });
}

void KRXUserNotificationCenter::serve(int fd) {
    auto connection = std::make_shared<Connection>(fd);
    std::vector<pf::Ref<KRXPFUserNotification>> open;
    std::string buffer;
    char chunk[4096];
    for (;;) {
        ssize_t got = recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) break;
        buffer.append(chunk, size_t(got));
        size_t newline;
        while ((newline = buffer.find('\n')) != std::string::npos) {
            std::string line = buffer.substr(0, newline);
            buffer.erase(0, newline + 1);
            auto message = pf::JSONObjectWithData(line);
            if (!message || !message->isDictionary()) continue;
            auto notification = pf::make<KRXPFUserNotification>(
                *message, [connection](const pf::Value& answer) { connection->send(answer); });
            open.push_back(notification);
            deliver(notification);
        }
        if (buffer.size() > kMaximumMessageLength) break;
    }
    // The service went away: what it asked is no longer asked.
    pf::IWeak<KRXUserNotificationDelegate> delegate;
    {
        std::lock_guard lock(_mutex);
        delegate = _delegate;
    }
    for (auto& notification : open) {
        if (!notification->isAlive()) continue;
        KRXPerformBlockOnMainThread([delegate, notification] {
            if (auto strong = delegate.strongRef()) strong->userNotificationCenterDidCancelPFNotification(notification);
        });
    }
}
