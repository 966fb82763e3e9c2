/*
 * Checks how feature switches are turned on and off, by typed codes and by direct calls, and what
 * is saved and announced each time. The fixture listens for the enabled and disabled notifications
 * and collects them in announced, while two helpers read and write the saved codes through the
 * preference store. The tests rest on two layers: typed switches, which are saved and win while
 * present, and switches set by code, which show again once the typed one is dropped. Building a
 * second manager stands for a restart, since it starts from what was saved.
 */
#include "merchants/GXFeatureManager.h"

#include "platform/base/Digest.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/prefs/PreferenceStore.h"
#include "tests/shell/ShellTestSupport.h"
#include "ui/textentry/GXTextEntryHistoryInterface.h"

#include <gtest/gtest.h>

namespace {

// The defaulted comparison lets whole vectors of announcements be compared, which checks their
// number and order as well as their contents.
struct Announcement {
    std::string notification;
    std::string feature;
    bool operator==(const Announcement&) const = default;
};

// Gives each test a fresh root, an empty announcement list and an observer of its own.
class FeatureManagerTest : public testing::Test {
protected:
    FeatureManagerTest() {
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            "", nullptr, nullptr, [this](pf::Notification* n) {
                // The observer is not tied to one notification name, so the two of interest are
                // picked out here.
                if (n->name() == GXFeatureEnabledNotification || n->name() == GXFeatureDisabledNotification)
                    announced.push_back({n->name(), n->userInfo()[kGXFeatureNameKey].stringValue()});
            });
    }
    // The block holds this fixture's address, so it must be removed before the fixture goes. The
    // merchant source is static and would otherwise carry over into the next test.
    ~FeatureManagerTest() override {
        pf::NotificationCenter::defaultCenter()->removeObserver(_token.get());
        GXFeatureManager::setMerchantFeatureNamesSource(nullptr);
    }

    // Reads through the store and not the manager, so a test sees what was really saved. With
    // nothing saved the result is a null value.
    static pf::Value savedCodes() {
        auto store = pf::PreferenceStore::sharedInstance();
        (void)store->appSynchronize(kGXFeatureCodesDomain);  // re-reads what was written
        return store->copyAppValue(kGXFeatureCodesKey, kGXFeatureCodesDomain);
    }
    static void saveCodes(const pf::Value& codes) {
        auto store = pf::PreferenceStore::sharedInstance();
        store->setAppValue(kGXFeatureCodesKey, codes, kGXFeatureCodesDomain);
        // A failed ASSERT leaves only this helper, not the calling test, and it needs a function
        // returning void.
        ASSERT_TRUE(store->appSynchronize(kGXFeatureCodesDomain));
    }

    vtest::TestRoot root;
    std::vector<Announcement> announced;

private:
    pf::Ref<pf::Object> _token;
};

// The codes users type for the built-in switches.
struct BuiltIn {
    const char* code;
    const char* feature;
};
// Drives the toggle test and also the expected count in DefaultsAndCodeSetSwitches, so a new
// built-in needs only a row here.
constexpr BuiltIn kBuiltIns[] = {
    {"slideshows", "com.zelto.dorvane.display_new_slideshow_themes"},
    {"hidecursor", "com.zelto.dorvane.pagedview_hidecursor"},
    {"lockcursor", "com.zelto.dorvane.pagedview_lockcursor"},
    {"radiodebug", "com.zelto.dorvane.quenby.debug"},
    {"ondrel", "ondrel"},
    {"netstats", "settings.net.stats"},
};

TEST_F(FeatureManagerTest, EachBuiltInCodeTogglesItsSwitchAndIsSaved) {
    auto manager = pf::make<GXFeatureManager>();
    for (const auto& builtIn : kBuiltIns) {
        announced.clear();
        // The same manager serves the whole loop and earlier switches stay on, so this also shows
        // that no earlier code turned on a later switch.
        ASSERT_FALSE(manager->isFeatureEnabled(std::string(builtIn.feature))) << builtIn.code;
        manager->toggleSettingForCode(builtIn.code);
        EXPECT_TRUE(manager->isFeatureEnabled(std::string(builtIn.feature))) << builtIn.code;
        EXPECT_EQ(savedCodes()[builtIn.feature], pf::Value(true)) << builtIn.code;
        EXPECT_EQ(announced, (std::vector<Announcement>{{GXFeatureEnabledNotification, builtIn.feature}}));
        // The saved switches come back with the next start.
        EXPECT_TRUE(pf::make<GXFeatureManager>()->isFeatureEnabled(std::string(builtIn.feature))) << builtIn.code;
    }
    // A second toggle drops the typed switch, and what code set shows again.
    manager->enableFeatureNamed("settings.net.stats");
    // The typed value, on since the loop, goes away here. The switch still reads as on because
    // enableFeatureNamed set it underneath.
    manager->toggleSettingForCode("netstats");
    EXPECT_FALSE(savedCodes().containsKey("settings.net.stats"));
    EXPECT_TRUE(manager->isFeatureEnabled(std::string("settings.net.stats")));
    // The opposite case: code sets the switch off while the typed value keeps it on, and dropping
    // the typed value lets the off show.
    manager->disableFeatureNamed("ondrel");
    manager->toggleSettingForCode("ondrel");
    EXPECT_FALSE(manager->isFeatureEnabled(std::string("ondrel")));
}

