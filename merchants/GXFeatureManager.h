#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "settings/store/GXFeatureManagerInterface.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Posted on the main thread when a switch changes; the object is the switch's name (a
// GXFeatureNameObject, one for each name: GXFeatureManager::featureNameObject), and the user info
// holds the name under kGXFeatureNameKey too.
inline constexpr const char* GXFeatureEnabledNotification = "GXFeatureEnabledNotification";
inline constexpr const char* GXFeatureDisabledNotification = "GXFeatureDisabledNotification";
inline constexpr const char* kGXFeatureNameKey = "GXFeatureName";

inline constexpr const char* kGXFeatureCodesDomain = "com.zelto.dorvane.enableFeatures";
inline constexpr const char* kGXFeatureCodesKey = "featureCodes";
inline constexpr const char* kGXFeatureManagerHistoryClient = "com.zelto.vimmera.featuremanager";
inline constexpr const char* kGXFeatureCodeHistoryBehavior = "com.zelto.vimmera.featurecode";

// A switch's name as the object of its notifications.
class GXFeatureNameObject final : public pf::Object {
public:
    explicit GXFeatureNameObject(std::string name) : _name(std::move(name)) {}
    const std::string& name() const { return _name; }
    std::string description() const override { return _name; }

private:
    ~GXFeatureNameObject() override = default;
    const std::string _name;
};

// Named switches of hidden and experimental behaviours, and of merchants that only a switch
// enables. Switches set in code live until exit; switches toggled by a typed code are saved in
// kGXFeatureCodesDomain and win over the others. Switches only show or hide things: nothing paid,
// parental or private may depend on one. Any thread; changes are announced on the main thread.
class GXFeatureManager final : public pf::Object, public GXFeatureManagerInterface {
public:
    // Made on first use (installed as the GXFeatureManagerInterface too), lives until exit.
    static pf::Ref<GXFeatureManager> sharedInstance();
    // Tests replace the shared manager with one of their own (null: the next use makes one).
    static void setSingleton(pf::Ref<GXFeatureManager> manager);

    // Builds the code table and loads the saved switches.
    GXFeatureManager();

    void enableFeatureNamed(const std::string& name);
    void disableFeatureNamed(const std::string& name);
    bool isFeatureEnabled(const std::string& name) override;
    bool isFeatureEnabled(const std::optional<std::string>& name);
    // The switch the code names changes to its other state, and the typed switches are saved.
    void toggleSettingForCode(const std::string& code);

    // The code-set names, then the names of the built-in codes (a name may appear twice).
    std::vector<std::string> allFeatures();
    std::vector<std::string> availableFeatures();
    // Turns off every switch set in code; typed switches stay.
    void resetFeatures();

    static bool isApplianceBundleIdentifier(const std::string& name);

    // The object the switch's notifications carry, the same for every notification of the name,
    // so that an observer can watch one switch.
    pf::Ref<GXFeatureNameObject> featureNameObject(const std::string& name);

    // The decimal key a typed code is looked up by.
    static std::string codeKeyForCode(const std::string& code);

    // The feature names of every merchant, for codes that name a merchant's switch. The merchant
    // coordinator installs it; without one only the built-in codes are known.
    using MerchantFeatureNames = std::function<std::vector<std::string>()>;
    static void setMerchantFeatureNamesSource(MerchantFeatureNames source);

    std::optional<std::string> _featureNameForCode(const std::string& code);

private:
    ~GXFeatureManager() override;

    void _markFeatureNamedEnabledInTable(const std::string& name, bool enabled, pf::Value& table);
    void _notifyEnabledStateChangedForFeatureNamed(const std::string& name);
    void _loadSavedCodes();
    void saveOverrides(const pf::Value& snapshot);

    std::recursive_mutex _tablesLock;
    std::mutex _saveLock;
    pf::Value _featureDatabase = pf::Value::dictionary();
    pf::Value _featureDatabaseOverrides = pf::Value::dictionary();
    pf::Value _featureCodeLookupTable = pf::Value::dictionary();
    std::map<std::string, pf::Ref<GXFeatureNameObject>> _nameObjects;
};
