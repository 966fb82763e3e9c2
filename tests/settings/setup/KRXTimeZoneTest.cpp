/*
 * Checks the time zone code from the city table up to the search screen: which cities may be set,
 * what is stored, what the service is asked, and how a search becomes rows. Setting a zone is
 * asynchronous, so a city is accepted first and remembered only when the service reports success;
 * helpers run the main loop until then. The fixture installs a recording zone service that starts
 * in Paris, and tests replace it for a while with a refusing service or a bus connection. Screen
 * delays run on the harness's clock, which is a separate matter from waiting for the service.
 */
#include "settings/setup/KRXTimeZoneChooserController.h"
#include "settings/setup/KRXTimeZoneSearchAgent.h"
#include "settings/setup/KRXTimeZoneUtility.h"
#include "settings/setup/KRXTimeZoneUtilityInterface.h"

#include "platform/foundation/RunLoop.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "tests/settings/setup/SetupChooserTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/net/SystemBusMock.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/textentry/GXTextEntryControl.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using setuptest::PostRecorder;
using setuptest::ZoneScope;

// 15 January and 15 July 2026, noon UTC, in seconds since 2001.
constexpr double kJanuary = 1768478400.0 - 978307200.0;
// 978307200 is the number of seconds from the start of 1970 to the start of 2001, so this comes to
// 805809600, which is 181 days after kJanuary.
constexpr double kJuly = 1784116800.0 - 978307200.0;

class KRXTimeZoneTest : public settingstest::SettingsScreenTest {
protected:
    void SetUp() override {
        settingstest::SettingsScreenTest::SetUp();
        // Needs the root made by the base SetUp, and is released before the base TearDown for the
        // same reason.
        zone = std::make_unique<ZoneScope>(root().pathFor("zoneinfo"));
        ui().captureLog({"system"}, 5);
    }
    void TearDown() override {
        zone.reset();
        settingstest::SettingsScreenTest::TearDown();
    }

    static std::optional<std::string> storedCity() {
        return sharedDorvanePreferences()->stringForKey(KRXTimeZoneUtility::kTimeZoneCityIDKey);
    }
    // Waits until the zone service has answered.
    static bool setCity(const std::string& cityID) {
        auto outcome = std::make_shared<std::optional<bool>>();
        if (!KRXTimeZoneUtility::setTimeZoneFromCityID(cityID, [outcome](bool set) { *outcome = set; })) return false;
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return outcome->has_value(); }));
        return outcome->value_or(false);
    }
    // Joins each row's two texts as "city | zone" for one comparison. A control that is not a menu
    // item shows up as "?" instead of being dropped, so the number of rows stays right.
    static std::vector<std::string> rows(KRXTimeZoneChooserController& chooser) {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < chooser.dataCount(); ++i) {
            auto item = pf::dynamicCast<GXMenuItem>(chooser.controlForData(chooser.dataAtIndex(i), nullptr, nullptr));
            texts.push_back(item ? item->text() + " | " + item->detailedText() : "?");
        }
        return texts;
    }

    std::unique_ptr<ZoneScope> zone;
};

TEST_F(KRXTimeZoneTest, ACityOfTheTableSetsItsZoneAndIsRemembered) {
    // The service already reports Paris, yet the zone does not count as set: that takes a stored
    // city or the location mark. A name can still be shown, taken from the zone.
    EXPECT_FALSE(KRXTimeZoneUtility::isTimeZoneSet());
    EXPECT_EQ(KRXTimeZoneUtility::timeZoneCityDisplayNameIncludingCountry(true), "Paris, France") << "the zone's own city";

    ASSERT_TRUE(setCity("Europe/Berlin"));
    EXPECT_EQ(KRXTimeZoneUtility::timeZone(), "Europe/Berlin");
    EXPECT_EQ(storedCity(), "Europe/Berlin");
    // The order counts: the reset comes after the new zone has been set.
    EXPECT_EQ(zone->zones.calls(), (std::vector<std::string>{"set Europe/Berlin", "reset"}));
    EXPECT_TRUE(KRXTimeZoneUtility::isTimeZoneSet());
    EXPECT_EQ(KRXTimeZoneUtility::timeZoneCityID(), "Europe/Berlin");
    EXPECT_EQ(KRXTimeZoneUtility::timeZoneCityDisplayNameIncludingCountry(false), "Berlin");
}

