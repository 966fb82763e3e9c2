/*
 * Checks how the parental control manager stores access modes, decides on assets, channels and
 * purchases, guards its switch with a passcode and carries settings across rating systems and
 * versions. The expectations use three modes: 0 lets through, 1 hides and 2 restricts. The
 * compute… methods answer 0 while the switch is off, whereas the accessMode… methods return what
 * is stored either way. Most tests set modes on the fixture's manager, some write the preferences
 * directly to bring about states the setters don't, and changes are counted from the recorded
 * notifications.
 */
#include "settings/parental/GXParentalControlManager.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/prefs/Keychain.h"
#include "settings/parental/KRXParentalPasscodeStore.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/settings/parental/ParentalTestSupport.h"

#include <algorithm>

namespace {

constexpr const char* kInternet = "com.zelto.dorvane.appliance.internet";
constexpr const char* kMovies = "com.zelto.dorvane.appliance.movies";
constexpr const char* kChanged = GXParentalControlAppliancesAccessChanged;
// The largest unsigned 32-bit number, 2^32 - 1, held in 64 bits because it doesn't fit an int32_t.
// It serves as a threshold that sets no limit and as a rank above the other thresholds used here.
constexpr int64_t kNoLimit = 4294967295;

class GXParentalControlManagerTest : public vtest::SettingsTest {
protected:
    // Some tests install a manual clock; it is taken away here so that it doesn't carry over into
    // the next test.
    ~GXParentalControlManagerTest() override { pf::Clock::setCurrent(nullptr); }

    // The passcode has to come first, because the switch stays off without one. The notices caused
    // by switching on are let out and cleared, so a test counts its own from zero. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void turnOn() {
        ASSERT_TRUE(manager->setPin(std::string("1234")));
        manager->setAccessControlEnabled(true);
        ASSERT_TRUE(manager->accessControlEnabled());
        turnMainLoop();
        posted.clear();
    }
    // Most changes are announced at the end of a run loop pass, so the loop is turned before
    // counting.
    size_t changes() {
        turnMainLoop();
        return postedCount(kChanged);
    }
    int32_t decide(pf::Ref<GXMediaType> type, int32_t rank, bool isExplicit = false) {
        return manager->computeAccessModeForAsset(*pf::make<vtest::RatedAsset>(std::move(type), rank, isExplicit));
    }
    // The default of -1 tells a count that was never stored from a stored 0.
    int64_t failedAttempts() { return dorvane()->integerForKeyDefaultValue("ParentalControlFailedPasscodeAttempts", -1); }

    // The tables and the merchant defaults are declared before the manager so that they are in
    // place when it is created.
    vtest::FixtureRatingTables tables;
    vtest::FakeMerchantDefaults merchants;
    pf::Ref<GXParentalControlManager> manager = vtest::newManager();
};

using Result = GXPasscodeCheck::Result;

