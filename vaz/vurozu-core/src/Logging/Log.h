#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-core/src/Logging/LogTags.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"

#include <cstdint>
#include <map>
#include <string>

namespace duzuraz::DURAdiroz::Log {

enum LogLevel : int32_t { Trace = 10, Debug = 20, Info = 30, Warn = 40, Error = 50, Fatal = 60 };

// One log record: free text or a typed event with tags, on a trace area, stamped with the
// service's clock once the library has its system data.
class Message {
public:
    enum Type : int32_t {
        Plain = 0, Startup, Checkpoint, StartPlay, ResumePlay, IntrPlay, Repos, EndPlay, ChgStrm,
        CdnSel, Report, Route, NetCfgChanged, OutCfgChanged, DlReq, ActCode, ActSuccess, ActExpired,
        ActTooManyRetries, ActFail, CertStatusInfo, CertStatusError, SecureStore, ZadoRedirect,
        SslError, RenderStrmSwitch, StateChanged, NetworkSel, Flush,
        // The content record: its name is empty, so sinks print or upload none for it.
        Content,
    };
    // Indexed by type, null after the last.
    static const char* const typeNames[];

    Message();
    Message(const TraceArea& area, LogLevel level, const std::string& text);
    Message(const TraceArea& area, LogLevel level, Type type);

    // An empty value changes nothing.
    void setTag(const std::string& name, const std::string& value);
    // -1 means "not known" and changes nothing.
    void setTag(const std::string& name, long long value);
    // Always written: playback records carry -1 as a value of its own ("no CDN yet").
    void setIntegerTag(const std::string& name, int64_t value);
    int size() const;
    void send();

    int64_t timestamp = 0;
    const TraceArea* traceArea = nullptr;
    LogLevel level = Trace;
    std::string text;
    std::map<std::string, std::string> tags;
    Type type = Plain;

private:
    void stamp();
};

// A receiver of messages. Sinks register themselves (add) and must remove themselves first
// thing in their own destructors; receive runs on the sending thread, possibly on several at
// once, and must not add or remove sinks.
class Sink {
public:
    Sink() = default;
    virtual ~Sink();
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    virtual void receive(const Message& message);

    static void add(Sink* sink);
    static void remove(Sink* sink);
};

void console(const TraceArea& area, const char* format, ...) __attribute__((format(printf, 2, 3)));
void info(const TraceArea& area, const char* format, ...) __attribute__((format(printf, 2, 3)));
void error(const TraceArea& area, const char* format, ...) __attribute__((format(printf, 2, 3)));

const char* logLevelToString(LogLevel level);
// The "nwerr" tag value of a network failure.
std::string convertNetworkError(DZErrors error);

}  // namespace duzuraz::DURAdiroz::Log
