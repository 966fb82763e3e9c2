// Requests and events from outside the start-up sequence: launch URLs, the end of another
// application, memory pressure, wake, supervised set-up, and the one-time clean-ups and decisions
// made at start-up.

#include "shell/app/HNAppDelegate.h"

#include "platform/base/Error.h"
#include "platform/base/Strings.h"
#include "platform/foundation/HTTPCookie.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLCache.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXProcessManager.h"
#include "shell/app/HNServiceCalls.h"
#include "shell/services/HNPostBootScreensInterface.h"
#include "shell/services/KRXScreenSaverPhotosInterface.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr const char* kDorvaneDomain = "com.zelto.dorvane";
constexpr double kLaunchURLActionDelay = 0.1;

pf::Ref<KRXPreferences> dorvanePreferences() { return KRXPreferences::preferencesForDomain(kDorvaneDomain); }

// The query's "+"-joined components that are exactly "name=value", decoded; a later name
// replaces an earlier one. A component whose escapes do not decode is left out.
pf::Value launchURLParameters(const std::string& query) {
    pf::Value parameters = pf::Value::dictionary();
    for (const std::string& component : pf::split(query, "+")) {
        auto parts = pf::split(component, "=");
        if (parts.size() != 2) continue;
        auto name = pf::percentDecode(parts[0]);
        auto value = pf::percentDecode(parts[1]);
        if (!name || !value) continue;
        parameters.setObjectForKey(*value, *name);
    }
    return parameters;
}

// The parameter as its row declares it, or null when it does not read as that type.
pf::Value typedParameter(const std::string& text, const std::string& type) {
    if (type == "string") return text;
    if (type == "bool") {
        if (text == "YES" || text == "1" || text == "true") return true;
        if (text == "NO" || text == "0" || text == "false") return false;
        return {};
    }
    if (type == "integer") {
        int64_t number = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
        return number;
    }
    return {};
}

// The leading two numbers of a dotted version; a missing one counts 0.
std::pair<int64_t, int64_t> majorMinor(const std::string& version) {
    auto parts = pf::split(version, ".");
    auto number = [&parts](size_t index) -> int64_t {
        if (index >= parts.size()) return 0;
        int64_t value = 0;
        (void)std::from_chars(parts[index].data(), parts[index].data() + parts[index].size(), value);
        return value;
    };
    return {number(0), number(1)};
}

GXControllerStack* mainStack() { return GXApplicationStackManager::sharedInstance()->stack(); }

}  // namespace

void HNAppDelegate::addLaunchURLAction(LaunchURLAction action) { _launchURLActions.push_back(std::move(action)); }

bool HNAppDelegate::applicationOpenURLSourceApplicationAnnotation(const std::string& url,
                                                                  const std::string& sourceApplication,
                                                                  const pf::Value& annotation) {
    (void)annotation;
    if (!dorvanePreferences()->boolForKeyDefaultValue("KRXSetupDone", false)) return true;
    pf::URL parsed = pf::URL::URLWithString(url);
    if (!parsed) return true;
    pf::Value parameters = launchURLParameters(parsed.query());
    const pf::Value& className = parameters["Class"];
    const pf::Value& method = parameters["Method"];
    if (!className.isString() || !method.isString()) return true;

    auto row = std::find_if(_launchURLActions.begin(), _launchURLActions.end(), [&](const LaunchURLAction& action) {
        return action.className == className.stringValue() && action.method == method.stringValue();
    });
    if (row == _launchURLActions.end()) return true;
    // An action runs only for the senders its row names, with the parameters it declares read
    // as their types; anything else in the URL stays out.
    if (std::find(row->senders.begin(), row->senders.end(), sourceApplication) == row->senders.end()) return true;
    pf::Value typed = pf::Value::dictionary({{"Class", className}, {"Method", method}});
    for (const auto& [name, type] : row->parameterTypes) {
        const pf::Value& given = parameters[name];
        if (!given.isString()) return true;
        pf::Value value = typedParameter(given.stringValue(), type);
        if (value.isNull()) return true;
        typed.setObjectForKey(value, name);
    }
    auto run = row->run;
    pf::RunLoop::main()->performAfterDelay(kLaunchURLActionDelay, [run, typed] {
        if (run) run(typed);
    });
    return true;
}

