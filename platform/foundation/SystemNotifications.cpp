/*
 * Carries names between processes over datagram sockets that lie in one folder, with the folder's
 * listing as the only registry. create() binds a socket there and hooks it to the current run
 * loop; a posting lists the folder and sends the name, with credentials attached, to the sockets
 * it finds. At the other end receive() drains the socket, checks sender and name and calls the
 * matching callbacks. States travel separately, through files in a subfolder, and need no
 * observing object. The map of observations has no lock, so observers are to be added and removed
 * on the loop's thread.
 */
#include "platform/foundation/SystemNotifications.h"

#include "platform/base/Digest.h"
#include "platform/base/Error.h"
#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PeerCredentials.h"
#include "platform/foundation/RunLoop.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace pf {

namespace {

constexpr const char* kNotificationFolder = "/var/run/notify";
std::atomic<int> s_socketCounter{0};

// Returns false in each case, so that callers can fail in one statement; `error` may be null.
bool fail(Ref<Error>* error, int errnoValue, const std::string& path) {
    if (error) *error = Error::posix(errnoValue, path);
    return false;
}

// The folder, made when missing. It must be ours and closed to others: anyone who can write in
// it could stand in for an observer.
bool notificationFolder(std::string& folder, Ref<Error>* error) {
    folder = boxPath(kNotificationFolder, error);
    return !folder.empty() && createPrivateDirectory(folder, error);
}

// A state's file: named by the digest of its name, so that no name picks a path.
bool stateFile(const std::string& name, std::string& path, Ref<Error>* error) {
    std::string folder;
    if (!notificationFolder(folder, error) || !createPrivateDirectory(folder + "/state", error))
        return false;
    path = folder + "/state/" + hexString(sha256(name));
    return true;
}

// Observing, posting, receiving and both state calls share this check, so a name that passes at
// one end is not refused at the other.
bool acceptableName(const std::string& name) {
    return !name.empty() && name.size() <= SystemNotifications::kMaxNameLength &&
           name.find('\0') == std::string::npos;
}

}  // namespace

bool SystemNotifications::listensInCurrentFolder() const {
    const std::string folder = boxPath(kNotificationFolder, nullptr);
    // The slash is part of the comparison, so a folder "/a/notify" does not match a socket in
    // "/a/notify2".
    return !folder.empty() && _path.compare(0, folder.size() + 1, folder + "/") == 0;
}

Ref<SystemNotifications> SystemNotifications::create(Ref<Error>* error, const std::string& mode,
                                                     std::vector<uid_t> acceptedSenders) {
    std::string folder;
    if (!notificationFolder(folder, error)) return nullptr;
    // The counter keeps several objects of one process apart: in process 812 the first two sockets
    // are 812-0.sock and 812-1.sock.
    std::string path = folder + "/" + std::to_string(getpid()) + "-" +
                       std::to_string(s_socketCounter.fetch_add(1)) + ".sock";
    sockaddr_un address;
    if (!fillUnixAddress(address, path)) {
        fail(error, ENAMETOOLONG, path);
        return nullptr;
    }
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        fail(error, errno, path);
        return nullptr;
    }
    int on = 1;
    unlink(path.c_str());  // a leftover of a process that had our pid
    // Credentials are switched on before bind() gives the socket an address, so no datagram can
    // arrive without them.
    if (setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // close() may overwrite errno, so the reason is kept first.
        int saved = errno;
        close(fd);
        fail(error, saved, path);
        return nullptr;
    }
    return make<SystemNotifications>(fd, path, mode, std::move(acceptedSenders));
}

SystemNotifications::SystemNotifications(int fd, std::string path, const std::string& mode,
                                         std::vector<uid_t> acceptedSenders)
    : _fd(fd), _path(std::move(path)), _acceptedSenders(std::move(acceptedSenders)),
      _loop(RunLoop::current()) {
    // The source belongs to this object. A strong reference in its callback would form a cycle,
    // and the destructor that takes the source down would not run.
    Weak<SystemNotifications> weakThis(this);
    _source = make<FileDescriptorSource>(_fd, [weakThis](int) {
        if (auto self = weakThis.strongRef()) self->receive();
    });
    _loop->addFileDescriptorSource(_source.get(), mode);
}

SystemNotifications::~SystemNotifications() {
    // The loop must stop watching before the descriptor is closed, since its number can be given
    // to another file straight away.
    _source->invalidate();
    unlink(_path.c_str());
    close(_fd);
}

int SystemNotifications::addObserverForName(const std::string& name, Callback callback) {
    if (!acceptableName(name) || !callback) return 0;
    // Tokens count up from 1 and are not handed out again, so removing an old one cannot hit a
    // newer observer.
    int token = _nextToken++;
    _observations[token] = {name, std::move(callback)};
    return token;
}

void SystemNotifications::removeObserver(int token) { _observations.erase(token); }

bool SystemNotifications::accepts(msghdr& message) const {
    // With a list, only the listed uids count: our own user is then refused unless it is listed
    // too.
    if (_acceptedSenders.empty()) return messageComesFromOurUser(message);
    uid_t sender;
    if (!messageSenderUid(message, sender)) return false;
    for (uid_t accepted : _acceptedSenders)
        if (accepted == sender) return true;
    return false;
}

