#pragma once

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/ServicePreferences.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXDiskSpaceUtility.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreFront.h"
#include "system/demo/KRXRetailDemoModeManager.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace demotest {

inline constexpr const char* kLoopFolder = "/us/r1000/000/RetailLoop/";

// Runs the main loop until `done` holds, without counting on the clock in place (a test may have
// stopped it); a minute at most, so that a lost answer fails instead of hanging.
inline bool runMainUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pf::RunLoop::main()->runOnce(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A few passes of the main loop, for work queued on it to run (and show it did nothing).
inline void runMainPasses(int passes = 5) {
    for (int i = 0; i < passes; ++i) pf::RunLoop::main()->runOnce(0);
}

// A shop's box on a fresh root, its store being the store stand-in, whose folder of demo movies
// is the service preference. The manager is made by the test.
class RetailDemoTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        setDemoMode(true);
        pf::PreferenceStore::sharedInstance()->setAppValue(pf::services::kRetailDemoMovieBaseURL,
                                                           pf::Value(store.url(kLoopFolder)), pf::services::kDomain);
    }
    void TearDown() override {
        KRXRetailDemoModeManager::setSingleton(nullptr);
        KRXStoreFront::sharedInstance()->resetForTesting();
        setDemoMode(std::nullopt);
        KRXDiskSpaceUtility::setMode(0);
        for (const char* key : {"DownloadRetailDemoMovie", "InRetailChannelDemoMode", "RetailDemoMovieURL",
                                "RetailPlaybackLimitInSeconds"})
            sharedDorvanePreferences()->setObjectForKey(pf::Value(), key);
        pf::PreferenceStore::sharedInstance()->setAppValue(pf::services::kRetailDemoMovieBaseURL, pf::Value(),
                                                           pf::services::kDomain);
    }

    static void setDemoMode(std::optional<bool> on) {
        auto demo = KRXPreferences::preferencesForDomain(KRXDevice::kKRXDemoSettingsDomain);
        demo->setObjectForKey(on ? pf::Value(*on) : pf::Value(), KRXDevice::kKRXDeviceStoreDemoModeKey);
    }
    static void setUSLocale() {
        KRXStoreFront::sharedInstance()->setLocale(
            pf::make<KRXStoreFrontLocale>("143441-1,29", "US", "en", "United States"));
    }
    static pf::Ref<KRXRetailDemoModeManager> startManager() {
        KRXRetailDemoModeManager::checkAndStart();
        return KRXRetailDemoModeManager::singleton();
    }
    // The store front with these menus, loaded from the stand-in as at start-up.
    bool connectStoreFront(const pf::Value& menus) {
        pf::Value script = baseScript;
        script.setObjectForKey(menus, "menus");
        store.setScript(script);
        bool done = false, ok = false;
        KRXStoreFront::sharedInstance()->connect([&](bool success, pf::Ref<pf::Error>) { ok = success, done = true; });
        return runMainUntil([&] { return done; }) && ok;
    }
    std::vector<std::string> pathsRequested(const std::string& prefix) const {
        std::vector<std::string> paths;
        for (const auto& request : store.requestsTo(prefix)) paths.push_back(request.path);
        return paths;
    }
    // A property list the stand-in serves as a file at `path`.
    void servePage(const std::string& path, const pf::Value& page) {
        const std::string file = store.folder() + "/www" + path;
        ASSERT_TRUE(pf::createDirectory(file.substr(0, file.rfind('/')), true));
        ASSERT_TRUE(pf::writePropertyListToFile(page, file, pf::PropertyListFormat::XML));
    }

    // What the stand-in answers beside the menus of connectStoreFront.
    pf::Value baseScript = pf::Value::dictionary();
};

}  // namespace demotest
