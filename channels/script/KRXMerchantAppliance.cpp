/*
 * Answers the main menu's questions for one merchant from its appliance info. The top shelf comes
 * from a process-wide table of makers, looked up by the class name in the info, and the root
 * screen comes from the merchant coordinator. Makers have to be registered before a shelf is asked
 * for, since a name not found gives none.
 */
#include "channels/script/KRXMerchantAppliance.h"

#include "merchants/KRXMerchantCoordinator.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/controllers/GXController.h"

#include <map>
#include <mutex>

namespace {

// The lock guards the map; makers are copied out under it and called after it is released.
struct TopShelfRegistry {
    std::mutex lock;
    std::map<std::string, KRXMerchantAppliance::TopShelfMaker> makers;
};

TopShelfRegistry& registry() {
    // Allocated once and not destroyed, so it can still be used while other statics are torn down
    // at exit.
    static TopShelfRegistry* shared = new TopShelfRegistry;
    return *shared;
}

}  // namespace

void KRXMerchantAppliance::registerTopShelfControllerClass(const std::string& className, TopShelfMaker maker) {
    std::lock_guard guard(registry().lock);
    // A second registration under the same name replaces the first.
    registry().makers[className] = std::move(maker);
}

void KRXMerchantAppliance::unregisterAllTopShelfControllerClassesForTesting() {
    std::lock_guard guard(registry().lock);
    registry().makers.clear();
}

KRXMerchantAppliance::KRXMerchantAppliance(pf::Ref<GXApplianceInfo> info) : _applianceInfo(std::move(info)) {}

KRXMerchantAppliance::~KRXMerchantAppliance() = default;

std::vector<pf::Ref<GXApplianceCategory>> KRXMerchantAppliance::applianceCategories() { return {}; }

pf::Ref<GXController> KRXMerchantAppliance::controllerForIdentifierArgs(const std::string&, const pf::Value&) {
    return nullptr;
}

pf::Ref<pf::Object> KRXMerchantAppliance::topShelfController() {
    std::optional<std::string> name = _applianceInfo ? _applianceInfo->topShelfControllerClassName() : std::nullopt;
    if (!name) return nullptr;
    // The maker is copied so that it can run without the lock: one that registers a class itself
    // would otherwise block on the mutex this thread already holds.
    TopShelfMaker maker;
    {
        std::lock_guard guard(registry().lock);
        auto found = registry().makers.find(*name);
        if (found == registry().makers.end()) return nullptr;
        maker = found->second;
    }
    // A name registered with an empty function answers none, like an unknown name.
    return maker ? maker(*this) : nullptr;
}

pf::Ref<GXController> KRXMerchantAppliance::applianceController() {
    std::optional<std::string> identifier = _applianceInfo ? _applianceInfo->merchantIdentifier() : std::nullopt;
    pf::Ref<KRXMerchantCoordinator> coordinator = KRXMerchantCoordinator::sharedInstance();
    if (!identifier || !coordinator) return nullptr;
    return coordinator->rootControllerForMerchantIdentifier(*identifier);
}
