#pragma once

#include "apps/settings/KRXPINController.h"
#include "platform/bluetooth/BluetoothService.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/CityDatabase.h"
#include "platform/services/TimeZoneService.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace setuptest {

// The city database over a zone table of the test's own and the box's zone kept in the program,
// Paris unless a test says otherwise, while it lives.
class ZoneScope {
public:
    explicit ZoneScope(const std::string& folder, const std::string& current = "Europe/Paris") : zones(current) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/zone.tab") << "# cities of the tests\n"
                                               "DE\t+5230+01322\tEurope/Berlin\tmost of Germany\n"
                                               "DE\t+4742+00841\tEurope/Busingen\tBusingen\n"
                                               "FR\t+4852+00220\tEurope/Paris\n"
                                               "JP\t+353916+1394441\tAsia/Tokyo\n"
                                               "XX\t+0000+00000\t../etc/passwd\n";
        pf::CityDatabase::setZoneInfoRootForTesting(folder);
        pf::TimeZoneService::setShared(&zones);
    }
    ~ZoneScope() {
        pf::TimeZoneService::setShared(nullptr);
        pf::CityDatabase::setZoneInfoRootForTesting("");
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

    pf::InMemoryTimeZoneService zones;
};

// The posts of one name (from one sender, when given) with their user info, while it lives.
class PostRecorder {
public:
    explicit PostRecorder(const std::string& name, const pf::Object* sender = nullptr)
        : _posts(std::make_shared<std::vector<pf::Value>>()) {
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            name, sender, nullptr, [posts = _posts](pf::Notification* note) { posts->push_back(note->userInfo()); });
    }
    ~PostRecorder() { pf::NotificationCenter::defaultCenter()->removeObserver(_token.get()); }
    PostRecorder(const PostRecorder&) = delete;
    PostRecorder& operator=(const PostRecorder&) = delete;

    const std::vector<pf::Value>& posts() const { return *_posts; }

private:
    std::shared_ptr<std::vector<pf::Value>> _posts;
    pf::Ref<pf::Object> _token;
};

// Select pressed and released with the clock standing still, so that what a choice schedules
// has not run yet.
inline void pressSelectOn(vimmera::UIHarness& ui) {
    ui.postEvent(GXEvent::eventWithActionValue(kGXRemoteSelectButton, 1));
    ui.postEvent(GXEvent::eventWithActionValue(kGXRemoteSelectButton, 0));
    ui.runUntilIdle();
}

// A device in range: a keyboard of type 24, anything else a mouse.
inline pf::BluetoothDevice bluetoothDevice(const std::string& address, const std::string& name, int type) {
    pf::BluetoothDevice found;
    found.address = address;
    found.name = name;
    found.type = type == pf::kBluetoothDeviceTypeKeyboard ? "input-keyboard" : "input-mouse";
    found.deviceType = type;
    return found;
}

// The PIN screens on the stack, bottom first.
inline std::vector<KRXPINController*> pinScreensOn(GXControllerStack& stack) {
    std::vector<KRXPINController*> found;
    for (auto& controller : stack.controllers())
        if (auto* pin = dynamic_cast<KRXPINController*>(controller.get())) found.push_back(pin);
    return found;
}

}  // namespace setuptest
