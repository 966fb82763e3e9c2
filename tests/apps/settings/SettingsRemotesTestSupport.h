#pragma once

#include "platform/hid/FakeInfraredReceiver.h"
#include "platform/hid/HIDEventSystem.h"
#include "platform/hid/InfraredReceiverService.h"
#include "sharing/library/VQLumoraNotifications.h"
#include "sharing/server/KRXTapdeckManagerInterface.h"
#include "shell/services/KRXHIDSystemClient.h"
#include "ui/widgets/KRXHIDSystemClientInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vtest {

// The receiver every part uses while it lives: the real client of a real receiver service whose
// hardware is the scripted fake, with its remote in range.
struct FakeReceiverScope {
    FakeReceiverScope() {
        system = pf::HIDEventSystem::create("fake");
        fake = system->fakeReceiver();
        fake->setRemoteInRange(true);
        client = KRXHIDSystemClient::init(system);
        KRXHIDSystemClientInterface::setShared(client.get());
    }
    ~FakeReceiverScope() { KRXHIDSystemClientInterface::setShared(nullptr); }

    // A remote learned with one button (code `code`) and committed under `name`; the events it
    // causes still wait on the run loop.
    void learnRemote(const std::string& name, uint32_t code) {
        client->resetLearningRemote();
        client->startLearningUsagePageUsageCodeForRemoteUUID(1, 0x8C, "");
        fake->receiveLearningCode(code);
        client->saveLearning();
        client->setNameOfRemote(name, pf::Value::dictionary({}));
        ASSERT_TRUE(client->commitLearningRemote());
    }

    pf::Ref<pf::HIDEventSystem> system;
    pf::Ref<pf::FakeInfraredReceiver> fake;
    pf::Ref<KRXHIDSystemClient> client;
};

// The sharing server's manager as the remotes screens use it, recording what they ask.
class RecordingTapdecks final : public KRXTapdeckManagerInterface {
public:
    pf::Ref<GXMediaPlayer> touchablePlayer() override { return nullptr; }
    void start() override {}
    pf::Value pairableTapdecks() override { return pf::Value(pairable); }
    pf::Value pairedTapdecks() override { return pf::Value(paired); }
    void pairWithTapdeckWithPIN(const std::string& serviceName, const std::string& pin) override {
        calls.push_back("pair " + serviceName + " " + pin);
    }
    void removePairableTapdeck(const std::string& serviceName) override { calls.push_back("removePairable " + serviceName); }
    bool removePairedTapdeck(const std::string& serviceName) override {
        calls.push_back("removePaired " + serviceName);
        return true;
    }
    pf::Value::Array pairable, paired;
    std::vector<std::string> calls;
};

inline pf::Value tapdeck(const std::string& service, const std::string& name) {
    return pf::Value::dictionary({{GXTapdeckServiceNameKey, service}, {GXTapdeckDisplayNameKey, name},
                                  {GXTapdeckDeviceTypeKey, "iPhone"}});
}

}  // namespace vtest
