#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <string>
#include <vector>

class GXAppliance;
class GXApplianceCategory;
class GXApplianceInfo;
class GXController;

// What the Music appliance takes from the shell's appliance machinery, which lies above the music
// library: the categories its descriptor gives (after the store's menu, the feature switches and
// parental controls, as every descriptor-built appliance has them) and the appliance screen with
// its navigation bar of categories, and the screens of its store categories. The program installs it with setShared() at start-up; while
// none is installed the appliance has no descriptor categories and no screen of its own.
class MusicApplianceShellInterface {
public:
    virtual ~MusicApplianceShellInterface() = default;
    virtual std::vector<pf::Ref<GXApplianceCategory>> descriptorCategoriesForAppliance(
        const pf::Ref<GXApplianceInfo>& info) = 0;
    virtual pf::Ref<GXController> applianceControllerForAppliance(const pf::IRef<GXAppliance>& appliance) = 0;
    // What a store appliance opens for one of the descriptor's store categories (its search or
    // its catalog page); null for an identifier that is no store category.
    virtual pf::Ref<GXController> storeCategoryControllerForAppliance(const pf::Ref<GXApplianceInfo>& info,
                                                                     const std::string& identifier,
                                                                     const pf::Value& args) {
        (void)info, (void)identifier, (void)args;
        return nullptr;
    }

    // Not owned.
    static MusicApplianceShellInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(MusicApplianceShellInterface* shell) { sharedSlot().store(shell, std::memory_order_release); }

private:
    static std::atomic<MusicApplianceShellInterface*>& sharedSlot() {
        static std::atomic<MusicApplianceShellInterface*> slot{nullptr};
        return slot;
    }
};
