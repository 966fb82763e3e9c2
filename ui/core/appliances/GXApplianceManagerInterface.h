#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/core/appliances/GXApplianceInfo.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

// What the UI framework asks of the appliance manager. GXApplianceManager implements it and
// installs itself with setShared(); the framework, below the shell, sees only this.
class GXApplianceManagerInterface {
public:
    virtual ~GXApplianceManagerInterface() = default;

    // The `localizedStringsFileName` of the information record that
    // applianceInfoForApplianceIdentifier() finds, or nullopt when no appliance has the identifier.
    virtual std::optional<std::string> localizedStringsFileNameForApplianceIdentifier(
        const std::string& applianceIdentifier) = 0;

    // The information records of the main menu's appliances in their arranged order.
    virtual std::vector<pf::Ref<GXApplianceInfo>> arrangedAppliances() { return {}; }

    // Offers the item to each appliance in main-menu order until one plays it, then to the
    // manager's own fallback; whether one did. Nothing plays by default.
    virtual bool handlePlayUserInfo(const pf::Value& item, const pf::Value& userInfo) {
        (void)item;
        (void)userInfo;
        return false;
    }

    // The installed manager, or null while none exists. Not owned.
    static GXApplianceManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXApplianceManagerInterface* manager) {
        sharedSlot().store(manager, std::memory_order_release);
    }

private:
    static std::atomic<GXApplianceManagerInterface*>& sharedSlot() {
        static std::atomic<GXApplianceManagerInterface*> slot{nullptr};
        return slot;
    }
};
