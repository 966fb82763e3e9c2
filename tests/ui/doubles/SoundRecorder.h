#pragma once

#include "platform/media/AudioServices.h"
#include "tests/ui/doubles/ResourceBundleFixture.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "VimmeraBuildPaths.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

// The generated interface sounds in a main bundle, and a record of the sounds that played.
class SoundRecorder {
public:
    SoundRecorder() {
        for (const auto& entry : std::filesystem::directory_iterator(VIMMERA_TEST_SOUNDS_DIR))
            std::filesystem::copy_file(entry.path(),
                                       _bundle.bundlePath() + "/" + entry.path().filename().string());
        GXSoundHandler::setSoundSuppressed(false);
        pf::AudioServices::setPlaybackObserver([this](uint32_t id, bool) {
            std::lock_guard lock(_mutex);
            _played.push_back(id);
            _changed.notify_all();
        });
        settle();
    }
    ~SoundRecorder() { pf::AudioServices::setPlaybackObserver(nullptr); }

    // The bundle the sounds are read from, for tests that take files away or put them back.
    std::string bundlePath() const { return _bundle.bundlePath(); }

    static uint32_t idOf(int32_t index) {
        return GXSoundHandler::sharedInstance()->_actionIDForAlertSound(index);
    }

    // Waits until `count` sounds have finished (played or failed); what finished so far.
    std::vector<uint32_t> waitFor(size_t count) {
        std::unique_lock lock(_mutex);
        _changed.wait_for(lock, std::chrono::seconds(10), [&] { return _played.size() >= count; });
        return _played;
    }

private:
    // Sounds an earlier test started may still be finishing on the audio thread; they are not
    // this recorder's. It waits until none is in flight (a quiet spell of wall time is no proof
    // on a busy machine), then forgets what it heard.
    void settle() {
        pf::AudioServices::waitUntilNoPlaysForTesting(std::chrono::seconds(10));
        std::lock_guard lock(_mutex);
        _played.clear();
    }

    ResourceBundleFixture _bundle;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<uint32_t> _played;
};
