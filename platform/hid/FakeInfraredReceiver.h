#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/hid/InfraredReceiverService.h"

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pf {

// The receiver of the "fake" back end, and the handle that scripts it: what a remote in front of
// the box would make the receiver send. It keeps every property write.
class FakeInfraredReceiver final : public Object, public InfraredReceiverDevice {
public:
    FakeInfraredReceiver() = default;

    void setRemoteInRange(bool inRange);
    void setFirmwareVersion(std::optional<std::string> version);
    void sendVendorEvent(uint32_t usagePage, uint32_t usage, Bytes data = {});
    void sendLowBattery();
    void pressDisplayRecovery();
    void sendRawCode(uint32_t value, uint64_t extendedSignature);
    // A code for the button being learned, its burst arriving in the given fractions; ignored
    // while nothing is being learned.
    void receiveLearningCode(uint32_t code, std::vector<float> progress = {1.0f});
    // The next capture fails with `status` instead.
    void failLearning(int32_t status);

    std::vector<std::pair<std::string, Value>> propertyWrites() const;

    // One script line ("inRange yes", "pair", "lowBattery", "displayRecovery", "code 0x1234",
    // "fail 5", "raw 0x00FF00FF 0x700000000", "vendor 0xFF01 0x20", "firmware 1.2",
    // "set KEY JSON"); false for a line it does not understand.
    bool runScriptLine(std::string_view line);

    // InfraredReceiverDevice
    std::optional<std::string> firmwareVersion() override;
    bool supportsPairingAndLearning() override { return true; }
    bool remoteInRange() override;
    void propertyWritten(std::string_view key, const Value& value) override;

private:
    friend class HIDEventSystem;
    Ref<InfraredReceiverService> service() const;

    mutable std::mutex _mutex;
    Ref<InfraredReceiverService> _service;
    bool _inRange = false;
    std::optional<std::string> _firmware;
    std::vector<std::pair<std::string, Value>> _writes;
};

}  // namespace pf