TEST_F(GXParentalControlManagerTest, DecisionsFollowTheSwitchRatingsAndExplicitModes) {
    // Stored while the switch is off: it has no effect on the next line but survives turnOn() and
    // decides the explicit movie further down.
    manager->setExplicitAccessModeForMediaType(1, *GXMediaType::movie());
    EXPECT_EQ(decide(GXMediaType::movie(), 900, true), 0) << "restrictions off";
    turnOn();
    manager->setDefaultRatingSystemID(1);
    // The threshold is the highest rank still let through: with 300, rank 300 gives 0 and 301
    // gives mode 2.
    manager->setAccessModeForMediaTypeWithRatingSystemIDWithThresholdRank(2, *GXMediaType::movie(), 1, 300);
    EXPECT_EQ(decide(GXMediaType::movie(), 300), 0) << "at the threshold";
    EXPECT_EQ(decide(GXMediaType::movie(), 301), 2);
    EXPECT_EQ(decide(GXMediaType::moviePreview(), 301), 2) << "a preview is judged as the movie";
    EXPECT_EQ(decide(GXMediaType::streamingVideo(), 301), 2);
    // The preview has no threshold of its own, and -1 says so. It is treated as a movie only when
    // an asset is judged, not when the stored value is read.
    EXPECT_EQ(manager->thresholdForMediaTypeWithRatingSystemID(*GXMediaType::moviePreview(), 1), -1);
    EXPECT_EQ(manager->thresholdForMediaTypeWithRatingSystemID(*GXMediaType::movie(), 1), 300);
    // Rank 900 is over the threshold and would give 2 by rating; the explicit mode 1 takes its
    // place.
    EXPECT_EQ(decide(GXMediaType::movie(), 900, true), 1) << "explicit assets go by the explicit mode";
    EXPECT_EQ(decide(GXMediaType::TVShow(), 900), 0) << "nothing stored";

    manager->setExplicitAccessModeForMediaType(2, *GXMediaType::song());
    EXPECT_EQ(decide(GXMediaType::songPreview(), 0, true), 2);
    EXPECT_EQ(manager->explicitAccessModeForMediaType(*GXMediaType::musicVideoPreview()), 0);
    EXPECT_EQ(manager->explicitAccessModeForMediaType(GXMediaType::songPreview()->typeString()), 2)
        << "by its type string too";
    EXPECT_EQ(manager->explicitAccessModeForMediaType(std::string("no-such-type")), 0);

    // No purchase mode is set yet, so the rating decides: 301 is over 300. Once the purchase mode
    // is 1, even rank 0, which the rating lets through, gives 1.
    EXPECT_EQ(manager->computeAccessModeForPurchaseWithMediaTypeWithRatingSystemIDWithRankIsExplicit(
                  *GXMediaType::movie(), 1, 301, false), 2);
    manager->setAccessModeForPurchase(1);
    EXPECT_EQ(manager->computeAccessModeForPurchaseWithMediaTypeWithRatingSystemIDWithRankIsExplicit(
                  *GXMediaType::movie(), 1, 0, false), 1);
    EXPECT_EQ(manager->computeAccessModeForPurchase(), 1);
}

TEST_F(GXParentalControlManagerTest, StoreAccessIsRestrictedOnlyWhileOnWithPurchasesHidden) {
    // storeAccessRestricted asks the shared manager, which reads the same domain.
    EXPECT_FALSE(GXParentalControlManager::storeAccessRestricted());
    manager->setAccessModeForPurchase(1);
    EXPECT_FALSE(GXParentalControlManager::storeAccessRestricted());
    turnOn();
    EXPECT_TRUE(GXParentalControlManager::storeAccessRestricted());
    // Mode 2 restricts purchases but doesn't hide them, so the store stays open although the
    // switch is on.
    manager->setAccessModeForPurchase(2);
    EXPECT_FALSE(GXParentalControlManager::storeAccessRestricted());
}

TEST_F(GXParentalControlManagerTest, PurchaseChangesPostOnlyWhenHidingIsInvolved) {
    struct Step {
        int32_t mode;
        size_t posts;
    };
    manager->setAccessModeForPurchase(2);
    posted.clear();
    // Starts from 2. Going from 2 to 0 posts nothing, 0 to 1 and 1 to 2 post once each because 1
    // is the old or the new mode, and 2 to 2 changes nothing.
    for (const Step& step : {Step{0, 0}, Step{1, 1}, Step{2, 1}, Step{2, 0}}) {
        SCOPED_TRACE(step.mode);
        manager->setAccessModeForPurchase(step.mode);
        // Counted without turning the loop: a purchase change is announced inside the setter,
        // unlike the changes that are gathered until the pass ends.
        EXPECT_EQ(postedCount(kChanged), step.posts) << "posted at once";
        posted.clear();
    }
}

