/*
 * Reads newline-ended JSON events from a pipe and passes those of one stream to a handler on its
 * queue. Registration takes the descriptor from the environment and makes one reader for the
 * program. The run loop calls that reader when bytes come; it cuts them into lines, parses each
 * and queues the handler, so reading and handling may be on different threads. When the pipe ends,
 * the reader closes itself.
 */
#include "platform/launch/LaunchEvents.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace pf {

namespace {

// The program's reader of its launcher's descriptor; it lives until the program ends (or a later
// registration, with a descriptor of its own, takes its place).
Ref<LaunchEvents>& programReader() {
    static Ref<LaunchEvents> reader;
    return reader;
}

std::mutex& programReaderMutex() {
    static std::mutex mutex;
    return mutex;
}

// The descriptor named in the environment, or -1 when there is none or it is not a number.
int launcherDescriptor() {
    const char* text = std::getenv(kLaunchEventsFDVariable);
    if (!text || !*text) return -1;
    char* end = nullptr;
    // strtol reports overflow through errno, so it is cleared first. The text "3" gives 3; "3x"
    // stops short of the end and gives -1.
    errno = 0;
    long fd = std::strtol(text, &end, 10);
    if (errno || !end || *end || fd < 0 || fd > 65535) return -1;
    if (fcntl(int(fd), F_GETFD) < 0) return -1;
    return int(fd);
}

}  // namespace

void LaunchEvents::setEventHandler(const std::string& stream, Ref<DispatchQueue> queue,
                                   Handler handler) {
    std::lock_guard lock(programReaderMutex());
    int fd = launcherDescriptor();
    if (fd < 0) return;
    // The descriptor is the program's own now; no child it starts should hold the pipe open.
    (void)fcntl(fd, F_SETFD, FD_CLOEXEC);
    // With the variable gone, a later call finds no descriptor and leaves the current reader in
    // place.
    unsetenv(kLaunchEventsFDVariable);
    programReader() = make<LaunchEvents>(fd, stream, std::move(queue), std::move(handler));
}

LaunchEvents::LaunchEvents(int fd, std::string stream, Ref<DispatchQueue> queue, Handler handler)
    : _fd(fd), _stream(std::move(stream)), _queue(std::move(queue)), _handler(std::move(handler)),
      _loop(RunLoop::current()) {
    int flags = fcntl(_fd, F_GETFL);
    if (flags >= 0) (void)fcntl(_fd, F_SETFL, flags | O_NONBLOCK);  // a failure only blocks a pass
    // The reader owns the source, so a strong reference in the block would keep both alive.
    Weak<LaunchEvents> weakThis(this);
    _source = make<FileDescriptorSource>(_fd, [weakThis](int) {
        if (auto self = weakThis.strongRef()) self->readAvailable();
    });
    _loop->addFileDescriptorSource(_source.get(), kRunLoopDefaultMode);
}

LaunchEvents::~LaunchEvents() { close(); }

void LaunchEvents::close() {
    if (_fd < 0) return;
    // The source goes before the descriptor, whose number the system may hand out again at once.
    _source->invalidate();
    ::close(_fd);
    _fd = -1;
}

// Reads until the pipe is empty, which is why the descriptor is made non-blocking. A line may span
// reads: {"a": stays in _pending until 1} and its newline come. A last line without a newline is
// not delivered.
void LaunchEvents::readAvailable() {
    Ref<LaunchEvents> protectedThis(this);
    char buffer[4096];
    while (_fd >= 0) {
        ssize_t length = ::read(_fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR) continue;
        if (length < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (length <= 0) {  // the launcher is gone: no more events come
            close();
            return;
        }
        std::string_view chunk(buffer, size_t(length));
        while (!chunk.empty()) {
            size_t newline = chunk.find('\n');
            std::string_view piece = chunk.substr(0, newline);
            if (!_discarding) {
                // The newline is not counted: 4096 bytes pass and 4097 are dropped, the same limit
                // lineForEvent keeps.
                if (_pending.size() + piece.size() > kMaxLineLength) {
                    syslog(LOG_WARNING, "Dropped a launch event longer than %zu bytes", kMaxLineLength);
                    _pending.clear();
                    _discarding = true;
                } else {
                    _pending.append(piece);
                }
            }
            if (newline == std::string_view::npos) break;
            // The newline ends an overlong line too, so reading picks up again with the next one.
            if (!_discarding) takeLine(_pending);
            _pending.clear();
            _discarding = false;
            chunk.remove_prefix(newline + 1);
        }
    }
}

void LaunchEvents::takeLine(std::string_view line) {
    Value event = eventFromLine(line);
    if (event.isNull()) {
        syslog(LOG_WARNING, "Dropped a launch event that is not a dictionary");
        return;
    }
    if (event[kLaunchEventStreamKey].stringValue() != _stream) return;
    // The block holds its own copy, so it can run after the reader has gone.
    Handler handler = _handler;
    _queue->async([handler, event] { handler(event); });
}

Value LaunchEvents::eventFromLine(std::string_view line) {
    if (line.size() > kMaxLineLength) return {};
    std::optional<Value> value = JSONObjectWithData(line);
    if (!value || !value->isDictionary()) return {};
    return *value;
}

std::string LaunchEvents::lineForEvent(const Value& event) {
    if (!event.isDictionary()) return {};
    std::optional<std::string> text = JSONStringWithObject(event);
    if (!text || text->size() > kMaxLineLength) return {};
    return *text + "\n";
}

}  // namespace pf
