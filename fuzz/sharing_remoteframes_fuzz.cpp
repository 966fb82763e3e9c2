// What a network remote writes on its raw channel (any bytes, cut into batches anywhere) and the
// text commands of its prompt entries: frames are decoded only within their batch and the kept
// remainder, the remainder never holds a whole frame's worth of bytes, and every touch stays
// within the positions a frame can carry.
#include "platform/base/Check.h"
#include "sharing/remotes/KRXDirectionalRemoteConnectionHandler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Handler = KRXDirectionalRemoteConnectionHandler;
    if (size < 4) return 0;
    const uint32_t key = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    pf::Bytes remainder;
    size_t at = 4;
    while (at < size) {
        // Each batch's length is the byte before it.
        size_t length = std::min<size_t>(data[at] + 1, size - at - 1);
        ++at;
        pf::Bytes batch(data + at, data + at + length);
        at += length;
        for (const auto& message : Handler::decodeFrames(remainder, batch, key)) {
            const pf::Value& count = message.eventDictionary[kTouchEventTouchCountKey];
            PF_CHECK(count.isNull() || (count.intValue() >= 1 && count.intValue() <= 13));
        }
        PF_CHECK(remainder.size() < Handler::kMaximumFrameLength);
    }
    Handler::Message message;
    std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
    if (Handler::parseTextCommand(text, &message) && !message.eventDictionary.isNull())
        PF_CHECK(message.eventDictionary[kTouchEventTouchCountKey].intValue() <= 13);
    return 0;
}
