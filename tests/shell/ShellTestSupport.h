#pragma once

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace vtest {

// Every log line written while the recorder lives, with every level and the shell's components
// switched on.
class LogRecorder {
public:
    LogRecorder() {
        _level = KRXLogLevel();
        KRXLogSetLevel(6);
        for (const char* component : {"MUSIC_STORE", "FEED_PARSER"}) KRXLogEnableComponent(component);
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            std::lock_guard lock(_mutex);
            _lines.push_back(line);
        });
    }
    ~LogRecorder() {
        KRXLogSetTestSink(nullptr);
        KRXLogSetLevel(_level);
    }

    std::vector<KRXLogLine> lines() {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    bool contains(const std::string& text) {
        for (const auto& line : lines()) {
            if (line.message.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // The first line holding `text`; level 0 when none does.
    KRXLogLine lineContaining(const std::string& text) {
        for (const auto& line : lines()) {
            if (line.message.find(text) != std::string::npos) return line;
        }
        return KRXLogLine{0, "", "", false};
    }
    void clear() {
        std::lock_guard lock(_mutex);
        _lines.clear();
    }

private:
    int _level;
    std::mutex _mutex;
    std::vector<KRXLogLine> _lines;
};

// A main bundle whose Info.plist names `version`, in the test's box root, while the object lives.
class VersionedMainBundle {
public:
    VersionedMainBundle(const TestRoot& root, const std::string& version) {
        std::string bundle = root.path() + "/TestBundle";
        std::filesystem::create_directories(bundle);
        EXPECT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"PFBundleVersion", version}}),
                                                bundle + "/Info.plist", pf::PropertyListFormat::XML));
        pf::Bundle::setMainBundlePath(bundle);
    }
    ~VersionedMainBundle() { pf::Bundle::setMainBundlePath(""); }
};

}  // namespace vtest
