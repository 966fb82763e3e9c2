#include "vaz/vurozu-core/src/Logging/ConsoleSink.h"

#include "platform/services/KRXLog.h"
#include "vaz/vurozu-core/src/Base/StringFormatter.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"
#include "vaz/vurozu-partners/src/Kernel/Thread.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

namespace duzuraz::DURAdiroz::Log {

namespace {

std::mutex& liveLock() {
    static std::mutex lock;
    return lock;
}

std::vector<ConsoleSink*>& live() {
    static std::vector<ConsoleSink*> sinks;
    return sinks;
}

}  // namespace

ConsoleSink::ConsoleSink() {
    {
        std::lock_guard guard(liveLock());
        live().push_back(this);
    }
    Sink::add(this);
}

ConsoleSink::~ConsoleSink() {
    Sink::remove(this);
    std::lock_guard guard(liveLock());
    std::erase(live(), this);
}

ConsoleSink* ConsoleSink::current() {
    std::lock_guard guard(liveLock());
    return live().empty() ? nullptr : live().front();
}

void ConsoleSink::setLogLevel(int level) {
    ScopedLock guard(mMutex);
    mLogLevel = level;
}

std::string ConsoleSink::body(const Message& message) {
    std::string body = "RUDUDUVOZA ";
    if (message.traceArea) body += message.traceArea->name;
    body += ": ";
    if (message.type == Message::Plain) {
        body += message.text;
        return body;
    }
    if (message.type > Message::Plain && message.type <= Message::Flush) body += Message::typeNames[message.type];
    body += ": ";
    body += message.text;
    if (!message.tags.empty()) {
        body += '\n';
        for (const auto& [name, value] : message.tags) body += "    " + name + ": " + value + "\n";
    }
    return body;
}

void ConsoleSink::receive(const Message& message) {
    ScopedLock guard(mMutex);
    const bool areaSelected = message.traceArea && message.traceArea->enabled;
    if (message.level < mLogLevel && !areaSelected) return;

    const uint64_t nowMs = Time::now().ms();
    const time_t seconds = static_cast<time_t>(nowMs / 1000);
    tm local{};
    localtime_r(&seconds, &local);
    char prefix[80];
    std::snprintf(prefix, sizeof prefix, "%d-%02d-%02d %02d:%02d:%02d.%03lld %p ", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<long long>(nowMs % 1000), reinterpret_cast<void*>(Thread::CurrentThreadId()));
    const std::string line = prefix + StringFormatter::sanitize(body(message));

    auto host = DuzurazHost::sharedInstance();
    if (host && host->isLoggingToConsole()) writeLine(line);
}

void ConsoleSink::writeLine(const std::string& line) {
    // Forced: the host already decided that it wants these lines, whatever the box's own log
    // level. The box's logger ends every line itself.
    const std::string message = line.empty() || line.back() != '\n' ? line : line.substr(0, line.size() - 1);
    KRXLogWrite(kKRXLogDefaultLevel, kKRXSystemLog, message, true);
}

}  // namespace duzuraz::DURAdiroz::Log
