#include "vaz/vurozu-core/src/Logging/Log.h"

#include "vaz/vurozu-core/src/Base/LexicalCast.h"
#include "vaz/vurozu-core/src/Base/StringFormatter.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-partners/src/Kernel/ReadWriteLock.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"

#include <cstdarg>
#include <set>

namespace duzuraz::DURAdiroz::Log {

namespace {

struct SinkRegistry {
    ReadWriteLock lock;
    std::set<Sink*> sinks;
};

SinkRegistry& sinkRegistry() {
    static SinkRegistry* registry = new SinkRegistry;  // sinks may go during static teardown
    return *registry;
}

void sendFormatted(const TraceArea& area, int32_t level, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));

void sendFormatted(const TraceArea& area, int32_t level, const char* format, va_list arguments) {
    Message message(area, static_cast<LogLevel>(level), StringFormatter::sformat(format, arguments));
    message.send();
}

}  // namespace

const char* const Message::typeNames[] = {
    "debug", "startup", "checkpoint", "startplay", "resumeplay", "intrplay", "repos", "endplay",
    "chgstrm", "cdnsel", "report", "route", "netcfgchanged", "outcfgchanged", "dlreq", "actcode",
    "actsuccess", "actexpired", "acttoomanyretries", "actfail", "certstatusinfo", "certstatuserror",
    "securestore", "zadoredirect", "sslerror", "renderstrmswitch", "statechanged", "networksel",
    "flush", "", nullptr,
};

Message::Message() { stamp(); }

Message::Message(const TraceArea& area, LogLevel level, const std::string& text)
    : traceArea(&area), level(level), text(text) {
    stamp();
}

Message::Message(const TraceArea& area, LogLevel level, Type type) : traceArea(&area), level(level), type(type) {
    stamp();
}

void Message::stamp() {
    auto systemData = config::SystemDataRegistry::instance().get();
    if (!systemData) {
        timestamp = static_cast<int64_t>(Time::now().ms());
        return;
    }
    timestamp = static_cast<int64_t>(systemData->predictedServerTime()) * 1000;
    if (type == DlReq) return;
    const uint64_t xid = systemData->xid();
    if (xid != 0 && xid != ~uint64_t{0}) setTag(CommonTags::xid, lexicalCast<std::string>(xid));
}

void Message::setTag(const std::string& name, const std::string& value) {
    if (value.empty()) return;
    tags[name] = value;
}

void Message::setTag(const std::string& name, long long value) {
    if (value == -1) return;
    setTag(name, lexicalCast<std::string>(value));
}

void Message::setIntegerTag(const std::string& name, int64_t value) { tags[name] = std::to_string(value); }

int Message::size() const {
    size_t total = text.size();
    for (const auto& [name, value] : tags) total += name.size() + value.size();
    return static_cast<int>(total);
}

void Message::send() {
    if (type == DlReq) {
        if (auto systemData = config::SystemDataRegistry::instance().get())
            setTag(CommonTags::xid, static_cast<long long>(systemData->xid()));
    }
    SinkRegistry& registry = sinkRegistry();
    ScopedReadWriteLock guard(registry.lock, false);
    for (Sink* sink : registry.sinks) sink->receive(*this);
}

Sink::~Sink() { remove(this); }

void Sink::receive(const Message&) {}

void Sink::add(Sink* sink) {
    SinkRegistry& registry = sinkRegistry();
    ScopedReadWriteLock guard(registry.lock, true);
    registry.sinks.insert(sink);
}

void Sink::remove(Sink* sink) {
    SinkRegistry& registry = sinkRegistry();
    ScopedReadWriteLock guard(registry.lock, true);
    registry.sinks.erase(sink);
}

void console(const TraceArea& area, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    sendFormatted(area, -1, format, arguments);
    va_end(arguments);
}

void info(const TraceArea& area, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    sendFormatted(area, Info, format, arguments);
    va_end(arguments);
}

void error(const TraceArea& area, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    sendFormatted(area, Error, format, arguments);
    va_end(arguments);
}

const char* logLevelToString(LogLevel level) {
    switch (level) {
    case Trace: return "trace";
    case Debug: return "debug";
    case Info: return "info";
    case Warn: return "warn";
    case Error: return "error";
    case Fatal: return "fatal";
    }
    return "";
}

std::string convertNetworkError(DZErrors error) {
    switch (error) {
    case DZErr_NotFound: return NWErrTags::dnsfailure;
    case DZErr_TimedOut: return NWErrTags::connectiontimeout;
    case DZErr_NetworkError: return NWErrTags::noroutetohost;
    case DZErr_DNSTimedOut: return NWErrTags::dnstimeout;
    case DZErr_ConnRefused: return NWErrTags::connectionrefused;
    case DZErr_ConnReset: return NWErrTags::connectionreset;
    case DZErr_SSLFailure: return NWErrTags::handshakefailed;
    case DZErr_SSLUntrusted: return NWErrTags::untrustedcert;
    default: return NWErrTags::other;
    }
}

}  // namespace duzuraz::DURAdiroz::Log
