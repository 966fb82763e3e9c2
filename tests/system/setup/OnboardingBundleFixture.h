/*
 * Writes small onboarding bundles into a test folder and points the shared bundle manager at it
 * until the fixture is destroyed. A test constructs it from its root, calls write for each bundle,
 * then lets the manager search. The search path belongs to the shared manager, so two fixtures
 * alive at once would replace each other's.
 */
#pragma once

#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "system/setup/ZQBundleManager.h"
#include "system/setup/ZQCapabilities.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace ztest {

// A folder of onboarding bundles written by the test, which the shared manager searches while the
// fixture lives.
class OnboardingBundles {
public:
    explicit OnboardingBundles(const vtest::TestRoot& root) : _folder(root.pathFor("OnBoardingBundles")) {
        EXPECT_TRUE(pf::createDirectory(_folder, true));
        ZQBundleManager::sharedManager()->setBundleSearchPathForTesting(_folder);
    }
    ~OnboardingBundles() {
        ZQBundleManager::sharedManager()->setBundleSearchPathForTesting("");
        // Drops any override a test has set, so it cannot carry over into the next test.
        ZQCapabilities::setWAPIForTesting(std::nullopt);
    }

    const std::string& folder() const { return _folder; }

    // A bundle named after `identifier` whose information list names the splash "Splash" (none
    // when `splash` is null), with its English texts.
    std::string write(const std::string& identifier, const pf::Value& splash,
                      const std::map<std::string, std::string>& english = {},
                      pf::PropertyListFormat format = pf::PropertyListFormat::XML) {
        std::string path = _folder + "/" + identifier + ".bundle";
        // Creates the bundle folder along with its language folder, so it must come before the
        // files are written.
        EXPECT_TRUE(pf::createDirectory(path + "/en.lproj", true));
        pf::Value info = pf::Value::dictionary({{"PFBundleIdentifier", identifier},
                                                {"PFBundleShortVersionString", "2.1"}});
        if (!splash.isNull()) info.setObjectForKey("Splash", "GDPRSplash");
        pf::Ref<pf::Error> error;
        EXPECT_TRUE(pf::writePropertyListToFile(info, path + "/Info.plist", pf::PropertyListFormat::XML, &error));
        if (!splash.isNull()) {
            // The format applies to the splash alone; the information list is always XML.
            EXPECT_TRUE(pf::writePropertyListToFile(splash, path + "/Splash.plist", format, &error));
        }
        std::string strings;
        // Texts are not escaped, so callers must escape quotes and backslashes themselves.
        for (const auto& [key, value] : english) strings += "\"" + key + "\" = \"" + value + "\";\n";
        EXPECT_TRUE(pf::writeFileAtomically(path + "/en.lproj/Splash.strings", strings));
        return path;
    }

private:
    std::string _folder;
};

}  // namespace ztest