// Three changes to different settings in the same pass are gathered into a single notice, sent
// from the main loop with the manager as its object.
TEST_F(GXParentalControlManagerTest, ChangesInOnePassPostOneNotice) {
    manager->setAccessModeForApplianceCategoryIdentifier(1, kMovies, "");
    manager->setAccessModeForMerchantIdentifier(2, "duzuraz");
    manager->setExplicitAccessModeForMediaType(2, *GXMediaType::song());
    EXPECT_EQ(postedCount(kChanged), 0u) << "not before the pass ends";
    // Others' notices may come in the same turns of the loop (a hold-off timer an earlier test
    // set on its own clock is due at once on the system's, and announces the resume unaddressed).
    pf::RunLoop::main()->perform([] {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject("GXUnrelatedTestNotice", nullptr);
    });
    EXPECT_EQ(changes(), 1u);
    // Searches from the newest back by name, because the last notice recorded may be an unrelated
    // one like that posted above.
    auto notice = std::find_if(posted.rbegin(), posted.rend(), [](const Posted& p) { return p.name == kChanged; });
    ASSERT_NE(notice, posted.rend());
    EXPECT_EQ(notice->object, manager.get());
    posted.clear();
    manager->clearAccessModeforApplianceCategoryIdentifier(kMovies, "");
    EXPECT_EQ(changes(), 0u) << "clearing posts nothing";
    // Shows that the gathering starts afresh once a notice has gone out; otherwise later changes
    // would stay silent.
    manager->setExplicitAccessModeForMediaType(1, *GXMediaType::song());
    EXPECT_EQ(changes(), 1u) << "the next pass posts again";
}

TEST_F(GXParentalControlManagerTest, CategoriesFollowTheirApplianceUnlessTheyHaveTheirOwnMode) {
    manager->setAccessModeForApplianceCategoryIdentifier(1, kMovies, "");
    // The category gets an entry of its own beside the appliance's, so 0 here opens
    // "movie-trailers" while "x", which has none, still follows the appliance with 1.
    manager->setAccessModeForApplianceCategoryIdentifier(0, kMovies, "movie-trailers");
    EXPECT_EQ(manager->accessModeForApplianceCategoryIdentifier(kMovies, ""), 1) << "the appliance entry stays";
    EXPECT_EQ(manager->accessModeForApplianceCategoryIdentifier(kMovies, "movie-trailers"), 0);
    EXPECT_EQ(manager->accessModeForMerchantIdentifier("movie-trailers"), 0);
    EXPECT_EQ(manager->accessModeForApplianceCategoryIdentifier(kMovies, "x"), 1);

    merchants.defaults["duzuraz"] = 2;
    EXPECT_EQ(manager->accessModeForMerchantIdentifier("duzuraz"), 2) << "the channel's own default";
    // The default is 2 and the appliance 1, and 1 wins: hiding is stricter than restricting, so
    // strictness doesn't follow the size of the number.
    manager->setAccessModeForApplianceCategoryIdentifier(1, kInternet, "");
    EXPECT_EQ(manager->accessModeForMerchantIdentifier("duzuraz"), 1) << "the stricter of appliance and default";
    manager->clearAccessModeforApplianceCategoryIdentifier(kInternet, "");
    // The channel's default is still 2, but an explicitly stored 0 is an answer and isn't taken
    // for a missing entry.
    manager->setAccessModeForMerchantIdentifier(0, "duzuraz");
    EXPECT_EQ(manager->accessModeForMerchantIdentifier("duzuraz"), 0) << "a stored mode wins";
    pf::Value categories = dorvane()->objectForKey("ParentalControlCategoryAccessModes");
    // The entry written last stands at the end of the list. Its key is the appliance identifier, a
    // dot and the channel name.
    EXPECT_EQ(categories[categories.count() - 1]["GXParentalControlCategory"].stringValue(),
              "com.zelto.dorvane.appliance.internet.duzuraz");
    EXPECT_EQ(manager->accessModeForMerchantIdentifier("unknown-channel"), 0);

    // Storing a mode for a key that is already there replaces its entry, so the count stays as it
    // was.
    manager->setAccessModeForMerchantIdentifier(2, "duzuraz");
    EXPECT_EQ(dorvane()->objectForKey("ParentalControlCategoryAccessModes").count(), categories.count())
        << "each key once";
    // Mode 2 is stored for the channel, yet the answer is 0 because the switch was never turned on
    // in this test.
    EXPECT_EQ(manager->computeAccessModeForApplianceWithCategoryIdentifier(kInternet, "duzuraz"), 0) << "off";
}

