/*
 * Collects log messages under a mutex, from its registration to its destruction, and hands them
 * out as copies, so a test can go through them while other threads still log.
 */
#pragma once

#include "vaz/vurozu-core/src/Logging/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace vaztest {

// Keeps a copy of every message sent while it lives.
class RecordingSink : public duzuraz::DURAdiroz::Log::Sink {
public:
    explicit RecordingSink(bool registered = true) {
        if (registered) add(this);
    }
    // Runs also when the constructor did not register the sink, which covers one that was added
    // later.
    ~RecordingSink() override { remove(this); }

    void receive(const duzuraz::DURAdiroz::Log::Message& message) override {
        std::lock_guard guard(mMutex);
        mMessages.push_back(message);
    }
    std::vector<duzuraz::DURAdiroz::Log::Message> messages() {
        std::lock_guard guard(mMutex);
        return mMessages;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        // `messages` takes the lock itself, so it must not be held here.
        for (const auto& message : messages()) out.push_back(message.text);
        return out;
    }

private:
    std::mutex mMutex;
    std::vector<duzuraz::DURAdiroz::Log::Message> mMessages;
};

}  // namespace vaztest
