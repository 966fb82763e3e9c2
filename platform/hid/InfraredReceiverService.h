#pragma once

#include "platform/base/UUID.h"
#include "platform/base/Value.h"
#include "platform/hid/Forward.h"
#include "platform/hid/HIDServiceClient.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pf {

class HIDEventSystem;

// Property keys of the receiver.
inline constexpr const char* kIRPropertyMCUVersion = "com.zelto.VimmeraHID.MCUVersion";
inline constexpr const char* kIRPropertyIsPaired = "com.zelto.VimmeraHID.isPaired";
inline constexpr const char* kIRPropertyPairControl = "com.zelto.VimmeraHID.pairControl";
inline constexpr const char* kIRPropertySystemEvent = "com.zelto.VimmeraHID.systemEvent";
inline constexpr const char* kIRPropertySILState = "com.zelto.VimmeraHID.SILState";
inline constexpr const char* kIRPropertyDisplayAsleep = "com.zelto.VimmeraHID.displayAsleep";
inline constexpr const char* kIRPropertyCommand = "com.zelto.VimmeraHID.command";
inline constexpr const char* kIRPropertyRemotes = "com.zelto.VimmeraIR.remotes";
inline constexpr const char* kIRPropertyRemoteInit = "com.zelto.VimmeraIR.remote.init";
inline constexpr const char* kIRPropertyRemoteStartLearning = "com.zelto.VimmeraIR.remote.startLearning";
inline constexpr const char* kIRPropertyRemoteDoneLearning = "com.zelto.VimmeraIR.remote.doneLearning";
inline constexpr const char* kIRPropertyRemoteName = "com.zelto.VimmeraIR.remote.name";
// Written to commit the learning remote; read, the uuid of the last remote committed.
inline constexpr const char* kIRPropertyRemoteCommit = "com.zelto.VimmeraIR.remote.commit";
inline constexpr const char* kIRPropertyRemoteDelete = "com.zelto.VimmeraIR.remote.delete";
// Where the receiver keeps what survives a restart: the current user's values for any host.
inline constexpr const char* kIRPreferenceDomain = "com.zelto.VimmeraIR";

// Vendor usages the receiver sends.
inline constexpr uint32_t kIRUsagePaired = 0x20;             // page 0xFF01
inline constexpr uint32_t kIRUsageUnpaired = 0x21;           // page 0xFF01
inline constexpr uint32_t kIRUsageDisplayRecovery = 0x31;    // page 0xFF01
inline constexpr uint32_t kIRUsageLearningError = 3;         // page 0xFF02, int32 status
inline constexpr uint32_t kIRUsageLearningProgress = 4;      // page 0xFF02, float
inline constexpr uint32_t kIRUsageLearningCaptureDone = 6;   // page 0xFF02
inline constexpr uint32_t kIRUsageLearningDuplicate = 7;     // page 0xFF02
inline constexpr uint32_t kIRUsageLearningSuccess = 8;       // page 0xFF02
// The status a learning wait ends with when it is cut short.
inline constexpr int32_t kIRLearningCancelledStatus = -1;

// What a back end's receiver hardware offers the service.
class InfraredReceiverDevice {
public:
    virtual ~InfraredReceiverDevice() = default;
    virtual std::optional<std::string> firmwareVersion() = 0;
    // Whether this receiver speaks the pairing and learning protocol; without it those writes
    // answer false.
    virtual bool supportsPairingAndLearning() = 0;
    virtual bool remoteInRange() = 0;
    virtual void propertyWritten(std::string_view /*key*/, const Value& /*value*/) {}
};

// The box's infrared receiver, the service matching {"PrimaryUsagePage": 1, "PrimaryUsage": 128}.
// Pairing and learned remotes are kept in the preference domain "com.zelto.VimmeraIR"; the
// command "stop" halts its events and "start" rereads the domain and resumes them.
class InfraredReceiverService final : public HIDServiceClient {
public:
    InfraredReceiverService(HIDEventSystem* system, InfraredReceiverDevice* device);

    uint32_t primaryUsagePage() const override { return 1; }
    uint32_t primaryUsage() const override { return 128; }
    Value copyProperty(std::string_view key) override;
    bool setProperty(const Value& value, std::string_view key) override;
    std::vector<std::string> propertyKeys() override;

    // What the back end's hardware reports, sent on unless the service is stopped.
    void deviceSentEvent(const HIDEvent& event);
    // A code for the button being learned: progress as the burst comes in, then the outcome.
    void deviceReceivedLearningCode(uint32_t code, const std::vector<float>& progress);
    void deviceFailedLearning(int32_t status);
    // The event system is going away: a wait still open ends now.
    void detach();

private:
    struct Button {
        int64_t usagePage = 0;
        int64_t usageCode = 0;
        int64_t code = 0;
    };
    struct Remote {
        std::string uuid;
        std::string name;
        std::vector<Button> buttons;
    };
    struct Wait {
        int64_t usagePage = 0;
        int64_t usageCode = 0;
        std::string uuid;  // empty: the learning remote
    };

    bool setSystemEvent(const Value& value);
    bool pairControl(const Value& value);
    bool command(const Value& value);
    bool startLearning(const Value& value);
    bool doneLearning(const Value& value);
    bool renameRemote(const Value& value);
    bool commitRemote();
    bool deleteRemote(const Value& value);
    Remote* remoteForUUID(const std::string& uuid);
    void endWait(uint32_t usage, int32_t status);
    void send(uint32_t page, uint32_t usage, Bytes data = {});
    void load();
    void save();
    Value remotesValue() const;

    HIDEventSystem* _system;  // owns this service; null once it has gone
    InfraredReceiverDevice* const _device;
    std::recursive_mutex _mutex;
    bool _delivering = true;
    bool _paired = false;
    std::vector<Remote> _remotes;
    std::optional<Remote> _learning;
    std::optional<Wait> _wait;
    std::optional<Button> _captured;
    std::string _capturedFor;  // the remote the wait was for; empty: the learning one
    std::string _committedUUID;
    std::string _silState;
    bool _displayAsleep = false;
};

}  // namespace pf
