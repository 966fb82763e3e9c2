#include "platform/foundation/SystemNotifications.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace pf {

namespace {

constexpr const char* kNotificationFolder = "/var/run/notify";
std::atomic<int> s_socketCounter{0};

bool fail(Ref<Error>* error, int errnoValue, const std::string& path) {
    if (error) *error = Error::posix(errnoValue, path);
    return false;
}

// The folder, made when missing. It must be ours and closed to others: anyone who can write in
// it could stand in for an observer.
bool notificationFolder(std::string& folder, Ref<Error>* error) {
    folder = boxPath(kNotificationFolder, error);
    if (folder.empty() || !createDirectory(folder, true, error, 0700)) return false;
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0) return fail(error, errno, folder);
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return fail(error, EPERM, folder);
    if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)
        return fail(error, errno, folder);
    return true;
}

bool fillAddress(sockaddr_un& address, const std::string& path) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool acceptableName(const std::string& name) {
    return !name.empty() && name.size() <= SystemNotifications::kMaxNameLength &&
           name.find('\0') == std::string::npos;
}

}  // namespace

Ref<SystemNotifications> SystemNotifications::create(Ref<Error>* error, const std::string& mode) {
    std::string folder;
    if (!notificationFolder(folder, error)) return nullptr;
    std::string path = folder + "/" + std::to_string(getpid()) + "-" +
                       std::to_string(s_socketCounter.fetch_add(1)) + ".sock";
    sockaddr_un address;
    if (!fillAddress(address, path)) {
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
    if (setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        int saved = errno;
        close(fd);
        fail(error, saved, path);
        return nullptr;
    }
    return make<SystemNotifications>(fd, path, mode);
}

SystemNotifications::SystemNotifications(int fd, std::string path, const std::string& mode)
    : _fd(fd), _path(std::move(path)), _loop(RunLoop::current()) {
    Weak<SystemNotifications> weakThis(this);
    _source = make<FileDescriptorSource>(_fd, [weakThis](int) {
        if (auto self = weakThis.strongRef()) self->receive();
    });
    _loop->addFileDescriptorSource(_source.get(), mode);
}

SystemNotifications::~SystemNotifications() {
    _source->invalidate();
    unlink(_path.c_str());
    close(_fd);
}

int SystemNotifications::addObserverForName(const std::string& name, Callback callback) {
    if (!acceptableName(name) || !callback) return 0;
    int token = _nextToken++;
    _observations[token] = {name, std::move(callback)};
    return token;
}

void SystemNotifications::removeObserver(int token) { _observations.erase(token); }

void SystemNotifications::receive() {
    Ref<SystemNotifications> protectedThis(this);
    while (true) {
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

        // Only what the kernel says comes from our own user counts; the rest is dropped unread.
        const ucred* credentials = nullptr;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header;
             header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_CREDENTIALS &&
                header->cmsg_len >= CMSG_LEN(sizeof(ucred)))
                credentials = reinterpret_cast<const ucred*>(CMSG_DATA(header));
        }
        if (!credentials || credentials->uid != geteuid()) continue;
        if (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) continue;
        std::string name(payload, size_t(length));
        if (!acceptableName(name)) continue;

        std::vector<Callback> callbacks;
        for (auto& [token, observation] : _observations)
            if (observation.name == name) callbacks.push_back(observation.callback);
        for (auto& callback : callbacks) callback(name);
    }
}

bool SystemNotifications::postNotificationName(const std::string& name, Ref<Error>* error) {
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
        if (file.size() < 6 || file.compare(file.size() - 5, 5, ".sock") != 0) continue;
        std::string path = folder + "/" + file;
        sockaddr_un address;
        if (!fillAddress(address, path)) continue;

        ucred credentials{getpid(), geteuid(), getegid()};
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
        if (sendmsg(fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL) < 0 && errno == ECONNREFUSED)
            unlink(path.c_str());  // nobody listens there any more: a process that ended
        // Other send failures (a full receiver) lose this one posting to that observer only.
    }
    close(fd);
    closedir(directory);
    return true;
}

}  // namespace pf