// Damaged preferences must not open anything up. A value of the wrong type gives 2, and a number
// outside the known modes gives 1.
TEST_F(GXParentalControlManagerTest, WhatCannotBeReadRestricts) {
    turnOn();
    struct Case {
        const char* key;
        pf::Value stored;
        int32_t expected;
    };
    // A well-formed list with one entry for the channel, so that only the mode number is odd. The
    // case with 2 shows that a valid entry is still read as it stands.
    auto category = [](int64_t mode) {
        return pf::Value::array({pf::Value::dictionary(
            {{"GXParentalControlCategory", "com.zelto.dorvane.appliance.internet.duzuraz"},
             {"GXParentalControlAccessMode", mode}})});
    };
    const Case cases[] = {
        {"ParentalControlCategoryAccessModes", pf::Value("not a list"), 2},
        {"ParentalControlCategoryAccessModes", category(7), 1},
        {"ParentalControlCategoryAccessModes", category(-1), 1},
        {"ParentalControlCategoryAccessModes", category(2), 2},
        {"ParentalControlApplianceAccessModes", pf::Value(int64_t(3)), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.description());
        // Both keys are cleared first, so that what an earlier case stored can't decide this one.
        dorvane()->setObjectForKey(pf::Value(), "ParentalControlCategoryAccessModes");
        dorvane()->setObjectForKey(pf::Value(), "ParentalControlApplianceAccessModes");
        dorvane()->setObjectForKey(c.stored, c.key);
        EXPECT_EQ(manager->computeAccessModeForApplianceWithCategoryIdentifier(kInternet, "duzuraz"), c.expected);
    }
    dorvane()->setObjectForKey(pf::Value(int64_t(1)), "ParentalControlMediaAccessModes");
    // Rank 0 is the mildest asked for here and is restricted all the same, since the stored value
    // isn't a list.
    EXPECT_EQ(decide(GXMediaType::movie(), 0), 2);
    dorvane()->setObjectForKey(pf::Value("x"), "ParentalControlExplicitAccessModes");
    EXPECT_EQ(decide(GXMediaType::song(), 0, true), 2);
    dorvane()->setObjectForKey(pf::Value(int64_t(9)), "ParentalControlPurchaseAccessMode");
    EXPECT_EQ(manager->computeAccessModeForPurchase(), 1);
}

TEST_F(GXParentalControlManagerTest, ThePasscodeLivesInTheKeychainAndGuardsTheSwitch) {
    // Without a passcode the call changes nothing: the switch stays off and no notice goes out.
    manager->setAccessControlEnabled(true);
    EXPECT_FALSE(manager->accessControlEnabled()) << "no passcode yet";
    EXPECT_EQ(postedCount(kChanged), 0u);
    turnOn();
    // Writes the preferences out, so that the file read next holds what the manager has set.
    ASSERT_TRUE(KRXPreferences::synchronizeAllDomains());
    pf::Value file = plistOnDisk("com.zelto.dorvane");
    EXPECT_TRUE(file["ParentalControlAccessEnabled"].boolValue());
    EXPECT_FALSE(file.containsKey("ParentalControlAccessPin"));
    // Searches the text of the entire file, which would also find the passcode under some other
    // key.
    EXPECT_EQ(file.description().find("1234"), std::string::npos);
    auto item = pf::Keychain::sharedInstance()->findItem({"com.zelto.dorvane", "ParentalControlAccessPin", pf::Value::dictionary()});
    ASSERT_TRUE(item);
    EXPECT_EQ(std::string(item->secret.begin(), item->secret.end()), "1234");

    // Removing the passcode turns the switch off as well, since it can't be on without one. The
    // single notice is counted without turning the loop.
    EXPECT_TRUE(manager->setPin(std::nullopt));
    EXPECT_FALSE(manager->accessControlEnabled());
    EXPECT_FALSE(manager->pin());
    EXPECT_EQ(postedCount(kChanged), 1u);
}

