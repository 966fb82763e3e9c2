/*
 * Writes a message's fields out as a dictionary of strings and reads the session id back from an
 * app's answer. Ids come from one process-wide counter; an id stored in the message leaves as
 * decimal text, and sessionIDOfAnswer reduces the echoed number to the same unsigned 32 bits, so
 * the two can be compared.
 */
#include "ui/textentry/GXDeviceKeyboardMessage.h"

#include "platform/base/Format.h"

#include <atomic>
#include <charconv>
#include <limits>

namespace {

constexpr uint32_t kLargestSessionID = 2147483647;

// A static inside a function is initialised at first use, so static initialisers in other files
// may vend too.
std::atomic<uint32_t>& lastSessionID() {
    static std::atomic<uint32_t> value{1};
    return value;
}

}  // namespace

std::optional<uint64_t> GXDeviceKeyboardMessage::sessionIDOfAnswer(const pf::Value& answer) {
    const pf::Value& id = answer[std::to_string(kGXRemotePromptSessionCode)];
    int64_t number = 0;
    if (id.isInteger() || id.isReal()) {
        number = id.intValue();
    } else if (id.isString() && !id.stringValue().empty()) {
        const std::string& text = id.stringValue();
        const char* end = text.data() + text.size();
        // The whole text must be a number: "12a" stops before the end and "+5" does not parse, so
        // both give nullopt.
        auto [stop, error] = std::from_chars(text.data(), end, number);
        if (error != std::errc() || stop != end) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Admits both readings of a 32-bit word: -1 and 4294967295 each become 4294967295 in the cast
    // below, while 4294967296 is refused instead of wrapping to 0.
    if (number < std::numeric_limits<int32_t>::min() || number > int64_t(std::numeric_limits<uint32_t>::max()))
        return std::nullopt;
    return uint64_t(uint32_t(number));
}

uint32_t GXDeviceKeyboardMessage::vendNewSessionID() {
    uint32_t last = lastSessionID().load(std::memory_order_relaxed);
    uint32_t next;
    // A failed exchange reloads last with the current value, so next is worked out afresh and two
    // threads cannot both take the same step.
    do {
        next = last >= kLargestSessionID ? 1 : last + 1;
    } while (!lastSessionID().compare_exchange_weak(last, next, std::memory_order_relaxed));
    return next;
}

void GXDeviceKeyboardMessage::setLastSessionIDForTesting(uint32_t value) { lastSessionID().store(value); }

pf::Value GXDeviceKeyboardMessage::dictionary() const {
    pf::Value::Dictionary values;
    // A secret typed on the box never goes to the app in clear; the app shows its own field.
    const bool hideString = _secureText && (_msgType == kPrompt || _msgType == kClose);
    // A hidden string still sends its key, with empty text; an empty string that is not hidden
    // leaves the key out.
    if (hideString) values[kKeybMsgKey_String] = std::string();
    else if (!_string.empty()) values[kKeybMsgKey_String] = _string;
    if (!_title.empty()) values[kKeybMsgKey_Title] = _title;
    if (!_subText.empty()) values[kKeybMsgKey_SubText] = _subText;
    values[kKeybMsgKey_MessageType] = pf::format("%d", _msgType);
    values[kKeybMsgKey_KeyboardType] = pf::format("%d", _keyboardType);
    values[kKeybMsgKey_TextInputType] = pf::format("%d", _textInputType);
    values[kKeybMsgKey_SessionID] = std::to_string(_sessionID);
    values[kKeybMsgKey_Version] = std::to_string(_version);
    values[kKeybMsgKey_MinCharacters] = std::to_string(_minCharacters);
    values[kKeybMsgKey_MaxCharacters] = std::to_string(_maxCharacters);
    values[kKeybMsgKey_SecureText] = _secureText ? "1" : "0";
    return pf::Value(std::move(values));
}

pf::Value GXDeviceKeyboardMessage::dictionaryToDictionaryArray(const pf::Value& dictionary) {
    pf::Value::Array entries;
    for (const auto& [key, value] : dictionary.dictionaryValue()) {
        if (!value.isString()) continue;
        entries.push_back(pf::Value::dictionary({{"name", key}, {"value", value}, {"attributes", std::string()}}));
    }
    return pf::Value(std::move(entries));
}
