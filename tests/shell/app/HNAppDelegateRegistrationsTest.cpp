/*
 * Calls two registration steps of the delegate directly, without a launch, and checks what reaches
 * the recording services. `services.calls` keeps the calls as text in the order made, and
 * `services.accessModes` keeps the mode stored per appliance and category, so a test can seed the
 * second or clear the first between steps. The parental step also reads a flag in the preferences,
 * which decides whether factory defaults are written.
 */
#include "shell/app/HNAppDelegate.h"

#include "platform/services/KRXPreferences.h"
#include "tests/shell/app/RecordingStartupServices.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kInternet = "com.zelto.dorvane.appliance.internet";

class HNAppDelegateRegistrationsTest : public testing::Test {
protected:
    static pf::Ref<KRXPreferences> preferences() { return KRXPreferences::preferencesForDomain("com.zelto.dorvane"); }

    // Members are built in this order and destroyed in reverse, so the root and the services are
    // there before the delegate and outlast it.
    vtest::TestRoot root;
    RecordingStartupServices services;
    pf::Ref<HNAppDelegate> delegate = pf::make<HNAppDelegate>(nullptr);
};

TEST_F(HNAppDelegateRegistrationsTest, NewBoxGetsTheFactoryDefaultsWithDuzurazUnderItsNewName) {
    delegate->_registerParentalControls();
    EXPECT_EQ(services.calls.front(), "GXParentalControlManager installRatingDatabase");
    // The whole map is compared, so an entry left under the old name `internet-duzuraz` would fail
    // as surely as a missing one.
    const std::map<std::pair<std::string, std::string>, int> expected = {
        {{kInternet, "skyfold"}, 2},
        {{kInternet, "flickr"}, 2},
        {{kInternet, "fotorill"}, 2},
        {{kInternet, "duzuraz"}, 2},
        {{kInternet, "internet-youtube"}, 2},
        {{kInternet, "internet-podcasts"}, 2},
        {{"com.zelto.dorvane.appliance.movies", "movie-trailers"}, 2},
    };
    EXPECT_EQ(services.accessModes, expected);
    // In each entry the arguments follow the method name: 2, the media type, rating systems 1 and
    // 2, then threshold rank 200.
    EXPECT_EQ(services.callsStartingWith("GXParentalControlManager setMultipleAccessModes"),
              (std::vector<std::string>{
                  "GXParentalControlManager setMultipleAccessModesForMediaTypeWithRatingSystemIDsWithThresholdRank 2 movie 1,2 200",
                  "GXParentalControlManager setMultipleAccessModesForMediaTypeWithRatingSystemIDsWithThresholdRank 2 storeRentalMovie 1,2 200",
                  "GXParentalControlManager setMultipleAccessModesForMediaTypeWithRatingSystemIDsWithThresholdRank 2 TVShow 1,2 200",
                  "GXParentalControlManager setMultipleAccessModesForMediaTypeWithRatingSystemIDsWithThresholdRank 2 storeRentalTVShow 1,2 200"}));
    EXPECT_EQ(services.callsStartingWith("GXParentalControlManager setExplicitAccessModeForMediaType").size(), 5u);
    EXPECT_EQ(services.callsStartingWith("GXParentalControlManager setDefaultRatingSystemID"),
              (std::vector<std::string>{"GXParentalControlManager setDefaultRatingSystemID 1"}));
}

TEST_F(HNAppDelegateRegistrationsTest, SecondStartOnlyInstallsTheRatingDatabase) {
    delegate->_registerParentalControls();
    // Drops the first run's calls, so the comparison below sees the second run alone.
    services.calls.clear();
    delegate->_registerParentalControls();
    EXPECT_EQ(services.calls, (std::vector<std::string>{"GXParentalControlManager installRatingDatabase"}));
}

TEST_F(HNAppDelegateRegistrationsTest, UsersDuzurazChoiceMovesToTheNewCategory) {
    // With this flag set no factory defaults are written, yet the old category is still moved:
    // mode 1 turns up under `duzuraz`, and the old key is gone.
    preferences()->setBoolForKey(true, "ParentalControlsFactoryDefaultsV5_0Set");
    services.accessModes[{kInternet, "internet-duzuraz"}] = 1;
    delegate->_registerParentalControls();
    EXPECT_EQ(services.accessModes, (std::map<std::pair<std::string, std::string>, int>{{{kInternet, "duzuraz"}, 1}}));
}

TEST_F(HNAppDelegateRegistrationsTest, AccountClassesOfEarlierVersionsStillLoad) {
    delegate->_registerAccountTypes();
    // The archived class name comes first, then the class that takes its place.
    EXPECT_EQ(services.callsStartingWith("GXAccountManager substituteArchivedClassName"),
              (std::vector<std::string>{"GXAccountManager substituteArchivedClassName KRXHalvernAccount KRXParvelAccount",
                                        "GXAccountManager substituteArchivedClassName WQUYTAccount WQUYTUserPasswordAccount"}));
    // The prefix names no method, so an additional call of another kind to this manager would fail
    // the comparison too.
    EXPECT_EQ(services.callsStartingWith("GXAuthenticationManager"),
              (std::vector<std::string>{"GXAuthenticationManager registerManager VQLumoraLanshareAuthenticationManager",
                                        "GXAuthenticationManager registerManager VQLumoraStoreAuthenticationManager",
                                        "GXAuthenticationManager registerManager KRXParvelAuthenticationManager",
                                        "GXAuthenticationManager registerManager WQUYTAuthenticationManager"}));
}

}  // namespace
