/*
 * Exercises the profile service directly, without the manager or a screen. Profile data is signed
 * by the fixture's signer, then inspected, installed, looked up or removed, and the results are
 * read back through the service's own queries. Inspecting and installing are held to the same
 * rules: both verify the signature, both refuse a malformed UUID, and both describe the profile
 * alike, but only installing stores it. The signer must be trusted before the data is handed over.
 */
#include "platform/services/KRXConfigurationProfileService.h"

#include "platform/services/KRXPreferences.h"
#include "tests/settings/network/NetworkTestSupport.h"
#include "tests/settings/network/ProfileSigningSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace profiles = KRXConfigurationProfileService;

class KRXConfigurationProfileServiceTest : public vtest::NetworkTest {
protected:
    vtest::ProfileSigner signing{root};
};

// Three payloads give two summaries: the first becomes "Office, wifi", the second just "Office
// CA", and the third has no display name and is left out. The restart request of the second
// payload alone makes the whole profile need a restart, and the disallowed removal shows up as
// locked.
pf::Value describedProfile() {
    return pf::Value::dictionary(
        {{"PayloadUUID", "P-9"},
         {"PayloadDisplayName", "Office network"},
         {"PayloadDescription", "Joins the office Wi-Fi"},
         {"PayloadOrganization", "Example Ltd"},
         {"PayloadRemovalDisallowed", true},
         // A profile cannot pose as a signer the service did not verify.
         {"KRXInstalledSignerCommonName", "forged"},
         {"PayloadContent",
          pf::Value::array({pf::Value::dictionary({{"PayloadType", "wifi"}, {"PayloadDisplayName", "Office"}, {"SSID_STR", "Office"}}),
                            pf::Value::dictionary({{"PayloadType", "cert"}, {"PayloadDisplayName", "Office CA"},
                                                   {"PayloadRequiresRestart", true}}),
                            pf::Value::dictionary({{"PayloadType", "wifi"}, {"SSID_STR", "Guest"}})})}});
}

// What inspecting and installing tell of a profile, and that inspecting installs nothing.
TEST_F(KRXConfigurationProfileServiceTest, InspectingAndInstallingDescribeTheVerifiedProfile) {
    signing.trust("trusted");
    pf::Bytes data = signing.sign(describedProfile(), "trusted");

    pf::Ref<pf::Error> error;
    auto inspected = profiles::inspectProfileData(data, &error);
    ASSERT_TRUE(inspected) << (error ? error->localizedDescription() : "");
    // Has to stand between the two calls: after the installation an inspection that stored
    // something could no longer be told apart.
    EXPECT_TRUE(profiles::installedProfiles(profiles::kKRXProfileFilterInstalled).empty());

    std::string uuid;
    // The stored date loses its fraction and may lie just before this moment: a start at 10.7 s
    // can be kept as 10, which is 0.7 s too early. That is why the check below allows a distance
    // either way.
    pf::Date before = pf::Date::now();
    ASSERT_TRUE(profiles::installProfileData(data, &error, &uuid));
    EXPECT_EQ(uuid, "P-9");
    auto installed = profiles::profileWithUUID("P-9");
    ASSERT_TRUE(installed);
    // The first description comes from the raw data and the second from the installed profile, so
    // this also shows that nothing is lost in storing it.
    for (const profiles::Profile* profile : {&*inspected, &*installed}) {
        EXPECT_EQ(profile->displayName, "Office network");
        EXPECT_TRUE(profile->locked);
        // The signer comes from the verified signature; the "forged" name inside the profile has
        // no effect.
        EXPECT_EQ(profile->signerSummary, std::optional<std::string>("trusted"));
        EXPECT_EQ(profile->description, std::optional<std::string>("Joins the office Wi-Fi"));
        EXPECT_EQ(profile->organization, std::optional<std::string>("Example Ltd"));
        EXPECT_EQ(profile->payloadSummaries, (std::vector<std::string>{"Office, wifi", "Office CA"}));
        EXPECT_TRUE(profile->needsRestart);
    }
    // Kept to the whole second: the moment of the install, not the default date.
    EXPECT_NEAR(installed->installDate.timeIntervalSinceDate(before), 0.0, 60.0);
    EXPECT_FALSE(profiles::profileWithUUID("P-8"));
}

