#pragma once

#include "platform/services/KRXLog.h"

#include <mutex>
#include <string>
#include <vector>

// Records the lines the logger writes for one component while it lives.
class LogRecorder {
public:
    explicit LogRecorder(std::string component) : _component(std::move(component)) {
        _previousLevel = KRXLogLevel();
        KRXLogSetLevel(6);
        KRXLogEnableComponent(_component);
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            std::lock_guard lock(_mutex);
            if (line.component == _component)
                _lines.push_back({line.level, line.message});
        });
    }
    ~LogRecorder() {
        KRXLogSetTestSink(nullptr);
        KRXLogSetLevel(_previousLevel);
    }

    struct Line {
        int level;
        std::string message;
    };
    std::vector<Line> lines() {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    // The messages that start with `prefix`.
    std::vector<std::string> messagesStartingWith(const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& line : lines())
            if (line.message.rfind(prefix, 0) == 0) out.push_back(line.message);
        return out;
    }
    void clear() {
        std::lock_guard lock(_mutex);
        _lines.clear();
    }

private:
    std::string _component;
    int _previousLevel;
    std::mutex _mutex;
    std::vector<Line> _lines;
};
