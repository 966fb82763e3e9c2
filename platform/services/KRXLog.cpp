#include "platform/services/KRXLog.h"

#include "platform/foundation/FileSystem.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// A log file is started afresh (the old one kept beside it) once it grows past this, so that a
// box that runs for months cannot fill its storage with one file.
constexpr long kMaxLogFileBytes = 8L * 1024 * 1024;
// A handler that logs into its own component would otherwise recurse without end.
constexpr int kMaxHandlerDepth = 4;

struct Component {
    KRXLogHandler handler;
};

using Sink = std::function<void(const KRXLogLine&)>;

struct Logger {
    std::mutex lock;
    std::string domain;
    std::map<std::string, Component, std::less<>> components;
    // Each line's call holds a copy; a copy is only made or dropped under `lock`.
    std::shared_ptr<const Sink> sink;
    std::condition_variable sinkReleased;
    FILE* file = nullptr;
    bool fileFailed = false;
    std::string filePath;
};

std::atomic<int> s_level{kKRXLogDefaultLevel};
thread_local int t_handlerDepth = 0;
thread_local int t_sinkDepth = 0;

Logger& logger() {
    static Logger* instance = new Logger();  // lives until exit, so late lines still have a logger
    return *instance;
}

std::string logFilePath(const std::string& domain) {
    std::string folder = pf::boxPath("/var/mobile/Library/Logs");
    if (folder.empty()) return {};
    // childPath refuses a domain that would lead out of the folder.
    return pf::childPath(folder, (domain.empty() ? std::string("vimmera") : domain) + ".log");
}

std::string timestamp() {
    using namespace std::chrono;
    auto now = system_clock::now();
    time_t seconds = system_clock::to_time_t(now);
    int millis = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    struct tm local {};
    localtime_r(&seconds, &local);
    char buf[40];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(buf + n, sizeof buf - n, ".%03d", millis);
    return buf;
}

void closeFile(Logger& log) {
    if (log.file) {
        // Nothing useful can be done about a failed close of a log file.
        (void)std::fclose(log.file);
        log.file = nullptr;
    }
}

// Called with the lock held.
FILE* openFile(Logger& log) {
    if (log.file || log.fileFailed) return log.file;
    log.filePath = logFilePath(log.domain);
    if (log.filePath.empty()) {
        log.fileFailed = true;
        return nullptr;
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(log.filePath).parent_path(), error);
    log.file = std::fopen(log.filePath.c_str(), "a");
    if (!log.file) {
        // Logging never fails towards its caller; say it once on stderr and go on without a file.
        std::fprintf(stderr, "log: cannot open %s\n", log.filePath.c_str());
        log.fileFailed = true;
    }
    return log.file;
}

void appendToFile(Logger& log, const std::string& line) {
    FILE* file = openFile(log);
    if (!file) return;
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size() || std::fflush(file) != 0) {
        closeFile(log);
        log.fileFailed = true;
        return;
    }
    if (std::ftell(file) > kMaxLogFileBytes) {
        closeFile(log);
        std::error_code error;
        std::filesystem::rename(log.filePath, log.filePath + ".old", error);
        // A failed rename leaves the big file in place; appending to it beats losing lines.
    }
}

// Messages carry outside text (names, URLs, file contents). A line break in one would let it
// write what looks like a line of its own, with any level and component: continuation lines are
// indented instead, and other control characters are shown as escapes.
std::string framed(std::string_view text) {
    // A message that ends its own line would otherwise leave an empty continuation behind it.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\n\t";
        } else if ((byte < 0x20 && c != '\t') || byte == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(byte));
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

void KRXLogInitialize(std::string_view domain,
                      const std::vector<KRXLogComponentConfiguration>& persistentComponents) {
    Logger& log = logger();
    std::lock_guard guard(log.lock);
    if (log.domain != domain) {
        closeFile(log);
        log.fileFailed = false;
    }
    log.domain = std::string(domain);
    log.components.clear();
    for (const auto& c : persistentComponents) {
        if (c.enabled) log.components[c.component] = Component{c.handler};
    }
}