// The fifth wrong entry in a row locks for 60 seconds, the sixth for 300, the seventh for 900, and
// the eighth and later ones for 3600. A correct entry after the wait sets the count back to 0.
TEST_F(GXParentalControlManagerTest, WrongPasscodesAreCountedAndLockChecksOut) {
    auto clock = pf::ManualClock::install();
    turnOn();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(manager->verifyPasscode("0000").result, Result::Refused) << i;
    EXPECT_EQ(failedAttempts(), 4);
    // Read from disk without a synchronize call: the count is written with each wrong entry, so a
    // restart can't wipe it out.
    EXPECT_EQ(plistOnDisk("com.zelto.dorvane")["ParentalControlFailedPasscodeAttempts"].intValue(), 4)
        << "on disk at once";
    GXPasscodeCheck fifth = manager->verifyPasscode("0000");
    EXPECT_EQ(fifth.result, Result::LockedOut);
    EXPECT_EQ(fifth.secondsLeft, 60);
    // After 59 of the 60 seconds even the right passcode is turned away, with 1 second left. The
    // try isn't compared or counted, so the count stays at 5.
    clock->advance(59);
    GXPasscodeCheck early = manager->verifyPasscode("1234");
    EXPECT_EQ(early.result, Result::LockedOut) << "not compared while locked";
    EXPECT_EQ(early.secondsLeft, 1);
    EXPECT_EQ(failedAttempts(), 5) << "nor counted";
    // The wait ends at exactly 60 seconds, not after them.
    clock->advance(1);
    EXPECT_EQ(manager->verifyPasscode("1234").result, Result::Accepted);
    EXPECT_EQ(failedAttempts(), 0);

    // The accepted entry cleared the count, so four wrong entries are again only refused and the
    // fifth locks for 60 seconds.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(manager->verifyPasscode("9").result, Result::Refused);
    EXPECT_EQ(manager->verifyPasscode("9").secondsLeft, 60);
    clock->advance(60);
    // The entry begins with the right passcode but is longer; it counts as wrong, and so do the
    // empty and the shorter ones below.
    GXPasscodeCheck sixth = manager->verifyPasscode("12345");
    EXPECT_EQ(sixth.result, Result::LockedOut);
    EXPECT_EQ(sixth.secondsLeft, 300);
    clock->advance(300);
    EXPECT_EQ(manager->verifyPasscode("").secondsLeft, 900);
    clock->advance(900);
    EXPECT_EQ(manager->verifyPasscode("123").secondsLeft, 3600);
    clock->advance(3600);
    // The ninth wrong entry gets the same 3600 seconds as the eighth: the wait has reached its
    // longest.
    EXPECT_EQ(manager->verifyPasscode("124").secondsLeft, 3600);

    // The new manager takes the count of nine from the preferences and locks for 3600 seconds of
    // its own: still locked at 3599, open at 3600.
    auto restarted = vtest::newManager();
    clock->advance(3599);
    EXPECT_EQ(restarted->verifyPasscode("1234").result, Result::LockedOut) << "the wait starts again";
    clock->advance(1);
    EXPECT_EQ(restarted->verifyPasscode("1234").result, Result::Accepted);
}

TEST_F(GXParentalControlManagerTest, ANewManagerAfterFiveWrongWaitsFromItsCreation) {
    auto clock = pf::ManualClock::install();
    turnOn();
    // Only the count is stored, with no time beside it, so the new manager can't tell how long ago
    // the last wrong entry was and waits the full 60 seconds from its creation.
    dorvane()->setIntegerForKey(5, "ParentalControlFailedPasscodeAttempts");
    auto restarted = vtest::newManager();
    // Half a second before the end it is still locked, so a started second isn't taken as passed.
    clock->advance(59.5);
    EXPECT_EQ(restarted->verifyPasscode("1234").result, Result::LockedOut);
    clock->advance(0.5);
    EXPECT_EQ(restarted->verifyPasscode("1234").result, Result::Accepted);
}

// With no passcode set there is nothing an entry could match. The empty string in particular must
// not pass as equal to a missing passcode.
TEST_F(GXParentalControlManagerTest, WithoutAPasscodeEveryEntryIsRefused) {
    EXPECT_EQ(manager->verifyPasscode("").result, Result::Refused);
    EXPECT_EQ(manager->verifyPasscode("0000").result, Result::Refused);
}