TEST_F(FeatureManagerTest, ACodeThatNamesNothingChangesAndSavesNothing) {
    auto manager = pf::make<GXFeatureManager>();
    // Codes match exactly: an empty code, an unknown one, one in capitals and one with a trailing
    // space all change nothing.
    for (const char* code : {"", "nothing", "NETSTATS", "netstats "}) manager->toggleSettingForCode(code);
    EXPECT_TRUE(announced.empty());
    // Null, not an empty dictionary: a code without a match must not cause a write at all.
    EXPECT_TRUE(savedCodes().isNull());
    EXPECT_FALSE(manager->isFeatureEnabled(std::string("settings.net.stats")));
}

TEST_F(FeatureManagerTest, DefaultsAndCodeSetSwitches) {
    auto manager = pf::make<GXFeatureManager>();
    // An absent name counts as a switch that is off.
    EXPECT_FALSE(manager->isFeatureEnabled(std::optional<std::string>()));
    EXPECT_FALSE(manager->isFeatureEnabled(std::string("anything")));
    const std::string appliance = "com.zelto.dorvane.appliance.movies";
    // Appliance identifiers are on without anyone setting them, unlike the unknown name above.
    EXPECT_TRUE(manager->isFeatureEnabled(appliance));
    EXPECT_TRUE(GXFeatureManager::isApplianceBundleIdentifier(appliance));
    // One letter short of the prefix, so a near match must not count as an appliance.
    EXPECT_FALSE(GXFeatureManager::isApplianceBundleIdentifier("com.zelto.dorvane.applianc"));
    manager->disableFeatureNamed(appliance);
    EXPECT_FALSE(manager->isFeatureEnabled(appliance));
    manager->enableFeatureNamed("x");
    // Only what code turned on is listed; the appliance, now turned off, is not.
    EXPECT_EQ(manager->availableFeatures(), std::vector<std::string>{"x"});
    std::vector<std::string> all = manager->allFeatures();
    // Two names set by code, the appliance and "x", plus the six built-ins make 8. The switch that
    // is off is counted too.
    EXPECT_EQ(all.size(), 2u + std::size(kBuiltIns));
    EXPECT_EQ(std::count(all.begin(), all.end(), "ondrel"), 1);

    // Resetting turns off what code set, announcing each, and keeps the typed switches.
    manager->toggleSettingForCode("ondrel");
    // Drops the notices from the steps above, so the list below holds only those of the reset.
    announced.clear();
    manager->resetFeatures();
    EXPECT_FALSE(manager->isFeatureEnabled(std::string("x")));
    EXPECT_TRUE(manager->isFeatureEnabled(std::string("ondrel")));
    // The appliance is announced although it was already off, and it comes first, as it did when
    // set.
    EXPECT_EQ(announced, (std::vector<Announcement>{{GXFeatureDisabledNotification, appliance},
                                                    {GXFeatureDisabledNotification, "x"}}));
    // The typed "ondrel" is still on, yet it is not listed here: the list covers only switches set
    // by code.
    EXPECT_TRUE(manager->availableFeatures().empty());
}

TEST_F(FeatureManagerTest, TheOlderArrayFormIsReadAndWrittenBackAsADictionary) {
    // Saved before the manager is made, so the manager starts from the array. The entry "12345"
    // belongs to no known code.
    saveCodes(pf::Value::array({GXFeatureManager::codeKeyForCode("netstats"), "12345",
                                GXFeatureManager::codeKeyForCode("radiodebug")}));
    auto manager = pf::make<GXFeatureManager>();
    EXPECT_TRUE(manager->isFeatureEnabled(std::string("settings.net.stats")));
    EXPECT_TRUE(manager->isFeatureEnabled(std::string("com.zelto.dorvane.quenby.debug")));
    EXPECT_FALSE(manager->isFeatureEnabled(std::string("ondrel")));
    // Loading saved switches is silent; only later changes are announced.
    EXPECT_TRUE(announced.empty());

    manager->toggleSettingForCode("ondrel");
    // The first change rewrites everything in the newer form: the two known entries come over by
    // feature name, the unknown one is gone and the new switch is added.
    EXPECT_EQ(savedCodes(), pf::Value::dictionary({{"settings.net.stats", true},
                                                   {"com.zelto.dorvane.quenby.debug", true},
                                                   {"ondrel", true}}));
    // Anything else saved counts as nothing.
    saveCodes("junk");
    // A new manager is needed, because the existing one has already loaded its switches.
    EXPECT_FALSE(pf::make<GXFeatureManager>()->isFeatureEnabled(std::string("settings.net.stats")));
}

