#include "vaz/app/zud/bridge/LogBridge.h"

#include "vaz/app/zud/Request.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/StringMap.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"

namespace duzuraz::zud {

namespace Log = DURAdiroz::Log;

namespace {

const DzObject::PropertyInfo kProperties[] = {
    {"traceAreas", DzObject::ReadWrite},
    {nullptr, 0},
};

const DzObject::Dispatch kMethods[] = {
    {nullptr, "log", "", nullptr,
     {{"logLevel", "log level (Trace=10, Debug=20, Info=30, Error=40, Fatal = 40)", true},
      {"msg", "output string", true},
      {"traceArea", "trace Area (defaults to 8)", false},
      {"tags", "tags to include in log (urlencoded)", false},
      {"type", "message type to pass on (defaults to 0)", false}}},
    {nullptr, nullptr, nullptr, nullptr, {}},
};

// Set while this thread sends a "message" event: a sink that logs from inside its handler must
// not feed the bridge's own delivery back into itself.
thread_local bool tSendingMessage = false;

}  // namespace

LogBridge::LogBridge(DzObject* parent)
    : DzObject(DzObject::Log, "log", parent, kProperties, kMethods), mTraceAreasListener(this, 0) {
    add(this);
}

LogBridge::~LogBridge() { remove(this); }

bool LogBridge::getProperty(int index, Variant* value) const {
    if (index != 0) return false;
    *value = Variant(DURAdiroz::TraceAreas::getSpec());
    return true;
}

bool LogBridge::setProperty(int index, const Variant& value) {
    if (index != 0 || value.isNull()) return false;
    const std::string spec = value.value<std::string>();
    // All of it must parse before any of it applies: the set stops half-way at a bad item, and
    // other threads would trace by the half-applied areas meanwhile.
    if (!DURAdiroz::TraceAreas::isValid(spec.c_str())) return false;
    return DURAdiroz::TraceAreas::set(spec.c_str());
}

Response LogBridge::invoke(const Request& request) {
    const std::string method = request.value("method").value<std::string>();
    if (method != "log") return DzObject::invoke(request);
    bool ok = false;
    const int level = request.value<int>("logLevel", &ok, 0);
    if (!ok) return invalidArgumentError("log", "logLevel");
    if (level != Log::Trace) {
        Log::Message message;
        message.level = static_cast<Log::LogLevel>(level);
        // The facade writes text only; typed records (download requests, activations) are the
        // library's own.
        message.type = Log::Message::Plain;
        message.text = request.value<std::string>("msg", &ok, "");
        message.traceArea = DURAdiroz::TraceArea::find(request.value<int>("traceArea", &ok, 8));
        bool hasTags = false;
        std::string tags = request.value<std::string>("tags", &hasTags, "");
        if (hasTags) {
            StringMap::unescape(tags);
            StringMap pairs;
            (void)pairs.setQuery(tags, true);
            for (int i = 0; i < pairs.count(); ++i)
                message.tags[*pairs.key(i)] = pairs.value(i, std::string()).value();
        }
        message.send();
    }
    return Response::createMethodCall(this, method, Variant());
}

void LogBridge::receive(const Log::Message& message) {
    if (tSendingMessage) return;
    const DURAdiroz::TraceArea* area = message.traceArea;
    if (!area || area == &DURAdiroz::TRACE_EVENTCONNECTION || !area->enabled) return;
    Variant::VariantMap event;
    event["time"] = Variant(DURAdiroz::Time::fromMs(static_cast<uint64_t>(message.timestamp)).text());
    event["logLevel"] = Variant(static_cast<int32_t>(message.level));
    event["traceArea"] = Variant(static_cast<int32_t>(area->id));
    event["msg"] = Variant(message.text);
    const char* typeName = message.type >= 0 && message.type <= Log::Message::Flush ? Log::Message::typeNames[message.type] : nullptr;
    event["type"] = typeName ? Variant(typeName) : Variant();
    if (!message.tags.empty()) {
        Variant::VariantMap tags;
        for (const auto& [key, value] : message.tags) tags[key] = Variant(value);
        event["tags"] = Variant(tags);
    }
    tSendingMessage = true;
    (void)sendEvent("message", Variant(event));
    tSendingMessage = false;
}

}  // namespace duzuraz::zud