void KRXLogEnableComponent(std::string_view component, KRXLogHandler handler) {
    Logger& log = logger();
    std::lock_guard guard(log.lock);
    log.components[std::string(component)] = Component{std::move(handler)};
}

bool KRXLogIsComponentEnabled(std::string_view component) {
    if (component == kKRXSystemLog) return true;
    Logger& log = logger();
    std::lock_guard guard(log.lock);
    return log.components.find(component) != log.components.end();
}

int KRXLogLevel() { return s_level.load(std::memory_order_relaxed); }

void KRXLogSetLevel(int level) { s_level.store(std::clamp(level, 0, 6), std::memory_order_relaxed); }

bool KRXLogIsEnabled(int level, std::string_view component) {
    // Level 0 would otherwise pass an internal level of 0, which means "nothing".
    if (std::max(level, 1) > KRXLogLevel()) return false;
    return KRXLogIsComponentEnabled(component);
}

void KRXLogWrite(int level, std::string_view component, const std::string& message, bool forced) {
    Logger& log = logger();
    KRXLogHandler handler;
    std::shared_ptr<const Sink> sink;
    {
        std::lock_guard guard(log.lock);
        auto it = log.components.find(component);
        if (it != log.components.end()) handler = it->second.handler;
        sink = log.sink;
        if (!handler) {
            std::string line = timestamp() + " " + (log.domain.empty() ? "vimmera" : log.domain) + "[" +
                               std::to_string(getpid()) + "] <" + std::to_string(level) + "> " +
                               framed(component) + ": " + framed(message) + "\n";
            // stderr is unbuffered; one fwrite keeps lines of different threads apart.
            (void)std::fwrite(line.data(), 1, line.size(), stderr);
            appendToFile(log, line);
        }
    }
    // Outside the lock: both may log again.
    if (sink) {
        struct Call {
            Logger& log;
            std::shared_ptr<const Sink>& sink;
            Call(Logger& log, std::shared_ptr<const Sink>& sink) : log(log), sink(sink) { ++t_sinkDepth; }
            ~Call() {
                --t_sinkDepth;
                {
                    std::lock_guard guard(log.lock);
                    sink.reset();
                }
                log.sinkReleased.notify_all();
            }
        } call(log, sink);
        (*sink)(KRXLogLine{level, std::string(component), message, forced});
    }
    if (handler && t_handlerDepth < kMaxHandlerDepth) {
        ++t_handlerDepth;
        handler(message);
        --t_handlerDepth;
    }
}

namespace {

// Whoever takes a sink away may then free what it writes to, so no line of another thread may
// still be in the old one when this returns. A sink that replaces itself does not wait for its
// own call.
void replaceSink(Logger& log, std::unique_lock<std::mutex>& guard, std::shared_ptr<const Sink> sink) {
    std::shared_ptr<const Sink> old = std::exchange(log.sink, std::move(sink));
    if (old && t_sinkDepth == 0) log.sinkReleased.wait(guard, [&] { return old.use_count() == 1; });
}

}  // namespace

void KRXLogSetTestSink(std::function<void(const KRXLogLine&)> sink) {
    Logger& log = logger();
    std::unique_lock guard(log.lock);
    replaceSink(log, guard, sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr);
}

void KRXLogResetForTesting() {
    Logger& log = logger();
    std::unique_lock guard(log.lock);
    closeFile(log);
    log.fileFailed = false;
    log.domain.clear();
    log.components.clear();
    replaceSink(log, guard, nullptr);
    s_level.store(kKRXLogDefaultLevel);
}

std::string KRXLogFilePath() {
    Logger& log = logger();
    std::lock_guard guard(log.lock);
    return logFilePath(log.domain);
}