TEST_F(KRXTimeZoneTest, OnlyAZoneTheTableListsIsSetAndARefusalStoresNothing) {
    // Madrid is a well-formed zone name and is refused as well, because the check is against the
    // table and not the form. A path that merely begins with a listed zone does not pass either.
    for (const char* refused : {"../etc/passwd", "Europe/Madrid", "", "Europe/Berlin/../../etc"}) {
        EXPECT_FALSE(KRXTimeZoneUtility::setTimeZoneFromCityID(refused)) << refused;
        EXPECT_TRUE(logged("SETTINGS: TZ: failed to change timezone to")) << refused;
    }
    EXPECT_TRUE(zone->zones.calls().empty()) << "the service was never asked";
    EXPECT_FALSE(storedCity());
    EXPECT_EQ(KRXTimeZoneUtility::timeZone(), "Europe/Paris");
}

TEST_F(KRXTimeZoneTest, AChosenCityReachesTheMachinesTimeAndDateService) {
    vtest::SystemBusMock mock;
    VTEST_START_SYSTEM_BUS_MOCK(mock, root().pathFor("dbus"), "timedated", "org.freedesktop.timedate1",
                                "{\"Timezone\": \"Europe/Paris\"}");
    pf::SystemTimeZoneService machine;
    ASSERT_TRUE(machine.isConnected());
    pf::TimeZoneService::setShared(&machine);
    EXPECT_EQ(KRXTimeZoneUtility::timeZoneCityDisplayNameIncludingCountry(true), "Paris, France");
    bool set = setCity("Europe/Berlin");
    // Put back before the assertion, not after it: a failed ASSERT returns at once, and the shared
    // pointer would be left on the local machine object.
    pf::TimeZoneService::setShared(&zone->zones);
    ASSERT_TRUE(set);
    // The False is the interactive argument of SetTimezone, so no dialog for permission is
    // requested.
    EXPECT_NE(mock.calls().find("SetTimezone \"Europe/Berlin\" False"), std::string::npos) << mock.calls();
    EXPECT_EQ(machine.currentTimeZone(), "Europe/Berlin");
    EXPECT_EQ(storedCity(), "Europe/Berlin");

    EXPECT_FALSE(KRXTimeZoneUtility::setTimeZoneFromCityID("../etc/passwd"));
    EXPECT_EQ(mock.calls().find("passwd"), std::string::npos);
}

// A time service that refuses every zone, as one without the right to change it does.
class RefusingZones final : public pf::TimeZoneService {
public:
    std::string currentTimeZone() override { return "Europe/Paris"; }
    // Answers later through the main run loop, never from inside the call, so the caller takes the
    // same path as with a real service. A non-empty error text means refusal.
    void setTimeZone(const std::string&, Done done) override {
        pf::RunLoop::main()->perform([done] { done("Permission denied"); });
    }
    bool isNTPSynchronized() override { return false; }
};

TEST_F(KRXTimeZoneTest, AZoneTheServiceRefusesIsLoggedAndStoresNothing) {
    RefusingZones refusing;
    pf::TimeZoneService::setShared(&refusing);
    // The city is in the table and is accepted, so this false comes from the service's answer.
    // Nothing is stored, since storing waits for success.
    EXPECT_FALSE(setCity("Europe/Berlin"));
    pf::TimeZoneService::setShared(&zone->zones);
    EXPECT_TRUE(logged("SETTINGS: TZ: failed to change timezone to Europe/Berlin: Permission denied"));
    EXPECT_FALSE(storedCity());
}

