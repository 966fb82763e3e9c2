#include "platform/services/RTCReportingAgent.h"

#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSON.h"
#include "platform/services/KRXLog.h"

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pf {

namespace {

std::atomic<RTCReportingAgent*>& installed() {
    static std::atomic<RTCReportingAgent*> agent{nullptr};
    return agent;
}

LocalRTCReportingSink& localSink() {
    static LocalRTCReportingSink* sink = new LocalRTCReportingSink;  // lives until exit
    return *sink;
}

// Writes all of `text` to `fd`; false on a failure.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

RTCReportingAgent& RTCReportingAgent::shared() {
    RTCReportingAgent* agent = installed().load(std::memory_order_acquire);
    return agent ? *agent : localSink();
}

void RTCReportingAgent::setShared(RTCReportingAgent* agent) { installed().store(agent, std::memory_order_release); }

std::string LocalRTCReportingSink::path() { return boxPath(kRelativePath); }

void LocalRTCReportingSink::startConfiguration(RTCReportingSession&, std::function<void(bool)> done) {
    if (!done) return;
    DispatchQueue::main()->async([done = std::move(done)] { done(true); });
}

bool LocalRTCReportingSink::open() {
    // Under the lock. The file is begun afresh once per process (and per box root, for tests).
    std::string now = path();
    if (_started && now == _path) return true;
    _path = now;
    _started = true;
    _size = 0;
    _fullLogged = false;
    std::string folder = _path.substr(0, _path.rfind('/'));
    Ref<Error> error;
    (void)createDirectory(folder.substr(0, folder.rfind('/')), true);
    if (!createPrivateDirectory(folder, &error)) {
        _KRXLog(3, kKRXSystemLog, "RTC: cannot make the reports folder %@", folder);
        return false;
    }
    int fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        _KRXLog(3, kKRXSystemLog, "RTC: cannot open %@", _path);
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

bool LocalRTCReportingSink::sendMessage(RTCReportingSession& session, int category, int type, const Value& payload) {
    std::lock_guard lock(_lock);
    if (!open()) return false;
    Value line = Value::dictionary({{"session", session.sessionInfo()},
                                    {"user", session.userInfo()},
                                    {"category", int64_t(category)},
                                    {"type", int64_t(type)},
                                    {"payload", payload}});
    std::optional<std::string> text = JSONStringWithObject(line);
    if (!text) return false;
    *text += '\n';
    if (_size + text->size() > kMaxBytes) {
        if (!_fullLogged) _KRXLog(3, kKRXSystemLog, "RTC: %@ is full; later messages are dropped", _path);
        _fullLogged = true;
        return false;
    }
    int fd = ::open(_path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool written = writeAll(fd, *text);
    ::close(fd);
    if (written) _size += text->size();
    return written;
}

void LocalRTCReportingSink::resetForTesting() {
    std::lock_guard lock(_lock);
    _started = false;
}

}  // namespace pf
