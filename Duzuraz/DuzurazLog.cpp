/*
 * Forwards trace areas and log lines to the bridge's "log" object. The level helpers all go
 * through logMessage, which sends the level as decimal text beside the message; trace lines alone
 * are first checked against the bridge's state. Trace areas are read from the data the bridge
 * mirrors and written back as a property, so nothing is cached here.
 */
#include "Duzuraz/DuzurazLog.h"

#include "Duzuraz/DuzurazVizo.h"

namespace {

constexpr const char* kSubObject = "log";

}  // namespace

pf::Ref<DuzurazLog> DuzurazLog::sharedInstance() {
    static pf::Ref<DuzurazLog>* instance = new pf::Ref<DuzurazLog>(pf::make<DuzurazLog>());
    return *instance;
}

pf::Value DuzurazLog::traceAreas() {
    pf::Ref<DuzurazVizo> vizo = DuzurazVizo::sharedInstance();
    return vizo->withSyncDataForObject(kSubObject, [](pf::Value& map) {
        if (map.count() == 0) return pf::Value::array();
        return map["traceAreas"];
    });
}

void DuzurazLog::setTraceAreas(const pf::Value& areas) {
    DuzurazVizo::sharedInstance()->setPropertyPropertyValue(std::string(kSubObject), "traceAreas", areas);
}

void DuzurazLog::logMessage(int32_t level, const std::string& message) {
    invokeMethodArgs(kSubObject, "log", pf::Value::dictionary({{"logLevel", std::to_string(level)}, {"msg", message}}));
}

void DuzurazLog::trace(const std::string& message) {
    pf::Ref<DuzurazVizo> vizo = DuzurazVizo::sharedInstance();
    if (vizo->isReady() && !vizo->isError()) logMessage(kTraceLevel, message);
}

void DuzurazLog::debug(const std::string& message) { logMessage(kDebugLevel, message); }
void DuzurazLog::info(const std::string& message) { logMessage(kInfoLevel, message); }
void DuzurazLog::error(const std::string& message) { logMessage(kErrorLevel, message); }
void DuzurazLog::fatal(const std::string& message) { logMessage(kFatalLevel, message); }

// Claims an event by answering true when its name is the text "message"; an event whose name is
// missing or of another type gets false, not an empty optional.
std::optional<bool> DuzurazLog::handleEvent(const pf::Value& event) {
    const pf::Value& name = event["name"];
    return name.isString() && name.stringValue() == "message";
}
