/*
 * Gives network tests a common fixture with a root folder, fake services, captured logs and a
 * record of posted notifications, and a helper that builds service records. The constructor resets
 * shared state and then starts observing; the destructor stops observing, lets pending work run
 * and resets the shared objects while the members are still alive. Tests read the outcome through
 * postedNamed(), logged() and allLines().
 */
#pragma once

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/AggregateDictionary.h"
#include "platform/services/KRXLog.h"
#include "settings/network/GXHarbexManager.h"
#include "platform/services/NetworkUtilities.h"
#include "settings/network/GXIPConfiguration.h"
#include "settings/network/GXNetworkMonitor.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/FakeNetworkServices.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vtest {

// A service of the configuration store with its link up, set up by DHCP.
inline pf::NetworkServiceRecord networkService(pf::NetworkServiceType type, std::string name, std::string mac) {
    pf::NetworkServiceRecord record;
    record.type = type;
    record.systemName = std::move(name);
    record.hardwareAddress = std::move(mac);
    // Built from the record, because name has already been moved from. "eth0" gives
    // "service-eth0", so two services need different names to get different identifiers.
    record.identifier = "service-" + record.systemName;
    record.setupUsesDHCP = true;
    record.linkActive = true;
    return record;
}

// A fresh box root with the fake network services installed, the Wi-Fi manager set up anew on
// them, every "GX…" notification and the network log lines kept.
class NetworkTest : public testing::Test {
protected:
    struct Posted {
        std::string name;
        pf::Value object;  // the payload of a Wi-Fi notification
        pf::Value userInfo;
        // Shows whether a notice came before or after a save: 0 means the store had taken no call
        // yet, 1 that one was already in.
        size_t savesBefore;  // saves the store had taken when it was posted
    };

    NetworkTest() {
        // The members are built before this body runs, so the fakes are already in place when the
        // manager is reset.
        GXHarbexManager::resetForTesting();
        for (const char* key : {kGXHarbexChannelUsageKey, kGXHarbexRSSIUsageKey})
            pf::AggregateDictionary::shared().clearDistributionKey(key);
        pf::AggregateDictionary::shared().clearScalarKey(kGXNetworkChangedUsageKey);
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            "", nullptr, nullptr, [this](pf::Notification* n) {
                // rfind with position 0 matches only at the start of the name, so this keeps names
                // beginning with "GX" or "kKRX" and drops the rest.
                if (n->name().rfind("GX", 0) != 0 && n->name().rfind("kKRX", 0) != 0) return;
                posted.push_back({n->name(), GXHarbexNotificationObject::valueOfNotification(n), n->userInfo(),
                                  net.store.calls().size()});
            });
    }
    ~NetworkTest() override {
        // The block captures this and writes to posted, so it has to be removed before the members
        // go.
        pf::NotificationCenter::defaultCenter()->removeObserver(_token.get());
        // Work still queued on the main loop runs now, while net exists, and what it posts is no
        // longer recorded.
        turnMainLoop();
        GXNetworkMonitor::sharedInstance()->resetForTesting();
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        GXHarbexManager::resetForTesting();
    }

    static void turnMainLoop() {
        // Work done in one pass may queue more for the next, hence several passes. The 0 keeps a
        // pass from waiting when nothing is due.
        for (int pass = 0; pass < 4; ++pass) pf::RunLoop::main()->runOnce(0);
    }
    std::vector<Posted> postedNamed(const std::string& name) const {
        std::vector<Posted> found;
        for (const auto& entry : posted)
            if (entry.name == name) found.push_back(entry);
        return found;
    }
    bool logged(const std::string& text) const {
        for (const char* component : {"GXLog", kKRXSystemLog})
            for (const auto& line : logs.linesOf(component))
                if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::string allLines() const {
        std::string text;
        for (const char* component : {"GXLog", kKRXSystemLog})
            for (const auto& line : logs.linesOf(component)) text += line + "\n";
        return text;
    }

    // Members are destroyed in reverse order, so the root and the log capture outlast the fakes.
    TestRoot root;
    LogCapture logs{"GXLog", kKRXSystemLog};
    FakeNetworkServices net;
    std::vector<Posted> posted;

private:
    pf::Ref<pf::Object> _token;
};

}  // namespace vtest