void SystemNotifications::receive() {
    Ref<SystemNotifications> protectedThis(this);
    while (true) {
        // One byte more than the longest name. A datagram of 256 bytes arrives whole and fails the
        // length check; a longer one is cut and flagged MSG_TRUNC.
        char payload[kMaxNameLength + 1];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec vector{payload, sizeof payload};
        msghdr message{};
        message.msg_iov = &vector;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        ssize_t length = recvmsg(_fd, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (length < 0) return;  // drained (EAGAIN), or nothing more to be had now

        // Only what the kernel says comes from an accepted user counts; the rest is dropped unread.
        if (!accepts(message)) continue;
        if (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) continue;
        std::string name(payload, size_t(length));
        if (!acceptableName(name)) continue;

        // The matches are copied out before the first call, because a callback may add or remove
        // observers and so change the map. One removed by an earlier callback in this round still
        // gets this call.
        std::vector<Callback> callbacks;
        for (auto& [token, observation] : _observations)
            if (observation.name == name) callbacks.push_back(observation.callback);
        for (auto& callback : callbacks) callback(name);
    }
}

bool SystemNotifications::postNotificationName(const std::string& name, Ref<Error>* error,
                                               std::optional<Sender> sender) {
    if (!acceptableName(name)) return fail(error, EINVAL, {});
    std::string folder;
    if (!notificationFolder(folder, error)) return false;
    DIR* directory = opendir(folder.c_str());
    if (!directory) return fail(error, errno, folder);
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        int saved = errno;
        closedir(directory);
        return fail(error, saved, folder);
    }
    while (dirent* entry = readdir(directory)) {
        std::string file = entry->d_name;
        // At least one character must stand before the suffix. This also passes over ".", ".." and
        // the "state" folder, which shares the directory with the sockets.
        if (file.size() < 6 || file.compare(file.size() - 5, 5, ".sock") != 0) continue;
        std::string path = folder + "/" + file;
        sockaddr_un address;
        // create() refuses a path that does not fit an address, so no observer made there is
        // missed.
        if (!fillUnixAddress(address, path)) continue;

        // The kernel checks these values against the sending process before it passes them on,
        // which is what lets a receiver go by them.
        ucred credentials{getpid(), sender ? sender->uid : geteuid(), sender ? sender->gid : getegid()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof credentials)] = {};
        iovec vector{const_cast<char*>(name.data()), name.size()};
        msghdr message{};
        message.msg_name = &address;
        message.msg_namelen = sizeof address;
        message.msg_iov = &vector;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_CREDENTIALS;
        header->cmsg_len = CMSG_LEN(sizeof credentials);
        std::memcpy(CMSG_DATA(header), &credentials, sizeof credentials);
        // MSG_DONTWAIT makes a full receiver fail at once instead of holding up the poster. Its
        // socket file stays; only a refused connection removes the file.
        if (sendmsg(fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL) < 0 && errno == ECONNREFUSED)
            unlink(path.c_str());  // nobody listens there any more: a process that ended
        // Other send failures (a full receiver) lose this one posting to that observer only.
    }
    close(fd);
    closedir(directory);
    // True means that the folder was read and a socket was had for sending, not that an observer
    // got the name.
    return true;
}

// The file holds the value in decimal and the name after it, so that a file put in place for
// another name (whatever its digest) reads as never set.
bool SystemNotifications::setStateForName(const std::string& name, uint64_t state, Ref<Error>* error) {
    if (!acceptableName(name)) return fail(error, EINVAL, {});
    std::string path;
    if (!stateFile(name, path, error)) return false;
    // State 42 for "sync" is stored as "42", a newline and "sync". Nothing follows the name, as
    // the reader compares the whole rest of the file with it.
    return writeFileAtomically(path, std::to_string(state) + "\n" + name, error, 0600);
}

uint64_t SystemNotifications::stateForName(const std::string& name) {
    if (!acceptableName(name)) return 0;
    std::string path;
    if (!stateFile(name, path, nullptr)) return 0;
    // A symbolic link in the file's place is not followed; the open fails and the state reads 0.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    char buffer[32 + kMaxNameLength + 2];
    ssize_t length = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    // The longest proper file has 20 digits, a newline and 255 bytes of name, 276 in all, so one
    // that fills the 289 bytes was not written by setStateForName().
    if (length <= 0 || size_t(length) == sizeof buffer) return 0;
    std::string_view contents(buffer, size_t(length));
    // The first newline is the separator even if the name holds newlines, because only digits may
    // come before it.
    size_t newline = contents.find('\n');
    if (newline == std::string_view::npos || newline == 0 || contents.substr(newline + 1) != name)
        return 0;
    uint64_t value = 0;
    for (char c : contents.substr(0, newline)) {
        // Tests for overflow before multiplying. After 1844674407370955161 a 5 gives exactly the
        // largest 64-bit value and passes; a 6 lowers the bound to 1844674407370955160, and the
        // result is 0.
        if (c < '0' || c > '9' || value > (UINT64_MAX - uint64_t(c - '0')) / 10) return 0;
        value = value * 10 + uint64_t(c - '0');
    }
    return value;
}

}  // namespace pf
