/*
 * Turns touch-pad messages into one line of text, so that a test can compare a whole message,
 * including its nested positions, as a single string.
 */
#pragma once

#include "sharing/remotes/KRXDirectionalRemoteConnectionHandler.h"

#include "platform/base/Format.h"

#include <string>

namespace tptest {

// "type/value", then for a touch "t=…", "n=…" and the positions: how the tests compare messages.
inline std::string describe(uint32_t type, uint32_t value, const pf::Value& dictionary) {
    std::string text = std::to_string(type) + "/" + std::to_string(value);
    // Without a dictionary the text ends here, for example "1/3".
    if (dictionary.isNull()) return text;
    // %g drops trailing zeros and keeps six significant digits, so 0.50 reads "0.5"; a touch at
    // (10, 20) adds " (10,20)".
    text += pf::format(" t=%g n=%lld", dictionary[kTouchEventTimeStampKey].doubleValue(),
                       (long long)dictionary[kTouchEventTouchCountKey].intValue());
    for (const auto& position : dictionary[kTouchEventPositionArrayKey].arrayValue())
        text += pf::format(" (%g,%g)", position[size_t(0)].doubleValue(), position[size_t(1)].doubleValue());
    return text;
}

inline std::string describe(const KRXDirectionalRemoteConnectionHandler::Message& message) {
    return describe(message.type, message.value, message.eventDictionary);
}

}  // namespace tptest
