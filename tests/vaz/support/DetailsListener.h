/*
 * Stores a snapshot of the movie details when an open completes, for a test to read through
 * details() under the same mutex.
 */
#pragma once

#include "vaz/vurozu-core/src/MediaControl/MovieDetails.h"

#include "tests/vaz/support/RecordingListener.h"

#include <mutex>

namespace vaztest {

// Keeps the details of the open's completion.
struct DetailsListener : RecordingListener {
    void openComplete(void* details) override {
        if (details) {
            std::lock_guard guard(mutex);
            opened = static_cast<duzuraz::mediacontrol::MovieDetails*>(details)->snapshot();
        }
        // The lock is released by now, so code run from here can call details().
        RecordingListener::openComplete(details);
    }
    pf::Value details() {
        std::lock_guard guard(mutex);
        return opened;
    }
    std::mutex mutex;
    pf::Value opened;
};

}  // namespace vaztest
