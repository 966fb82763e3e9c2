#pragma once

#include "platform/foundation/Clock.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "platform/speech/SpeechSynthesizerDelegate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace vtest {

// Every finish a synthesizer delivered, with the clock's uptime and whether it came on the
// engine thread.
class SpeechFinishRecorder final : public pf::Object, public pf::SpeechSynthesizerDelegate {
public:
    struct Finish {
        bool finished;
        int64_t errorCode;  // 0 without an error
        double uptime;
        bool onEngineThread;
    };

    void speechSynthesizerDidFinishSpeaking(pf::SpeechSynthesizer&, bool finished, const pf::Ref<pf::Error>& error) override {
        auto engine = pf::SpeechEngine::shared();
        std::lock_guard lock(_mutex);
        _finishes.push_back({finished, error ? error->code() : 0, pf::Clock::currentUptime(),
                             engine && engine->isEngineThread()});
        _changed.notify_all();
    }
    // Waits for the count of finishes (a guard against a hang, not a measure).
    // Speaking a long text through takes seconds of processor time: the bound is generous for a
    // busy machine and only stops a broken test from hanging.
    bool waitFor(size_t count, double seconds = 120) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return _finishes.size() >= count; });
    }
    std::vector<Finish> finishes() {
        std::lock_guard lock(_mutex);
        return _finishes;
    }
    size_t count() {
        std::lock_guard lock(_mutex);
        return _finishes.size();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<Finish> _finishes;
};

// The engine named for the test's whole life, back to the process's choice afterwards.
class ScopedSpeechBackend {
public:
    explicit ScopedSpeechBackend(pf::SpeechEngine::Backend backend) { pf::SpeechEngine::setBackendForTesting(backend); }
    ~ScopedSpeechBackend() { pf::SpeechEngine::setBackendForTesting(std::nullopt); }
};

inline std::string pauseCommand(int milliseconds) {
    return " \x1B\\pause=" + std::to_string(milliseconds) + "\\ ";
}

}  // namespace vtest