TEST_F(KRXTimeZoneTest, AStoredCityOfAnotherZoneGivesWayToTheZonesOwnCity) {
    // The zone is Tokyo from here on. Writing Berlin straight into the preferences makes the two
    // disagree, and the zone wins: the name and the identifier both come from Tokyo.
    ASSERT_TRUE(setCity("Asia/Tokyo"));
    ui().clearRecords();
    // As when the location service moved the zone after the user chose a city.
    sharedDorvanePreferences()->setObjectForKey(pf::Value("Europe/Berlin"), KRXTimeZoneUtility::kTimeZoneCityIDKey);
    EXPECT_EQ(KRXTimeZoneUtility::timeZoneCityDisplayNameIncludingCountry(true), "Tokyo, Japan");
    EXPECT_TRUE(logged("SETTINGS: city (Europe/Berlin) does not match time zone (Asia/Tokyo), using Asia/Tokyo instead."));
    EXPECT_EQ(KRXTimeZoneUtility::timeZoneCityID(), "Asia/Tokyo");
}

TEST_F(KRXTimeZoneTest, AutomaticSelectionNeedsThePermissionAndForgetsTheCity) {
    ASSERT_TRUE(setCity("Europe/Berlin"));
    // Refused without the user's permission, and the refusal has no side effect: the chosen city
    // stays stored and location services stay off.
    EXPECT_FALSE(KRXTimeZoneUtility::setAutomaticTimeZoneSelectionEnabled(true));
    EXPECT_EQ(storedCity(), "Europe/Berlin");
    EXPECT_FALSE(KRXTimeZoneUtility::isAutomaticTimeZoneSelectionEnabled());
    EXPECT_FALSE(pf::TimeZoneService::areLocationServicesEnabled());

    KRXTimeZoneUtility::setUserAllowedAutomaticTimeZoneSelection(true);
    EXPECT_TRUE(KRXTimeZoneUtility::userAllowedAutomaticTimeZoneSelection());
    // The same call now succeeds and drops the stored city, since a zone found by location need
    // not match it. The zone itself stays at Berlin until something moves it.
    EXPECT_TRUE(KRXTimeZoneUtility::setAutomaticTimeZoneSelectionEnabled(true));
    EXPECT_FALSE(storedCity());
    EXPECT_TRUE(KRXTimeZoneUtility::isAutomaticTimeZoneSelectionEnabled());
    EXPECT_TRUE(pf::TimeZoneService::areLocationServicesEnabled());
    EXPECT_EQ(KRXTimeZoneUtility::timeZone(), "Europe/Berlin") << "nothing moves the zone by location";

    EXPECT_TRUE(KRXTimeZoneUtility::setAutomaticTimeZoneSelectionEnabled(false));
    EXPECT_FALSE(KRXTimeZoneUtility::isAutomaticTimeZoneSelectionEnabled());
    EXPECT_FALSE(pf::TimeZoneService::areLocationServicesEnabled());
}

TEST_F(KRXTimeZoneTest, TheLocationServicesMarkAloneCountsAsASetZone) {
    EXPECT_FALSE(KRXTimeZoneUtility::isTimeZoneSet());
    // Another program writes the mark; the utility reads the domain from disk.
    std::string path = pf::PreferenceStore::sharedInstance()->domainPath(
        KRXTimeZoneUtility::kDateTimeDomain, pf::kPFPreferencesCurrentUser, pf::kPFPreferencesAnyHost);
    // An empty path would send the next lines to a meaningless place, so the test stops here. The
    // folder is then created because opening a stream does not create one.
    ASSERT_FALSE(path.empty());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
                           R"(<key>timezoneset</key><true/></dict></plist>)";
    EXPECT_TRUE(KRXTimeZoneUtility::timeZoneWasSetByLocation());
    EXPECT_TRUE(KRXTimeZoneUtility::isTimeZoneSet());
    EXPECT_FALSE(storedCity());
}