void HNAppDelegate::_handleProcessDidExit(const std::string& bundleIdentifier) {
    if (bundleIdentifier.empty()) return;
    auto& processes = KRXProcessManager::sharedInstance();
    auto recent = processes.recentlyActiveApplicationBundleIdentifiers();
    if (recent.empty() || recent.back() != bundleIdentifier) return;
    processes.activateApplication(std::nullopt, std::nullopt, false, nullptr);
}

void HNAppDelegate::_lowMemoryNotification(pf::Notification* notification) {
    (void)notification;
    pf::URLCache::sharedURLCache()->removeAllCachedResponses();
}

void HNAppDelegate::_eatLeftoverCookies() {
    auto storage = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    for (const auto& cookie : storage->cookies())
        if (cookie->properties()[pf::PFHTTPCookieDiscard].boolValue()) storage->deleteCookie(*cookie);
}

void HNAppDelegate::_adjustScreenSaverPreferences() {
    auto preferences = dorvanePreferences();
    if (preferences->boolForKeyDefaultValue("KRXNatureUpgrade", false)) return;
    preferences->setBoolForKey(true, "KRXNatureUpgrade");
    callService<KRXScreenSaverPhotosInterface>("screen-saver photos", [](auto& photos) {
        std::string type = photos.screenSaverTypeOfStoredCollection();
        if (type != "KRXScreenSaverArchiverTypeDefaultAnimalPhotos" &&
            type != "KRXScreenSaverArchiverTypeDefaultFlowerPhotos")
            return;
        _KRXForceLog(5, "GXLog", "Upgraded saver photos to Nature.");
        photos.useDefaultPhotosCollection();
        pf::Ref<pf::Error> error;
        if (!KRXPreferences::synchronizeAllDomains(&error))
            _KRXLog(3, kKRXSystemLog, "Cannot write the preferences: %@", error);
    });
}

void HNAppDelegate::_determineIfWhatsNewShouldBeShown() {
    _shouldShowWhatsNew = false;
    auto preferences = dorvanePreferences();
    if (preferences->boolForKeyDefaultValue("SkipWhatsNew", false)) return;
    std::string lastUpdatedFrom = preferences->stringForKey("LastUpdatedFromKRX").value_or("");
    if (lastUpdatedFrom.empty()) return;
    auto [oldMajor, oldMinor] = majorMinor(lastUpdatedFrom);
    auto [newMajor, newMinor] = majorMinor(KRXVersionInfo::versionSoftware());
    if (oldMajor < newMajor || (oldMajor == newMajor && oldMinor < newMinor)) {
        _shouldShowWhatsNew = true;
        return;
    }
    preferences->setBoolForKey(true, "SkipWhatsNew");
}

void HNAppDelegate::_startAnyPostBootActions() {
    callService<HNPostBootScreensInterface>("screens after start-up", [this](auto& screens) {
        screens.autoshowConferenceRoomDisplayIfNeeded();
        if (screens.privacyNoticeNeedsToBeShown()) {
            pf::Ref<GXController> notice = screens.makePrivacyNoticeController();
            if (!notice) return;
            if (_shouldShowWhatsNew) {
                // What's new follows the notice when the notice goes.
                notice->setWasPoppedBlock([](GXController&) {
                    auto* later = HNPostBootScreensInterface::shared();
                    if (pf::Ref<GXController> features = later ? later->makeNewFeaturesController() : nullptr)
                        mainStack()->pushController(features);
                });
            }
            mainStack()->pushController(notice);
            return;
        }
        if (!_shouldShowWhatsNew) return;
        if (pf::Ref<GXController> features = screens.makeNewFeaturesController()) mainStack()->pushController(features);
    });
}

void HNAppDelegate::_deviceWillWakeFromSleep(pf::Notification* notification) {
    (void)notification;
    if (!_shouldShowWhatsNew) return;
    _determineIfWhatsNewShouldBeShown();
    _startAnyPostBootActions();
}

void HNAppDelegate::_startSupervisedSetup(pf::Notification* notification) {
    (void)notification;
    // Supervised set-up runs only inside first-run set-up; a box already set up says so.
    pf::Ref<pf::Error> error;
    if (!pf::SystemNotifications::postNotificationName("com.zelto.vimmera.configurator.setup-failed.completed", &error))
        _KRXLog(3, kKRXSystemLog, "Cannot answer the supervised set-up request: %@", error);
}
