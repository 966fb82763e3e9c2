/*
 * Queues device events in a ring and returns them in posting order. It takes no lock, so callers
 * on several threads must serialize their calls.
 */
#include "vaz/vurozu-device/velorn/EventQueue.h"

namespace duzuraz::device {

// One slot stays free to tell full from empty: capacity 4 holds 3 events, and the minimum of 2
// holds one.
EventQueue::EventQueue(uint32_t capacity) : mRing(capacity < 2 ? 2 : capacity) {}

bool EventQueue::post(IPlaybackDevice::EventID event, uint64_t parameter1, uint64_t parameter2) {
    const uint32_t next = (mWrite + 1) % mRing.size();
    if (next == mRead) return false;
    mRing[mWrite] = Entry{event, parameter1, parameter2};
    mWrite = next;
    return true;
}

bool EventQueue::getEvent(IPlaybackDevice::EventID& event, uint64_t& parameter1, uint64_t& parameter2) {
    if (mRead == mWrite) return false;
    const Entry& entry = mRing[mRead];
    event = entry.event;
    parameter1 = entry.parameter1;
    parameter2 = entry.parameter2;
    mRead = (mRead + 1) % mRing.size();
    return true;
}

}  // namespace duzuraz::device
