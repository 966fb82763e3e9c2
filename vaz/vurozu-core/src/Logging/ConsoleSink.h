#pragma once

#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <string>

namespace duzuraz::DURAdiroz::Log {

// Writes messages as text lines: those at or above its level, and every message of a selected
// trace area, while the host wants console logging.
class ConsoleSink : public Sink {
public:
    ConsoleSink();
    ~ConsoleSink() override;

    void setLogLevel(int level);
    void receive(const Message& message) override;

    // The oldest console sink alive; null when there is none. A second sink would write every
    // line twice, so whoever would make one uses this one when it exists.
    static ConsoleSink* current();

    // The line without its time-and-thread prefix.
    static std::string body(const Message& message);

protected:
    // To the box's system log; `line` is whole and ends in a line feed.
    virtual void writeLine(const std::string& line);

private:
    Mutex mMutex;
    int mLogLevel = Error;
};

}  // namespace duzuraz::DURAdiroz::Log
