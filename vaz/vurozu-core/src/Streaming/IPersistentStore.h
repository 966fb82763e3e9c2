#pragma once

#include <cstdint>
#include <string>

namespace duzuraz::ase {

// Text values the streaming side keeps from one playback to the next, across restarts.
class IPersistentStore {
public:
    enum PersistentStoreKey : int32_t {
        STREAM_DOWNLOAD_SPEED_RECORD = 0,
        PIPELINE_DETECTION_RESULTS = 1,
        // The number of consecutive failed playbacks, in decimal.
        PLAYBACK_FAILURE_RECORD = 2,
    };

    virtual ~IPersistentStore() = default;
    // The empty text for a key that keeps nothing.
    virtual std::string loadValue(PersistentStoreKey key) = 0;
    // A key that keeps nothing ignores the value.
    virtual void saveValue(PersistentStoreKey key, const std::string& value) = 0;
};

}  // namespace duzuraz::ase
