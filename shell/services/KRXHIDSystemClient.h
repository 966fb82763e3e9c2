#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/widgets/KRXHIDSystemClientInterface.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pf {
class Error;
class HIDEvent;
class HIDEventSystem;
class HIDEventSystemClient;
class HIDServiceClient;
}  // namespace pf

// Posted by the client (the client as object) for the receiver's vendor events; the start of
// black-screen recovery is declared with the client's interface, where the settings see it.
inline constexpr const char* KRXHIDSystemClientNotification_3rdPartyEvent = "KRXHIDSystemClientNotification_3rdPartyEvent";
// User info {"error": an error of the OS-status domain with the receiver's code}.
inline constexpr const char* KRXHIDSystemClientNotification_3rdPartyError = "KRXHIDSystemClientNotification_3rdPartyError";
// User info {"progress": the fraction of the burst received}.
inline constexpr const char* KRXHIDSystemClientNotification_3rdPartyProgress =
    "KRXHIDSystemClientNotification_3rdPartyProgress";
inline constexpr const char* KRXHIDSystemClientNotification_3rdPartyCaptureDone =
    "KRXHIDSystemClientNotification_3rdPartyCaptureDone";
inline constexpr const char* KRXHIDSystemClientNotification_3rdPartyDuplicate =
    "KRXHIDSystemClientNotification_3rdPartyDuplicate";
inline constexpr const char* KRXHIDSystemClientNotification_3rdPartyCaptureSuccess =
    "KRXHIDSystemClientNotification_3rdPartyCaptureSuccess";
inline constexpr const char* KRXHIDSystemClientNotification_SendLogs = "KRXHIDSystemClientNotification_SendLogs";

// Results of _init.
inline constexpr int32_t kKRXHIDNoEventSystem = -6700;
inline constexpr int32_t kKRXHIDNoReceiverService = -6727;

// The shell's one connection to the infrared receiver: its vendor events arrive on the main run
// loop and become reactions and notifications; every command is a property written to the
// receiver's service. Main thread.
class KRXHIDSystemClient final : public pf::Object, public KRXHIDSystemClientInterface {
public:
    // The shared client, made on first use; null while no receiver answers (each call tries
    // again), so that every command sent to it does nothing.
    static pf::Ref<KRXHIDSystemClient> sharedInstance();
    // Installs the shared client, when there is one, as the receiver every other part uses.
    static void installStartupService();
    // A client of the given event system (the process's when none); null when _init fails, with
    // its result in `status`.
    static pf::Ref<KRXHIDSystemClient> init(const pf::Ref<pf::HIDEventSystem>& system, int32_t* status = nullptr);
    // Tests: the shared client is made again from `system` (the process's when null) on next use.
    static void resetSharedInstanceForTesting(pf::Ref<pf::HIDEventSystem> system = nullptr);

    std::string mcuVersion() override;
    bool isPairedWithZeltoRemote() override;
    void pairZeltoRemote() override;
    void unpairZeltoRemote() override;
    void sleepDisplay() override;
    void wakeDisplay() override;
    void setSILState_Off() override;
    void setSILState_On() override;
    void setSILState_Starting() override;
    void setSILState_RejectedCommand() override;
    void setSILState_HardwareProblem() override;

    pf::Value remotes() override;
    void rereadRemotes() override;
    void deleteRemote(const pf::Value& remote) override;
    void setNameOfRemote(const std::string& name, const pf::Value& remote) override;
    void resetLearningRemote() override;
    void startLearningUsagePageUsageCodeForRemoteUUID(uint32_t usagePage, uint32_t usageCode,
                                                      const std::string& uuid) override;
    void saveLearning() override;
    void cancelLearning() override;
    std::optional<std::string> commitLearningRemote() override;

    // The error, when asked for, is always none.
    pf::Value _propertyForKeyError(const std::string& key, pf::Ref<pf::Error>* error = nullptr);
    // The service's answer; a refused write gives an error of the POSIX domain, code 22.
    bool setPropertyForKeyError(const pf::Value& value, const std::string& key, pf::Ref<pf::Error>* error = nullptr);
    bool setPropertyForKey(const pf::Value& value, const std::string& key) override {
        return setPropertyForKeyError(value, key);
    }

    void _processHIDEvent(const pf::HIDEvent& event);

    KRXHIDSystemClient() = default;

private:
    ~KRXHIDSystemClient() override;

    int32_t _init(const pf::Ref<pf::HIDEventSystem>& system);
    void _processZeltoPage1HIDEvent(const pf::HIDEvent& event);
    void _processZeltoPage2HIDEvent(const pf::HIDEvent& event);
    void _setSILToState(const std::string& state);
    void post(const char* name, const pf::Value& userInfo = pf::Value());

    pf::Ref<pf::HIDEventSystemClient> _hidSystemClient;
    pf::Ref<pf::HIDServiceClient> _vimmeraIRService;
    pf::Value _remotes;
    bool _remotesRead = false;
};
