#include "apps/settings/SettingsScreens.h"

#include "ui/controllers/GXController.h"

#include <map>
#include <mutex>

namespace SettingsScreens {
namespace {

std::mutex& makersLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

template <typename M> std::map<std::string, M>& table() {
    static auto* makers = new std::map<std::string, M>;
    return *makers;
}

template <typename M> void put(const std::string& className, M maker) {
    std::lock_guard guard(makersLock());
    if (maker) table<M>()[className] = std::move(maker);
    else table<M>().erase(className);
}

template <typename M> bool has(const std::string& className) {
    std::lock_guard guard(makersLock());
    return table<M>().count(className) > 0;
}

template <typename M> M find(const std::string& className) {
    std::lock_guard guard(makersLock());
    auto found = table<M>().find(className);
    return found == table<M>().end() ? M() : found->second;
}

}  // namespace

void registerScreen(const std::string& className, Maker maker) { put(className, std::move(maker)); }
void registerMerchantScreen(const std::string& className, MerchantMaker maker) { put(className, std::move(maker)); }
void registerApplianceScreen(const std::string& className, ApplianceMaker maker) { put(className, std::move(maker)); }

bool hasScreen(const std::string& className) { return has<Maker>(className); }
bool hasMerchantScreen(const std::string& className) { return has<MerchantMaker>(className); }
bool hasApplianceScreen(const std::string& className) { return has<ApplianceMaker>(className); }

// Each maker runs outside the lock: it may look other screens up.
pf::Ref<GXController> makeScreen(const std::string& className) {
    Maker maker = find<Maker>(className);
    return maker ? maker() : nullptr;
}

pf::Ref<GXController> makeMerchantScreen(const std::string& className, const pf::Ref<GXMerchant>& merchant) {
    MerchantMaker maker = find<MerchantMaker>(className);
    return maker ? maker(merchant) : nullptr;
}

pf::Ref<GXController> makeApplianceScreen(const std::string& className, const pf::Ref<GXApplianceInfo>& appliance) {
    ApplianceMaker maker = find<ApplianceMaker>(className);
    return maker ? maker(appliance) : nullptr;
}

}  // namespace SettingsScreens