TEST_F(GXParentalControlManagerTest, ChangingTheRatingSystemCarriesThresholdsAndModes) {
    manager->setDefaultRatingSystemID(1);
    // "No limit" has to arrive in the new system as "no limit" and not be turned into one of its
    // ratings.
    manager->setAccessModeForMediaTypeWithRatingSystemIDWithThresholdRank(0, *GXMediaType::movie(), 1, kNoLimit);
    manager->setAccessModeForMediaTypeWithRatingSystemIDWithThresholdRank(2, *GXMediaType::TVShow(), 1, 500);
    manager->setDefaultRatingSystemID(3);
    EXPECT_EQ(manager->defaultRatingSystemID(), 3);
    for (auto type : {GXMediaType::movie(), GXMediaType::storeRentalMovie()}) {
        EXPECT_EQ(manager->thresholdForMediaTypeWithRatingSystemID(*type, 3), kNoLimit);
        EXPECT_EQ(manager->accessModeForMediaTypeWithRatingSystemIDWithRank(*type, 3, kNoLimit), 0);
    }
    // The TV threshold 500 of system 1 becomes 450 in system 3, so rank 451 is the first one
    // restricted.
    EXPECT_EQ(manager->thresholdForMediaTypeWithRatingSystemID(*GXMediaType::TVShow(), 3), 450);
    EXPECT_EQ(manager->accessModeForMediaTypeWithRatingSystemIDWithRank(*GXMediaType::TVShow(), 3, 451), 2);
    // The limit for TV shows isn't carried to this type: it still has no threshold.
    EXPECT_EQ(manager->thresholdForMediaTypeWithRatingSystemID(*GXMediaType::storeRentalTVShow(), 3), -1);

    // Each case stores a threshold in one system, switches to another and gives the threshold
    // expected there; the mode must come through unchanged.
    struct Case {
        int64_t from, threshold;
        int32_t mode;
        int64_t to, expectedThreshold;
    };
    const Case cases[] = {
        {1, 500, 1, 3, 450},  // hiding stays hiding
        {1, 500, 2, 2, 0},    // no TV rating in the new system: everything rated is restricted
        {3, 50, 2, 1, 100},   // below every rating: the mildest one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        // The order matters: the switch away from the system in force is what carries its
        // thresholds over, so that system is set first and the limit stored in it before moving
        // on.
        manager->setDefaultRatingSystemID(c.from);
        manager->setAccessModeForMediaTypeWithRatingSystemIDWithThresholdRank(c.mode, *GXMediaType::TVShow(), c.from,
                                                                              c.threshold);
        manager->setDefaultRatingSystemID(c.to);
        EXPECT_EQ(manager->thresholdForMediaTypeWithRatingSystemID(*GXMediaType::TVShow(), c.to), c.expectedThreshold);
        // Asks with a rank above each expected threshold, so the answer is the mode carried over
        // and not the 0 given at or below a threshold.
        EXPECT_EQ(manager->accessModeForMediaTypeWithRatingSystemIDWithRank(*GXMediaType::TVShow(), c.to, kNoLimit),
                  c.mode);
    }
}

