#include "vaz/vurozu-core/src/Logging/LogFileSink.h"

#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-partners/src/Kernel/Thread.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace duzuraz::DURAdiroz::Log {

LogFileSink::LogFileSink(const std::string& path) {
    // Truncated like "w", but 0600 and never through a link someone else planted.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        (void)::fchmod(fd, 0600);
        mLogFile = ::fdopen(fd, "w");
        if (!mLogFile) ::close(fd);
    }
    if (!mLogFile) {
        error(TRACE_LOG, "Can't open %s for writing", path.c_str());
        return;
    }
    add(this);
}

LogFileSink::~LogFileSink() {
    remove(this);
    if (mLogFile) std::fclose(mLogFile);
}

void LogFileSink::receive(const Message& message) {
    if (!mLogFile) return;
    const uint64_t now = Time::now().ms();
    const time_t seconds = static_cast<time_t>(now / 1000);
    struct tm local {};
    localtime_r(&seconds, &local);
    char prefix[128];
    std::snprintf(prefix, sizeof prefix, "%d-%02d-%02d %02d:%02d:%02d.%03lld %p ", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<long long>(now % 1000), reinterpret_cast<void*>(Thread::CurrentThreadId()));
    std::string body;
    if (message.traceArea && message.traceArea->name) {
        body = std::string(message.traceArea->name) + ": ";
        if (message.type == Message::Plain) {
            body += message.text;
        } else {
            const char* typeName = message.type >= 0 && message.type <= Message::Flush ? Message::typeNames[message.type] : nullptr;
            if (typeName) {
                body += typeName;
                if (!message.tags.empty()) {
                    body += '\n';
                    for (const auto& [key, value] : message.tags) body += "    " + key + ": " + value + "\n";
                }
            }
        }
    }
    std::fprintf(mLogFile, "%s%s\n", prefix, body.c_str());
    std::fflush(mLogFile);
}

}  // namespace duzuraz::DURAdiroz::Log