// Inspection refuses what install refuses, with the same codes.
TEST_F(KRXConfigurationProfileServiceTest, InspectionRefusesWhatInstallRefuses) {
    signing.trust("trusted");
    struct Case {
        const char* name;
        pf::Bytes data;
        int64_t code;
    };
    // The first three rows fail on the signature, and empty data counts as unsigned. The malformed
    // rows carry a trusted signature, so that they get past that check and are refused for their
    // UUID.
    const Case cases[] = {
        {"unsigned", signing.profile("P-1", "Office", ""), profiles::kKRXProfileErrorUnsigned},
        {"untrusted signer", signing.profile("P-1", "Office", "stranger"), profiles::kKRXProfileErrorUnsigned},
        {"empty", pf::Bytes(), profiles::kKRXProfileErrorUnsigned},
        {"no UUID", signing.sign(pf::Value::dictionary({{"PayloadDisplayName", "x"}}), "trusted"),
         profiles::kKRXProfileErrorMalformed},
        {"UUID that is a path", signing.sign(pf::Value::dictionary({{"PayloadUUID", "../x"}}), "trusted"),
         profiles::kKRXProfileErrorMalformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(profiles::inspectProfileData(c.data, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), c.code);
        // A refused installation must leave the caller's string alone. The call also passes no
        // error object, which the service has to accept.
        std::string uuid = "untouched";
        EXPECT_FALSE(profiles::installProfileData(c.data, nullptr, &uuid));
        EXPECT_EQ(uuid, "untouched");
    }
    // Outside the loop, so it covers the inspections and installations of all rows together.
    EXPECT_TRUE(profiles::installedProfiles(profiles::kKRXProfileFilterInstalled).empty());
}

// Removing takes the profile and its managed network away, and only an installed one.
TEST_F(KRXConfigurationProfileServiceTest, RemovingTakesTheProfileAndItsNetworkAway) {
    signing.trust("trusted");
    ASSERT_TRUE(profiles::installProfileData(signing.profile("P-1", "Office", "trusted"), nullptr));
    ASSERT_TRUE(profiles::installProfileData(signing.profile("P-2", "Home", "trusted"), nullptr));
    ASSERT_TRUE(profiles::removeProfileWithUUID("P-1"));
    auto left = profiles::installedProfiles(profiles::kKRXProfileFilterInstalled);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].uuid, "P-2");
    EXPECT_EQ(profiles::managedWiFiNetworkNames(), std::optional<std::vector<std::string>>({"Home"}));
    // P-1 was installed but is already gone, the empty string names no profile, and the last one
    // would lead back to P-2 if it were used as a path from a folder named Installed.
    for (const char* uuid : {"P-1", "", "../Installed/P-2"}) {
        SCOPED_TRACE(uuid);
        EXPECT_FALSE(profiles::removeProfileWithUUID(uuid));
    }
    // The path form was not only answered with false; the profile it points at is still there.
    EXPECT_TRUE(profiles::profileWithUUID("P-2"));
}

// Only an explicit no restricts installing from the screens.
TEST_F(KRXConfigurationProfileServiceTest, OnlyAnExplicitNoRestrictsInstallation) {
    // Unset, yes and no: the missing value has to act like the yes.
    const std::optional<bool> values[] = {std::nullopt, true, false};
    for (const auto& value : values) {
        auto preferences = KRXPreferences::preferencesForDomain(profiles::kKRXConfigurationProfileDomain);
        // An empty value stands for the unset preference, so each round replaces what the one
        // before wrote.
        preferences->setObjectForKey(value ? pf::Value(*value) : pf::Value(),
                                     profiles::kKRXSettingAllowUIConfigurationProfileInstallation);
        ASSERT_TRUE(preferences->synchronize());
        // Comparing the optional with false is true only when it holds false. An unset one
        // compares unequal and so expects yes, which a plain negation of the optional would get
        // wrong.
        EXPECT_EQ(profiles::effectiveValueForUIProfileInstallation(),
                  value == false ? profiles::kKRXSettingValueNo : profiles::kKRXSettingValueYes);
    }
}

}  // namespace