TEST_F(KRXTimeZoneTest, TheInstalledServiceAnswersForTheLayersBelow) {
    KRXTimeZoneUtility::installStartupService();
    auto* utility = KRXTimeZoneUtilityInterface::shared();
    ASSERT_NE(utility, nullptr);
    EXPECT_EQ(utility->timeZone(), "Europe/Paris");
    EXPECT_FALSE(utility->isTimeZoneSet());
    EXPECT_FALSE(utility->userAllowedAutomaticTimeZoneSelection());
    // The interface goes through the same permission check as the static functions, so permission
    // has to come before the switch.
    KRXTimeZoneUtility::setUserAllowedAutomaticTimeZoneSelection(true);
    utility->setAutomaticTimeZoneSelectionEnabled(true);
    EXPECT_TRUE(KRXTimeZoneUtility::isAutomaticTimeZoneSelectionEnabled());
    // The shared interface is global, so it is taken out again for the tests that follow.
    KRXTimeZoneUtilityInterface::setShared(nullptr);
}

class KRXTimeZoneChooserTest : public KRXTimeZoneTest {
protected:
    pf::Ref<KRXTimeZoneChooserController> openChooser() {
        auto chooser = pf::make<KRXTimeZoneChooserController>();
        open(chooser);
        return chooser;
    }
};

// The harness's clock starts on the day the fixture names, so that zones keep or do not keep
// daylight-saving time.
template <int Month>
class KRXTimeZoneChooserSeasonTest : public KRXTimeZoneChooserTest {
protected:
    void SetUp() override {
        // Must precede the base SetUp, which starts the clock. Any month but 1 means July; the two
        // aliases use 1 and 7.
        useClockStart(Month == 1 ? kJanuary : kJuly);
        KRXTimeZoneChooserTest::SetUp();
    }

    // The chooser is never opened, so no opening search adds a second completion. The search
    // answers before it returns, which is why the post can be checked directly. A failed ASSERT
    // leaves only this helper, so keep the call last in a test.
    void expectBerlinNamed(const std::string& zoneName) {
        auto chooser = pf::make<KRXTimeZoneChooserController>();
        PostRecorder completions(KRXSearchAgentSearchCompleteNotification, chooser->searchAgent());
        chooser->searchAgent()->search("ber");
        ASSERT_EQ(completions.posts().size(), 1u);
        // The result set holds one entry for each provider, not for each city. The cities
        // themselves are read back through the chooser's rows.
        const pf::Value& results = completions.posts()[0][KRXSearchAgentSearchResultSetKey];
        ASSERT_EQ(results.count(), 1u);
        EXPECT_EQ(results.arrayValue()[0].objectValue().get(), static_cast<pf::Object*>(chooser.get()))
            << "the chooser is the one provider";
        EXPECT_EQ(rows(*chooser), std::vector<std::string>{"Berlin, Germany | " + zoneName});
        EXPECT_EQ(chooser->hashForDataAtIndex(0), "Berlin, Germany");
    }
};
using KRXTimeZoneChooserJanuaryTest = KRXTimeZoneChooserSeasonTest<1>;
using KRXTimeZoneChooserJulyTest = KRXTimeZoneChooserSeasonTest<7>;

TEST_F(KRXTimeZoneChooserJanuaryTest, ACityIsListedWithItsCountryAndStandardTime) {
    expectBerlinNamed("Central European Standard Time");
}

TEST_F(KRXTimeZoneChooserJulyTest, ACityIsListedWithItsCountryAndSummerTime) {
    expectBerlinNamed("Central European Summer Time");
}

