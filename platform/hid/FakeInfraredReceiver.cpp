/*
 * Plays the part of a receiver in software: calls or script lines become the events, learning
 * codes and failures that a device would send to its service. The service in turn asks this object
 * for its firmware version and range, and reports property writes, which are kept in order. One
 * mutex guards that state and the service reference. Without a service, the sending methods do
 * nothing.
 */
#include "platform/hid/FakeInfraredReceiver.h"

#include "platform/base/Strings.h"
#include "platform/foundation/JSON.h"
#include "platform/hid/HIDEvent.h"

#include <charconv>
#include <sstream>

namespace pf {

namespace {

// Accepts decimal or 0x-prefixed hex with an optional leading minus, and refuses empty text,
// trailing characters and values that T can't hold. "0x1F" gives 31, while "12a" gives nullopt.
template <typename T> std::optional<T> parseNumber(const std::string& text) {
    std::string_view digits = text;
    int base = 10;
    bool negative = digits.starts_with('-');
    if (negative) digits.remove_prefix(1);
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        digits.remove_prefix(2);
        base = 16;
    }
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // from_chars stops quietly at the first foreign character, so the end must be compared too.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    if (negative) {
        // A signed type reaches one further below zero than above: for int32_t the magnitude
        // 2147483648 passes and becomes the minimum. Unsigned types refuse a minus sign
        // altogether.
        if (!std::is_signed_v<T> || magnitude > uint64_t(std::numeric_limits<T>::max()) + 1) return std::nullopt;
        return T(-int64_t(magnitude));
    }
    if (magnitude > uint64_t(std::numeric_limits<T>::max())) return std::nullopt;
    return T(magnitude);
}

}  // namespace

// Hands out a reference so that callers talk to the service with the mutex free. remoteInRange,
// firmwareVersion and propertyWritten take the same non-recursive mutex, so a service calling back
// into them under the lock would deadlock.
Ref<InfraredReceiverService> FakeInfraredReceiver::service() const {
    std::lock_guard lock(_mutex);
    return _service;
}

void FakeInfraredReceiver::setRemoteInRange(bool inRange) {
    std::lock_guard lock(_mutex);
    _inRange = inRange;
}

void FakeInfraredReceiver::setFirmwareVersion(std::optional<std::string> version) {
    std::lock_guard lock(_mutex);
    _firmware = std::move(version);
}

void FakeInfraredReceiver::sendVendorEvent(uint32_t usagePage, uint32_t usage, Bytes data) {
    if (auto s = service())
        s->deviceSentEvent(HIDEvent::vendorDefined(HIDEvent::currentTimestamp(), usagePage, usage, std::move(data)));
}

void FakeInfraredReceiver::sendLowBattery() {
    if (auto s = service())
        s->deviceSentEvent(HIDEvent::keyboard(HIDEvent::currentTimestamp(), kHIDPageBatterySystem,
                                              kHIDUsageBatteryNeedReplacement, true));
}

void FakeInfraredReceiver::pressDisplayRecovery() { sendVendorEvent(kHIDPageZeltoVendor1, kIRUsageDisplayRecovery); }

void FakeInfraredReceiver::sendRawCode(uint32_t value, uint64_t extendedSignature) {
    if (auto s = service()) s->deviceSentEvent(HIDEvent::rawInfrared(HIDEvent::currentTimestamp(), value, extendedSignature));
}

void FakeInfraredReceiver::receiveLearningCode(uint32_t code, std::vector<float> progress) {
    if (auto s = service()) s->deviceReceivedLearningCode(code, progress);
}

void FakeInfraredReceiver::failLearning(int32_t status) {
    if (auto s = service()) s->deviceFailedLearning(status);
}

std::vector<std::pair<std::string, Value>> FakeInfraredReceiver::propertyWrites() const {
    std::lock_guard lock(_mutex);
    return _writes;
}

std::optional<std::string> FakeInfraredReceiver::firmwareVersion() {
    std::lock_guard lock(_mutex);
    return _firmware;
}

bool FakeInfraredReceiver::remoteInRange() {
    std::lock_guard lock(_mutex);
    return _inRange;
}

// Appends without merging, so writing one key twice leaves two entries.
void FakeInfraredReceiver::propertyWritten(std::string_view key, const Value& value) {
    std::lock_guard lock(_mutex);
    _writes.emplace_back(std::string(key), value);
}

bool FakeInfraredReceiver::runScriptLine(std::string_view line) {
    std::istringstream words{std::string(line)};
    std::string verb, first, second;
    words >> verb >> first;
    // Blank lines and comments count as understood, so a script may contain them.
    if (verb.empty() || verb.starts_with('#')) return true;
    if (verb == "inRange") {
        if (first != "yes" && first != "no") return false;
        setRemoteInRange(first == "yes");
    } else if (verb == "pair" || verb == "unpair") {
        // Pairing brings the remote into range first, and it stays there afterwards until an
        // "inRange no".
        setRemoteInRange(true);
        if (auto s = service()) return s->setProperty(Value::dictionary({{"action", verb}}), kIRPropertyPairControl);
    } else if (verb == "lowBattery") {
        sendLowBattery();
    } else if (verb == "displayRecovery") {
        pressDisplayRecovery();
    } else if (verb == "firmware") {
        // Without a word after it, "firmware" clears the version, so firmwareVersion answers
        // nullopt.
        setFirmwareVersion(first.empty() ? std::nullopt : std::optional<std::string>(first));
    } else if (verb == "code") {
        auto code = parseNumber<uint32_t>(first);
        if (!code) return false;
        // The burst is reported in two steps, half and then whole.
        receiveLearningCode(*code, {0.5f, 1.0f});
    } else if (verb == "fail") {
        auto status = parseNumber<int32_t>(first);
        if (!status) return false;
        failLearning(*status);
    } else if (verb == "raw" || verb == "vendor") {
        words >> second;
        auto a = parseNumber<uint32_t>(first);
        if (verb == "raw") {
            // The signature may be left out and is then 0, but one that is present and malformed
            // makes the line fail.
            auto signature = second.empty() ? std::optional<uint64_t>(0) : parseNumber<uint64_t>(second);
            if (!a || !signature) return false;
            sendRawCode(*a, *signature);
        } else {
            auto usage = parseNumber<uint32_t>(second);
            if (!a || !usage) return false;
            sendVendorEvent(*a, *usage);
        }
    } else if (verb == "set") {
        std::string json;
        // Takes the rest of the line rather than one word, since JSON may contain spaces.
        std::getline(words, json);
        auto value = JSONObjectWithData(json);
        auto s = service();
        // Unlike the sending verbs, "set" fails when there is no service, and it passes on the
        // service's own refusal.
        return value && s && s->setProperty(*value, first);
    } else {
        return false;
    }
    return true;
}

}  // namespace pf
