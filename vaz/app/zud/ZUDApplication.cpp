/*
 * Keeps the process's single application object and, through it, the launcher that runs the
 * bridge. Launching refreshes the host settings, validates them and only then creates the
 * launcher; shutting down, also done by the destructor, stops and deletes it. The pointer to that
 * launcher decides the state queries and whether a log record goes to the client's log or to
 * standard output. Numbered events fan out to virtual hooks that a subclass overrides.
 */
#include "vaz/app/zud/ZUDApplication.h"

#include "vaz/app/zud/ZUDConfiguration.h"
#include "vaz/app/zud/ZUDLauncher.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"

#include <sys/random.h>

#include <cassert>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace duzuraz::zud {

namespace {
ZUDApplication* sZUDApplication = nullptr;
}

ZUDApplication::ZUDApplication() {
    assert(!sZUDApplication);
    sZUDApplication = this;
}

ZUDApplication::~ZUDApplication() {
    assert(sZUDApplication == this);
    // Stopped while the instance is still published, so log calls made during the shutdown can
    // still find the application.
    shutdownServer();
    sZUDApplication = nullptr;
}

ZUDApplication* ZUDApplication::instance() { return sZUDApplication; }

bool ZUDApplication::launch() {
    assert(!mServer);
    if (mServer) return false;
    // The host is the source of both; what it gives replaces the stored values.
    (void)ZUDConfiguration::getZadoServerUrl();
    (void)ZUDConfiguration::getZadoCAFile();
    // Reads the stored values, so it has to follow the two getters above.
    if (!ZUDConfiguration::isValid()) return false;
    mServer = new ZUDLauncher();
    if (mServer->launch()) return true;
    // No thread came: nothing runs, and a later launch may try again.
    shutdownServer();
    return false;
}

void ZUDApplication::shutdownServer() {
    // Null before a launch and after a shutdown, so a repeated call does nothing.
    if (!mServer) return;
    mServer->shutdown();
    delete mServer;
    mServer = nullptr;
}

bool ZUDApplication::isLocalVAZ() const { return mServer && mServer->isLocal(); }

bool ZUDApplication::isLaunched() const { return mServer && mServer->isLaunched(); }

std::vector<uint8_t> ZUDApplication::generateSecret(unsigned long length) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    std::vector<uint8_t> bytes(length, 0);
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        // A signal interrupted the call before it delivered anything; ask again for the same
        // remainder.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            log(Warn, "No secure random bytes for the crypto library's seed: OpenSSL seeds itself", 7);
            return {};
        }
        // The source may give fewer bytes than asked: with 32 wanted and 20 received, the next
        // round asks for 12 at offset 20.
        filled += static_cast<size_t>(got);
    }
    return bytes;
}

void ZUDApplication::log(LogLevel level, const std::string& message, int traceArea,
                         const std::map<std::string, std::string>& tags, int type) {
    if (level == Trace) return;
    ZUDApplication* application = instance();
    if (application && application->isLocalVAZ()) {
        DURAdiroz::Log::Message record;
        record.level = static_cast<DURAdiroz::Log::LogLevel>(level);
        record.text = message;
        record.traceArea = DURAdiroz::TraceArea::find(traceArea);
        record.tags = tags;
        record.type = static_cast<DURAdiroz::Log::Message::Type>(type);
        record.send();
        return;
    }
    std::printf("ZUDApplication:%d:%d: %s\n", static_cast<int>(level), traceArea, message.c_str());
    std::fflush(stdout);
}

std::string ZUDApplication::stringFormat(const char* format, ...) {
    char buffer[2048] = {};
    va_list arguments;
    va_start(arguments, format);
    // Cuts long results to fit the terminator: 3000 characters come back as the first 2047.
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

// Types 1 and 6 are dropped when their data is empty, while 3 and 5 pass empty data on; unknown
// types are ignored.
void ZUDApplication::event(int type, const std::string& data) {
    switch (type) {
    case 1: if (!data.empty()) onEventType1(data); break;
    case 2: onEventType2(); break;
    case 3: onEventType3(data); break;
    case 4: onEventType4(); break;
    case 5: onEventType5(data); break;
    case 6: if (!data.empty()) onEventType6(data); break;
    case 7: std::printf("DUMP MEMORY STATS!!!\n"); break;
    case 8: onEventType8(); break;
    default: break;
    }
}

}  // namespace duzuraz::zud
