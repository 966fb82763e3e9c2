#pragma once

#include "vaz/vurozu-device/velorn/IPlaybackDevice.h"

#include <cstdint>
#include <vector>

namespace duzuraz::device {

// A fixed ring of device events; empty when the read and write indexes meet.
class EventQueue {
public:
    explicit EventQueue(uint32_t capacity);

    // False when full (the oldest events are never overwritten).
    bool post(IPlaybackDevice::EventID event, uint64_t parameter1, uint64_t parameter2);
    bool getEvent(IPlaybackDevice::EventID& event, uint64_t& parameter1, uint64_t& parameter2);

private:
    struct Entry {
        IPlaybackDevice::EventID event;
        uint64_t parameter1;
        uint64_t parameter2;
    };
    std::vector<Entry> mRing;
    uint32_t mRead = 0;
    uint32_t mWrite = 0;
};

}  // namespace duzuraz::device