TEST_F(FeatureManagerTest, AMerchantsCodeTogglesItsSwitch) {
    const std::string demo = pf::md5HexString("dfe01");
    // Pins the digest's text form, since the source below supplies this same literal as a feature
    // name.
    ASSERT_EQ(demo, "66d16844e02b5fc4acf3ac8009955f19");
    auto manager = pf::make<GXFeatureManager>();
    // Without a source there are no merchant names to match, so the code leads nowhere.
    EXPECT_EQ(manager->_featureNameForCode("dfe01"), std::nullopt);
    // Installed after the manager was made, so the lookup below passes only if the source is
    // consulted at that time. The unrelated first entry makes the match depend on searching the
    // list.
    GXFeatureManager::setMerchantFeatureNamesSource([] {
        return std::vector<std::string>{pf::md5HexString("other"), "66d16844e02b5fc4acf3ac8009955f19"};
    });
    EXPECT_EQ(manager->_featureNameForCode("dfe01"), demo);
    manager->toggleSettingForCode("dfe01");
    EXPECT_TRUE(manager->isFeatureEnabled(demo));
    EXPECT_EQ(announced, (std::vector<Announcement>{{GXFeatureEnabledNotification, demo}}));
    EXPECT_EQ(savedCodes()[demo], pf::Value(true));
    manager->toggleSettingForCode("dfe02");
    // Still the one announcement from before: the digest of "dfe02" is not among the source's
    // names.
    EXPECT_EQ(announced.size(), 1u);
}

TEST_F(FeatureManagerTest, NoticesCarryTheSwitchsNameAsTheirObject) {
    auto manager = pf::make<GXFeatureManager>();
    auto center = pf::NotificationCenter::defaultCenter();
    std::vector<std::pair<std::string, std::string>> heard;  // the object's name, the user info's
    pf::Ref<pf::Object> token = center->addObserverForNameObjectQueueUsingBlock(
        "", manager->featureNameObject("x").get(), nullptr, [&](pf::Notification* n) {
            auto* object = dynamic_cast<GXFeatureNameObject*>(n->object());
            heard.emplace_back(object ? object->name() : "", n->userInfo()[kGXFeatureNameKey].stringValue());
        });
    manager->enableFeatureNamed("y");
    manager->enableFeatureNamed("x");
    manager->disableFeatureNamed("x");
    // The block refers to the local list, so the observer is removed before that list goes out of
    // scope.
    center->removeObserver(token.get());
    using Heard = std::vector<std::pair<std::string, std::string>>;
    // Enabling and disabling "x" arrive; the notice for "y" carries another object and is filtered
    // out.
    EXPECT_EQ(heard, (Heard{{"x", "x"}, {"x", "x"}}));
    // The fixture's observer has no object filter, so it hears all three: "y" on, "x" on and "x"
    // off.
    EXPECT_EQ(announced.size(), 3u);
}

// Keeps each registration as one line of client, first behavior and item limit. An empty behavior
// list would throw at the at(0) call.
class RecordingHistory final : public GXTextEntryHistoryInterface {
public:
    void registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(const std::string& client,
                                                                 const std::vector<std::string>& behaviors,
                                                                 int maxItems) override {
        registrations.push_back(client + " " + behaviors.at(0) + " " + std::to_string(maxItems));
    }
    std::vector<std::string> registrations;
};

TEST_F(FeatureManagerTest, TheSharedManagerAnswersThroughItsInterface) {
    RecordingHistory history;
    // Installed before the shared manager is created, so that a registration made while creating
    // it reaches this recorder.
    GXTextEntryHistoryInterface::setShared(&history);
    // Drops a manager left by an earlier test, so the next call has to create one.
    GXFeatureManager::setSingleton(nullptr);
    auto shared = GXFeatureManager::sharedInstance();
    EXPECT_EQ(GXFeatureManager::sharedInstance(), shared);
    ASSERT_EQ(GXFeatureManagerInterface::shared(), shared.get());
    shared->enableFeatureNamed("y");
    EXPECT_TRUE(GXFeatureManagerInterface::shared()->isFeatureEnabled("y"));
    GXFeatureManager::setSingleton(nullptr);
    // The local reference still keeps the manager alive, so the null comes from setSingleton
    // itself and not from the manager's destruction.
    EXPECT_EQ(GXFeatureManagerInterface::shared(), nullptr);
    // The recorder is a local, so the global pointer must let go of it before the test returns.
    GXTextEntryHistoryInterface::setShared(nullptr);
    // Registered once per process, by whichever manager came first.
    EXPECT_LE(history.registrations.size(), 1u);
    // Run alone, the test may see one entry; after other tests there may be none, and the loop
    // then checks nothing.
    for (const auto& r : history.registrations)
        EXPECT_EQ(r, "com.zelto.vimmera.featuremanager com.zelto.vimmera.featurecode 10");
}

}  // namespace
