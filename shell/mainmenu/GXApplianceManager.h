#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/KeyValueObserving.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "ui/core/appliances/GXApplianceManagerInterface.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class GXAppliance;
class GXApplianceInfo;
class GXController;
class KRXMerchantCoordinator;

// Turns the enabled merchants' appliance descriptions into the appliances of the main menu, and
// opens them behind parental controls and the network. Publishes "arrangedAppliances" (what the
// main menu arranges) and "merchantEnabledAppliances" (everything the enabled merchants have to
// show). Main thread, except that reloads may be asked for from any thread.
class GXApplianceManager final : public pf::Object,
                                 public pf::KeyValueObserving,
                                 public pf::KeyValueObserver,
                                 public GXApplianceManagerInterface {
public:
    static pf::Ref<GXApplianceManager> sharedInstance();
    // Tests replace the shared manager (null: the next use makes one).
    static void setSingleton(pf::Ref<GXApplianceManager> manager);
    // Returns the main controller stack to its root, the main menu.
    static void showMainMenu();

    // The appliance classes that may be made, by name; their owners register them at start-up.
    // A name outside KRXMerchantAppliance, KRXTVShowsAppliance, KRXMoviesAppliance,
    // KRXMusicAppliance, COMPUTERSAppliance and SETTINGSAppliance is refused even when registered.
    using ApplianceFactory = std::function<pf::IRef<GXAppliance>(pf::Ref<GXApplianceInfo> info)>;
    static void registerApplianceClass(const std::string& className, ApplianceFactory factory);
    static void unregisterAllApplianceClassesForTesting();

    GXApplianceManager();

    // Follows the coordinator's "enabledMerchants": every change schedules a reload.
    void bindMerchantsToCoordinator(pf::Ref<KRXMerchantCoordinator> coordinator);
    void updateBoundMerchants();
    // Any number of requests before the main thread runs gives one load.
    void _invalidateArrangedAppliances();
    void loadAppliances();

    std::vector<pf::IRef<GXAppliance>> appliances() const;
    std::vector<pf::IRef<GXAppliance>> arrangedApplianceObjects() const;
    std::vector<pf::IRef<GXAppliance>> merchantEnabledAppliances() const;
    std::vector<pf::Ref<GXApplianceInfo>> applianceInfoList() const;
    pf::Ref<GXApplianceInfo> applianceInfoForApplianceIdentifier(const std::string& key) const;
    pf::IRef<GXAppliance> applianceForInfo(const GXApplianceInfo& info) const;

    // The appliance's screen for the category, or what stands in for it: the passcode screen,
    // the alert of parental restriction (1100) or the network alert. Null when nothing opens.
    pf::Ref<GXController> controllerForApplianceKeyIdentifierArgs(const std::string& key, const std::string& identifier,
                                                                  const pf::Value& args);
    // `play` is an object (an asset, a collection) or an array of them.
    bool handlePlayUserInfo(const pf::Value& play, const pf::Value& userInfo);

    // GXApplianceManagerInterface
    std::optional<std::string> localizedStringsFileNameForApplianceIdentifier(const std::string& key) override;
    std::vector<pf::Ref<GXApplianceInfo>> arrangedAppliances() override { return applianceInfoList(); }

    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, pf::Object* object,
                                                     const pf::Value& change, void* context) override;

private:
    ~GXApplianceManager() override;

    pf::IRef<GXAppliance> _loadApplianceWithInfo(const pf::Ref<GXApplianceInfo>& info);
    bool _appPassesRestrictionsCheck(const pf::IRef<GXAppliance>& appliance);
    pf::Ref<GXController> _controllerForApplianceKeyIdentifierArgs(const std::string& key, const std::string& identifier,
                                                                   const pf::Value& args);

    mutable std::mutex _lock;
    std::map<std::string, pf::IRef<GXAppliance>> _applianceIdentifierToApplianceDictionary;
    std::vector<pf::IRef<GXAppliance>> _arrangedAppliances;
    std::vector<pf::IRef<GXAppliance>> _merchantEnabledAppliances;
    bool _listsPublished = false;
    bool _loadingAppliances = false;
    std::atomic<uint32_t> _invalidation{0};
    pf::Ref<KRXMerchantCoordinator> _boundCoordinator;
    std::vector<pf::Ref<pf::Object>> _observers;
};
