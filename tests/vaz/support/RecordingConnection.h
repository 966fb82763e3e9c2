#pragma once

#include "vaz/app/zud/EventConnection.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/formatters/Formatter.h"
#include "vaz/app/zud/formatters/JSONFormatter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vaztest {

// An event connection that keeps the JSON text of every response it is given, but for the
// events of the library's own transactions.
class RecordingConnection : public duzuraz::zud::EventConnection {
public:
    explicit RecordingConnection(int32_t mask = 0, bool accepts = true) : EventConnection(mask), mAccepts(accepts) {}

    bool writeResponse(const duzuraz::zud::Response& response) override {
        const std::string text = duzuraz::zud::JSONFormatter().format(
            duzuraz::zud::Variant(duzuraz::zud::Formatter::createVariant(response)));
        // The library's own transactions (the ping at start) report at any time; tests that want
        // them read the facade's texts.
        if (text.find("\"name\":\"background\"") != std::string::npos) return mAccepts;
        std::lock_guard guard(mMutex);
        mTexts.push_back(text);
        mChanged.notify_all();
        return mAccepts;
    }
    void detached() override { ++detachedCount; }

    std::vector<std::string> texts() {
        std::lock_guard guard(mMutex);
        return mTexts;
    }
    void clear() {
        std::lock_guard guard(mMutex);
        mTexts.clear();
    }
    // Waits for a text that holds `needle`; the limit only stops a broken test.
    bool waitFor(const std::string& needle) {
        std::unique_lock guard(mMutex);
        return mChanged.wait_for(guard, std::chrono::seconds(20), [&] {
            for (const std::string& text : mTexts)
                if (text.find(needle) != std::string::npos) return true;
            return false;
        });
    }

    std::atomic<int> detachedCount{0};

private:
    const bool mAccepts;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<std::string> mTexts;
};

}  // namespace vaztest