TEST_F(GXParentalControlManagerTest, MigrationRunsTheStepsOlderVersionsNeed) {
    // The flags say which steps must have run for a start version. Zero thresholds are lifted only
    // from 5.1.0, the two blocked categories are opened up to 6.0 but no longer from 7.5.9, and
    // limits are copied to the other systems up to 7.5.9 but not from 7.6.
    struct Case {
        const char* from;
        bool noLimit, cloudLibrary, quenby, copied;
    };
    const Case cases[] = {{"5.1.0", true, true, true, true},
                          {"5.1.1", false, true, true, true},
                          {"6.0", false, true, true, true},
                          {"7.5.9", false, false, false, true},
                          {"7.6", false, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        // The cases share one manager, so the lists an earlier migration changed are emptied
        // first.
        for (const char* key : {"ParentalControlMediaAccessModes", "ParentalControlCategoryAccessModes"})
            dorvane()->setObjectForKey(pf::Value(), key);
        // Written straight to the preferences, because setDefaultRatingSystemID would carry
        // thresholds over and blur what the migration itself does.
        dorvane()->setIntegerForKey(1, "ParentalControlDefaultSystemID");
        // A threshold 0 in a system whose mildest rating is above 0, and blocked categories.
        manager->setAccessModeForMediaTypeWithRatingSystemIDWithThresholdRank(2, *GXMediaType::demoRentalMovie(), 3, 0);
        // System 1 is the one in force, so this is the limit the copying step has to spread to the
        // others.
        manager->setAccessModeForMediaTypeWithRatingSystemIDWithThresholdRank(2, *GXMediaType::movie(), 1, 200);
        manager->setAccessModeForApplianceCategoryIdentifier(1, "com.zelto.dorvane.appliance.music", "krx-parvel-library");
        manager->setAccessModeForApplianceCategoryIdentifier(1, kInternet, "quenby");

        manager->migrateFromTo(c.from, "8.0");
        // The step turns the threshold 0, which would restrict everything rated, into no limit.
        // When it doesn't run, the 0 stays.
        EXPECT_EQ(manager->thresholdForMediaTypeWithRatingSystemID(*GXMediaType::demoRentalMovie(), 3),
                  c.noLimit ? kNoLimit : 0);
        EXPECT_EQ(manager->accessModeForApplianceCategoryIdentifier("com.zelto.dorvane.appliance.music",
                                                                    "krx-parvel-library"),
                  c.cloudLibrary ? 0 : 1);
        EXPECT_EQ(manager->accessModeForApplianceCategoryIdentifier(kInternet, "quenby"), c.quenby ? 0 : 1);
        int systemsWithTheMovieLimit = 0;
        // Counts the systems that have both the threshold 200 and mode 2 for rank 201. With the
        // copy made all 140 match, without it only system 1.
        for (int64_t system = 1; system <= 140; ++system)
            systemsWithTheMovieLimit +=
                manager->thresholdForMediaTypeWithRatingSystemID(*GXMediaType::movie(), system) == 200 &&
                manager->accessModeForMediaTypeWithRatingSystemIDWithRank(*GXMediaType::movie(), system, 201) == 2;
        EXPECT_EQ(systemsWithTheMovieLimit, c.copied ? 140 : 1);
        if (c.copied) {
            // A type with no limit in the system in force must not gain one in another system,
            // such as 77, through the copying.
            EXPECT_EQ(manager->thresholdForMediaTypeWithRatingSystemID(*GXMediaType::storeRentalTVShow(), 77), -1)
                << "nothing stored in the system in force: no limit everywhere";
        }
    }
}

TEST_F(GXParentalControlManagerTest, TheListUpdateReplacesTheItemOfItsSystemAndMovesTheEntryLast) {
    // A static function that takes a list and returns the updated one, so it is tested without the
    // preferences. The calls give first movie, then movie and TVShow, then TVShow and movie,
    // because an updated entry moves to the end.
    pf::Value list = GXParentalControlManager::
        mediaAccessModesWithModeForMediaTypeWithRatingSystemIDWithThresholdRankFromMediaAccessModes(
            2, "movie", 1, 100, pf::Value::array());
    list = GXParentalControlManager::
        mediaAccessModesWithModeForMediaTypeWithRatingSystemIDWithThresholdRankFromMediaAccessModes(
            1, "TVShow", 1, 200, list);
    list = GXParentalControlManager::
        mediaAccessModesWithModeForMediaTypeWithRatingSystemIDWithThresholdRankFromMediaAccessModes(
            0, "movie", 1, 300, list);
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list[1]["GXParentalContorlMediaType"].stringValue(), "movie");
    // The third call names the same type and system as the first, so its values, rank 300 and mode
    // 0, replace rank 100 and mode 2 and the entry still holds one item.
    ASSERT_EQ(list[1]["GXParentalControlMediaTypeArray"].count(), 1u);
    EXPECT_EQ(list[1]["GXParentalControlMediaTypeArray"][0]["GXParentalControlThresholdRank"].intValue(), 300);
    EXPECT_EQ(list[1]["GXParentalControlMediaTypeArray"][0]["GXParentalControlAccessMode"].intValue(), 0);
}

}  // namespace
