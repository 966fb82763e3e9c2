#pragma once

#include "Duzuraz/DuzurazVazObject.h"

#include <cstdint>
#include <string>

// The facade's handle on the bridge's log object: its trace areas and log lines sent to the
// library's log. The levels are those of the library's own log, where 40 is a warning, so that an
// error line is kept as an error there.
class DuzurazLog final : public DuzurazVazObject {
public:
    static constexpr int32_t kTraceLevel = 10;
    static constexpr int32_t kDebugLevel = 20;
    static constexpr int32_t kInfoLevel = 30;
    static constexpr int32_t kErrorLevel = 50;
    static constexpr int32_t kFatalLevel = 60;

    static pf::Ref<DuzurazLog> sharedInstance();

    // The mirror's "traceAreas"; an empty list before the bridge reported the log object.
    pf::Value traceAreas();
    void setTraceAreas(const pf::Value& areas);

    void logMessage(int32_t level, const std::string& message);
    // Only while the bridge is ready and has reported no event-source error.
    void trace(const std::string& message);
    void debug(const std::string& message);
    void info(const std::string& message);
    void error(const std::string& message);
    void fatal(const std::string& message);

    std::optional<bool> handleEvent(const pf::Value& event) override;
};
