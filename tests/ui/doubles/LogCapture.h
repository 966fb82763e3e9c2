#pragma once

#include "platform/services/KRXLog.h"

#include <algorithm>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

// Captures the log lines of some components (at every level) for one test; the lines go nowhere
// else.
class LogCapture {
public:
    LogCapture(std::initializer_list<const char*> components) {
        KRXLogResetForTesting();
        KRXLogSetLevel(6);
        for (const char* component : components) KRXLogEnableComponent(component, [](const std::string&) {});
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            std::lock_guard lock(_mutex);
            _lines.push_back(line);
        });
    }
    ~LogCapture() { KRXLogResetForTesting(); }

    std::vector<std::string> linesOf(const std::string& component) const {
        std::lock_guard lock(_mutex);
        std::vector<std::string> messages;
        for (const auto& line : _lines)
            if (line.component == component) messages.push_back(line.message);
        return messages;
    }
    bool contains(int level, const std::string& component, const std::string& message) const {
        std::lock_guard lock(_mutex);
        return std::any_of(_lines.begin(), _lines.end(), [&](const KRXLogLine& line) {
            return line.level == level && line.component == component && line.message == message;
        });
    }
    void clear() {
        std::lock_guard lock(_mutex);
        _lines.clear();
    }

private:
    mutable std::mutex _mutex;
    std::vector<KRXLogLine> _lines;
};
