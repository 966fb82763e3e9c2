#pragma once

#include "vaz/vurozu-core/src/Logging/Log.h"

#include <cstdio>
#include <string>

namespace duzuraz::DURAdiroz::Log {

// Writes every message as text lines to one file: the local time to the millisecond, the
// sending thread, the trace area, then the text (or the type name and its tags). The file is
// created for the owner alone and never followed through a link.
class LogFileSink final : public Sink {
public:
    explicit LogFileSink(const std::string& path);
    ~LogFileSink() override;

    void receive(const Message& message) override;
    bool isOpen() const { return mLogFile != nullptr; }

private:
    FILE* mLogFile = nullptr;
};

}  // namespace duzuraz::DURAdiroz::Log
