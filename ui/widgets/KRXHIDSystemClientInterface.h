#pragma once

#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

// The infrared receiver's side of the HID service: its firmware version as two dot-separated
// parts, the box's status light, the display's sleep and wake-up, pairing with the maker's
// remote and learning other remotes. The shell installs its client with setShared() when a
// receiver answers; mcuVersion() answers "FF.FF" while there is none, and every command is left
// undone. The defaults here are what a caller sees of a receiver that cannot do the operation.
// Posted by the shell's client (the client as object) when the receiver reports the remote's key
// combination for black-screen recovery.
inline constexpr const char* KRXHIDSystemClientNotification_StartBSR = "KRXHIDSystemClientNotification_StartBSR";

class KRXHIDSystemClientInterface {
public:
    virtual ~KRXHIDSystemClientInterface() = default;
    virtual std::string mcuVersion() = 0;

    // The status light.
    virtual void setSILState_Off() {}
    virtual void setSILState_On() {}
    virtual void setSILState_Starting() {}
    virtual void setSILState_RejectedCommand() {}
    virtual void setSILState_HardwareProblem() {}

    virtual void sleepDisplay() {}
    virtual void wakeDisplay() {}

    // Pairing with the maker's remote.
    virtual bool isPairedWithZeltoRemote() { return false; }
    virtual void pairZeltoRemote() {}
    virtual void unpairZeltoRemote() {}

    // The learned remotes: dictionaries with "uuid" and "name" as the receiver keeps them.
    virtual pf::Value remotes() { return pf::Value(); }
    virtual void rereadRemotes() {}
    virtual void deleteRemote(const pf::Value& remote) { (void)remote; }
    virtual void setNameOfRemote(const std::string& name, const pf::Value& remote) {
        (void)name;
        (void)remote;
    }

    // Learning a remote, in this order: reset, a start per button, save or cancel, commit. An
    // empty uuid learns for the remote not yet committed.
    virtual void resetLearningRemote() {}
    virtual void startLearningUsagePageUsageCodeForRemoteUUID(uint32_t usagePage, uint32_t usageCode,
                                                              const std::string& uuid) {
        (void)usagePage;
        (void)usageCode;
        (void)uuid;
    }
    virtual void saveLearning() {}
    virtual void cancelLearning() {}
    // The committed remote's uuid; none when nothing was committed.
    virtual std::optional<std::string> commitLearningRemote() { return std::nullopt; }

    // A property of the receiver written as it stands (the settings migrator's commands).
    virtual bool setPropertyForKey(const pf::Value& value, const std::string& key) {
        (void)value;
        (void)key;
        return false;
    }

    static KRXHIDSystemClientInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXHIDSystemClientInterface* client) {
        sharedSlot().store(client, std::memory_order_release);
    }
    static std::string sharedMCUVersion() {
        auto* client = shared();
        return client ? client->mcuVersion() : std::string("FF.FF");
    }

private:
    static std::atomic<KRXHIDSystemClientInterface*>& sharedSlot() {
        static std::atomic<KRXHIDSystemClientInterface*> slot{nullptr};
        return slot;
    }
};
