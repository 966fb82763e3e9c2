#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyValueObserving.h"
#include "settings/parental/GXParentalMerchantDefaultsInterface.h"
#include "ui/textentry/KRXSettingsSaver.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class GXAccount;
class GXAuthenticationResources;
class GXAuthenticator;
class GXController;
class GXMerchantInfo;
class KRXMerchant;

// Posted on the main thread; the user info holds the merchants that changed (an array) under
// KRXChangedMerchantsKey.
inline constexpr const char* KRXMerchantsDidChangeNotification = "KRXMerchantsDidChangeNotification";
inline constexpr const char* KRXChangedMerchantsKey = "KRXChangedMerchantsKey";
inline constexpr const char* kKRXStoreMerchantIdentifier = "lmrs";
// Posted once on the main thread (object: the coordinator) when it first holds the merchants of
// all its sources: the program's own bags, the store front's answer and the user-added sites.
inline constexpr const char* KRXMerchantCoordinatorDidLoadMerchantsNotification =
    "KRXMerchantCoordinatorDidLoadMerchantsNotification";

// Owns every merchant of the box, made from the vendor bags of the file shipped with the program,
// of the store front and of the sites the user added, and keeps the observable list
// "enabledMerchants" the main menu shows. Merchants are never dropped: one whose bag stops coming
// stays, disabled. Updates run on the main thread; the lists may be read from any thread.
class KRXMerchantCoordinator final : public pf::Object,
                                     public pf::KeyValueObserving,
                                     public KRXSettingsSaver,
                                     public GXParentalMerchantDefaultsInterface {
public:
    static pf::Ref<KRXMerchantCoordinator> sharedInstance();
    // The shared coordinator when one was made; never makes one.
    static pf::Ref<KRXMerchantCoordinator> sharedInstanceIfMade();
    // Tests replace the shared coordinator (null: the next use makes one).
    static void setSingleton(pf::Ref<KRXMerchantCoordinator> coordinator);

    // The merchant classes of the coordinator's table, by name ("KRXFeedMerchant" …), filled by
    // their owners at start-up. A row without a registered class makes a plain KRXMerchant.
    using MerchantFactory = std::function<pf::Ref<KRXMerchant>(pf::Ref<GXMerchantInfo> info)>;
    static void registerMerchantClass(const std::string& className, MerchantFactory factory);
    static void unregisterAllMerchantClassesForTesting();
    // The identifiers the native channel runtime answers for.
    static void setNativeMerchantIdentifiers(std::set<std::string> identifiers);
    // The sign-in texts of a channel that signs in over HTTP; the channel pages install it. Without
    // one (or when it answers null) the framework's own texts are shown.
    using ChannelAuthenticationResourcesMaker = pf::IRef<GXAuthenticationResources> (*)(const pf::Ref<KRXMerchant>& merchant);
    static void setChannelAuthenticationResourcesMaker(ChannelAuthenticationResourcesMaker maker);
    // The authenticator of a channel whose script decides its sign-in ("js"); the channel runtime
    // installs it. Without one (or when it answers null) such a channel has nothing to sign in with.
    using ScriptAuthenticatorMaker = pf::Ref<GXAuthenticator> (*)(const pf::Ref<GXAccount>& account,
                                                                  const pf::Ref<KRXMerchant>& merchant);
    static void setScriptAuthenticatorMaker(ScriptAuthenticatorMaker maker);
    // A PEM file trusted beside the system's for the user-added sites (the root's anchors);
    // checks stay on.
    static void setAddSiteTrustAnchorFile(std::string path);

    // Makes the store merchant and starts the first update.
    KRXMerchantCoordinator();

    pf::Ref<KRXMerchant> merchantWithIdentifier(const std::string& identifier) const;
    // Whether an update has taken the store front's answer and the bag of every user-added site
    // (a site that could not be reached or did not answer with its bag holds it back). Before, a
    // channel missing from the lists may only not have been heard of yet: what a missing channel
    // leaves behind is to be judged only after.
    bool hasLoadedMerchants() const { return _loadedMerchants.load(); }
    // The mode a channel's vendor bag asks parental controls to start it with.
    std::optional<int32_t> defaultParentalControlsAccessModeForMerchantIdentifier(
        const std::string& merchantIdentifier) override;
    std::vector<pf::Ref<KRXMerchant>> enabledMerchants() const;
    void setEnabledMerchants(std::vector<pf::Ref<KRXMerchant>> merchants);
    std::vector<pf::Ref<KRXMerchant>> allMerchants() const;
    void setAllMerchants(std::vector<pf::Ref<KRXMerchant>> merchants);
    // The table row the merchant was made from ("KRXFeedMerchant" …); "" for an unknown one.
    std::string merchantClassNameForIdentifier(const std::string& identifier) const;

    // Announces a change in the merchant's look (its badge, its icon).
    void merchantChanged(const pf::Ref<KRXMerchant>& merchant);

    void addPathsToSaveTo(std::set<std::string>& paths) override;

    // What opens when the user chooses the merchant: the network alerts without a network, the
    // alert of parental restriction (1100), the passcode screen guarding the merchant's root
    // screen, or the root screen itself. Null when the merchant cannot open.
    pf::Ref<GXController> rootControllerForMerchantIdentifier(const std::string& identifier);

    // Where the screen saver's check reads the photo sources on offer (dictionaries): the screen
    // saver's part installs it at start-up, since it lives above the merchants. Asked afresh at
    // every check, on the main thread, without the coordinator's lock held. While none is
    // installed no source counts as offered.
    using ScreenSaverDescriptionsProvider = std::function<pf::Value(const KRXMerchantCoordinator&)>;
    static void setScreenSaverDescriptionsProvider(ScreenSaverDescriptionsProvider provider);
    // Data servers of the channels, and a screen saver that still has its merchant.
    void _updateMerchantServices();

    // "enabledMerchants" (an array of merchants) and "allMerchants".
    pf::Value valueForKey(const std::string& key) const override;

    // Any number of calls before the main thread runs gives one update.
    void scheduleUpdate();
    void handleStoreBagsChange();

    // `completion` (may be empty) runs on the main thread once the user-added sites are in.
    void _updateMerchants(std::function<void()> completion = nullptr);
    void _updateMerchantsWithVendorBagsShouldNotifyEnabledMerchantObservers(const pf::Value& bags, bool notify);
    pf::Value localVendorBags();

private:
    ~KRXMerchantCoordinator() override;

    enum : uint32_t { kUpdatePending = 1, kCheckRemoved = 2 };

    pf::Ref<KRXMerchant> _newMerchantWithMerchantInfo(const pf::Ref<GXMerchantInfo>& info, std::string* row);
    // `completion` learns whether every site answered with its bag or was refused by the box.
    void loadAddSiteBags(std::function<void(bool everySiteAnswered)> completion);
    // The account class of a merchant that signs in with a user name and password.
    void _registerAccountForMerchant(const pf::Ref<KRXMerchant>& merchant, const std::string& row);
    void cleanUpRemovedMerchants();
    void updateScreenSaver();
    void resetScreenSaver();
    std::vector<pf::Ref<KRXMerchant>> enabledFilter(const std::vector<pf::Ref<KRXMerchant>>& merchants);

    mutable std::mutex _lock;
    std::map<std::string, pf::Ref<KRXMerchant>> _merchantsByIdentifier;
    std::map<std::string, std::string> _classRows;
    std::atomic<uint32_t> _invalidationField{0};
    std::atomic<bool> _storeFrontAnswered{false};
    std::atomic<bool> _loadedMerchants{false};
    std::vector<pf::Ref<KRXMerchant>> _enabledMerchants;
    std::vector<pf::Ref<KRXMerchant>> _allMerchants;
    std::vector<pf::Ref<pf::Object>> _observers;
};