TEST_F(KRXTimeZoneChooserTest, AnEmptySearchPostsNothingAndNoResultKeepsTheMatches) {
    auto chooser = pf::make<KRXTimeZoneChooserController>();
    PostRecorder completions(KRXSearchAgentSearchCompleteNotification, chooser->searchAgent());
    chooser->searchAgent()->search("");
    EXPECT_TRUE(completions.posts().empty());

    chooser->searchAgent()->search("bu");
    ASSERT_EQ(chooser->matchedCities().size(), 1u);
    // A search without matches still posts its completion, with an empty result set, but leaves
    // the chooser's last matches alone: Busingen, found by "bu", is still there. So read the
    // posted count, not matchedCities, to tell whether a search found something.
    chooser->searchAgent()->search("nowhere");
    ASSERT_EQ(completions.posts().size(), 2u);
    EXPECT_EQ(completions.posts()[1][KRXSearchAgentSearchTermKey].stringValue(), "nowhere");
    EXPECT_EQ(completions.posts()[1][KRXSearchAgentSearchResultSetKey].count(), 0u) << "no result";
    ASSERT_EQ(chooser->matchedCities().size(), 1u);
    EXPECT_EQ(chooser->matchedCities()[0].classicIdentifier, "Europe/Busingen");

    auto* agent = static_cast<KRXTimeZoneSearchAgent*>(chooser->searchAgent());
    EXPECT_EQ(agent->cacheSize(), 0);
    EXPECT_FALSE(agent->showRecentSearches());
    EXPECT_TRUE(agent->handlePlayForObject(pf::Value("Europe/Berlin")));
}

TEST_F(KRXTimeZoneChooserTest, OpeningSearchesForTheCurrentCityAndChoosingSetsItsZoneAndLeaves) {
    auto chooser = openChooser();
    // The extra 0.05 s carries the clock past the delay instead of exactly onto it.
    ui().advance(KRXTimeZoneChooserController::kOpeningSearchDelay + 0.05);
    ui().settle();
    ASSERT_EQ(chooser->matchedCities().size(), 1u) << "searched for \"Paris\"";
    EXPECT_EQ(chooser->matchedCities()[0].classicIdentifier, "Europe/Paris");
    EXPECT_EQ(chooser->list()->dataCount(), 1);

    // A city that is nowhere: the screen stops waiting and lists nothing; the chooser keeps its matches.
    std::function<const GXControl*(const GXControl&)> spinner = [&](const GXControl& control) -> const GXControl* {
        if (control.name() == "spinner") return &control;
        for (const auto& child : control.subviews())
            if (const GXControl* found = spinner(*child)) return found;
        return nullptr;
    };
    // The list and the matches part ways here: the list drops to 0 rows while the chooser still
    // holds Paris. The hidden spinner shows that an empty result also ends the wait.
    chooser->searchWithString("nowhere");
    const GXControl* shown = spinner(*chooser->editor());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isHidden());
    EXPECT_EQ(chooser->list()->dataCount(), 0);
    ASSERT_EQ(chooser->matchedCities().size(), 1u);

    chooser->searchAgent()->search("Berlin");
    ASSERT_EQ(chooser->dataCount(), 1);
    auto row = chooser->controlForData(chooser->dataAtIndex(0), nullptr, nullptr);
    EXPECT_TRUE(chooser->handleSelectionForControl(*row));
    // The zone is set in the background, so the main loop runs until the city is stored. That does
    // not move the harness's clock, which is why the chooser is still on top afterwards.
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return storedCity().has_value(); }));
    EXPECT_EQ(storedCity(), "Europe/Berlin");
    EXPECT_EQ(KRXTimeZoneUtility::timeZone(), "Europe/Berlin");
    EXPECT_EQ(top(), chooser.get()) << "still up until 0.1 s have passed";
    ui().advance(KRXTimeZoneChooserController::kPopDelay + 0.05);
    ui().settle();
    EXPECT_EQ(top(), opener.get());

    // A row whose object names no city is handled without setting anything.
    auto plain = GXMenuItem::control();
    EXPECT_TRUE(chooser->handleSelectionForControl(*plain));
}

}  // namespace
