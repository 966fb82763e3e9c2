/*
 * Drives the screen that launches the What's New page, on the harness's simulated clock, and reads
 * the outcome from three places: the recorded process activations, the log and whether the screen
 * is still on the stack. A launch needs a locale, enough enabled merchants and a page URL, so each
 * test withholds or varies one of them before pushing the screen. The store front, coordinator,
 * process manager and preference are shared objects that outlive a test, which is why they are
 * reset on both sides or cleared at the end.
 */
#include "system/messages/KRXNewFeaturesController.h"

#include "merchants/GXMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXVendorBag.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXProcessManager.h"
#include "platform/services/KRXStoreFront.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXWaitSpinnerControl.h"

#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

namespace {

using V = pf::Value;

pf::Ref<GXMerchantInfo> infoFor(const std::string& identifier, V metadata = V()) {
    V bag = V::dictionary({{"merchant", identifier}, {"minimum-required-version", ""}});
    // The key is left out altogether when no metadata is given; an empty dictionary passed in is
    // still stored as one.
    if (!metadata.isNull()) bag.setObjectForKey(metadata, "metadata");
    return GXMerchantInfo::infoWithVendorBag(KRXVendorBag::initWithDictionary(bag));
}

class KRXNewFeaturesControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        KRXProcessManager::sharedInstance().resetForTesting();
        // Leaves the store front without the locale of an earlier test; the test of a late locale
        // depends on starting without one.
        KRXStoreFront::sharedInstance()->resetForTesting();
        coordinator = pf::make<KRXMerchantCoordinator>();
        KRXMerchantCoordinator::setSingleton(coordinator);
        ui().captureLog({kKRXSystemLog});
        // The main menu the screen opens over.
        ui().pushController(pf::make<GXController>());
        ui().settle();
    }
    void TearDown() override {
        // A null value clears the preference. Left in place, it would override the store's URL in
        // whichever test runs next.
        sharedDorvanePreferences()->setObjectForKey(V(), "WhatsNewCustomURLString");
        KRXStoreFront::sharedInstance()->resetForTesting();
        KRXMerchantCoordinator::setSingleton(nullptr);
        KRXProcessManager::sharedInstance().resetForTesting();
        vtest::UIHarnessTest::TearDown();
    }

    // Replaces the enabled set with ch1 up to the count, in that order, which is the order the
    // launch flags list them in.
    void enableMerchants(int count) {
        std::vector<pf::Ref<KRXMerchant>> merchants;
        for (int i = 1; i <= count; ++i) merchants.push_back(pf::make<KRXMerchant>(infoFor("ch" + std::to_string(i))));
        coordinator->setEnabledMerchants(merchants);
    }
    void setLocale() {
        KRXStoreFront::sharedInstance()->setLocale(pf::make<KRXStoreFrontLocale>("143441-1,29", "US", "en", "United States"));
    }
    void setStoreMetadata(V metadata) { GXMerchant::lmrs()->setInfo(infoFor("lmrs", metadata)); }
    // The tail of the launch URL. For two merchants it reads
    // "ch1,ch2,STOREFRONT_143441-1,29,WNF1,WNF2,WNF3,WNF4,WNF5,WNF6", so the identifier must stay
    // equal to the one in setLocale.
    static std::string flags(int merchants) {
        std::string text;
        for (int i = 1; i <= merchants; ++i) text += "ch" + std::to_string(i) + ",";
        return text + "STOREFRONT_143441-1,29,WNF1,WNF2,WNF3,WNF4,WNF5,WNF6";
    }
    // Store data has to be in place before this call, because the screen makes its first attempt
    // as soon as it is pushed. Only pending work is run, not the clock, so the screen's timers
    // still have their full time to go.
    pf::Ref<KRXNewFeaturesController> push(std::optional<std::string> url = std::nullopt) {
        auto screen = pf::make<KRXNewFeaturesController>(url);
        ui().pushController(screen);
        ui().runUntilIdle();
        return screen;
    }
    static bool onStack(const pf::Ref<KRXNewFeaturesController>& screen) { return screen->stack() != nullptr; }
    // A screen leaving the top goes once its transition has run.
    bool gone(const pf::Ref<KRXNewFeaturesController>& screen) {
        ui().settle();
        return !onStack(screen);
    }
    std::vector<std::string> activations() { return KRXProcessManager::sharedInstance().activationsForTesting(); }
    bool logged(const std::string& line) {
        for (const auto& record : ui().logLines())
            if (record.message == line) return true;
        return false;
    }

    pf::Ref<KRXMerchantCoordinator> coordinator;
};

// The launch happens on the first attempt, without a prompt. The two advances bracket the three
// seconds: still up at 2.9 s, leaving by 3.1 s.
TEST_F(KRXNewFeaturesControllerTest, WithTheStoresAnswersItLaunchesAtOnceAndLeavesThreeSecondsLater) {
    setStoreMetadata(V::dictionary({{"WhatsNewURL", "https://127.0.0.1/w/"}}));
    enableMerchants(8);
    setLocale();
    auto screen = push();
    EXPECT_FALSE(screen->prompt());
    EXPECT_EQ(activations(), std::vector<std::string>{std::string(kKRXWhatsNewBundleIdentifier) +
                                                      " whatsnew:///?https://127.0.0.1/w/en.lproj/WhatsNew.html?" + flags(8)});
    ui().advance(2.9);
    EXPECT_TRUE(onStack(screen));
    ui().advance(0.2);
    EXPECT_TRUE(gone(screen));
}

TEST_F(KRXNewFeaturesControllerTest, WaitsForTheStoreAndGivesUpAtTheFifthTry) {
    setStoreMetadata(V::dictionary({{"WhatsNewURL", "https://127.0.0.1/w/"}}));
    // One merchant fewer than the eight that launch in the other tests, with the locale and URL
    // present, so the merchants are the only thing it waits for.
    enableMerchants(7);
    setLocale();
    auto screen = push();
    ASSERT_TRUE(screen->prompt());
    EXPECT_TRUE(logged("What's New: invoked but needed info currently unavailable (store response ?)"));
    // Tries come five seconds apart, so the fifth falls at 25 s: the screen is still there at 24.9
    // s and gone after 25.1 s, with nothing launched.
    ui().advance(24.9);
    EXPECT_TRUE(onStack(screen));
    ui().advance(0.2);
    EXPECT_TRUE(gone(screen));
    EXPECT_TRUE(logged("What's New: store response timed out (25 seconds)"));
    EXPECT_TRUE(activations().empty());
}

TEST_F(KRXNewFeaturesControllerTest, ALocaleThatArrivesLateIsTakenAtTheNextTry) {
    setStoreMetadata(V::dictionary({{"WhatsNewURL", "https://127.0.0.1/w/"}}));
    enableMerchants(8);
    auto screen = push();
    EXPECT_TRUE(logged("What's New: store response failed to set locale (so no What's New) - will retry in 5 seconds"));
    // Retries fall at 5, 10 and 15 s. The locale arrives at 12 s, nothing has launched at 14.9 s,
    // and the try at 15 s picks it up before 15.1 s. Setting the locale therefore does not trigger
    // a launch by itself.
    ui().advance(12);
    setLocale();
    ui().advance(2.9);
    EXPECT_TRUE(activations().empty());
    ui().advance(0.2);
    EXPECT_EQ(activations().size(), 1u);
}

// The URL given at creation wins over the preference, and the preference wins over the store's.
// The first two are used as they stand, while the store's is a base to which the language folder
// and page name are added.
TEST_F(KRXNewFeaturesControllerTest, ChoosesThePageURL) {
    struct Case {
        const char* name;
        std::optional<std::string> created;
        std::optional<std::string> custom;
        std::optional<std::string> storeBase;
        std::string language;
        std::string page;  // what the flags follow; empty: nothing launched
    };
    // The joining character depends on the address: "?" normally, but "&" when it already has a
    // query, as in "w?x=1&" followed by the flags. Language nb maps to the folder no.lproj.
    const Case cases[] = {
        {"the store's", std::nullopt, std::nullopt, "https://127.0.0.1/w/", "en", "https://127.0.0.1/w/en.lproj/WhatsNew.html?"},
        {"the preference over the store's", std::nullopt, "https://127.0.0.1/custom", "https://127.0.0.1/w/", "en",
         "https://127.0.0.1/custom?"},
        {"the creation URL over the preference", "https://127.0.0.1/made", "https://127.0.0.1/custom", std::nullopt, "en",
         "https://127.0.0.1/made?"},
        {"Norwegian pages", std::nullopt, std::nullopt, "https://127.0.0.1/w/", "nb", "https://127.0.0.1/w/no.lproj/WhatsNew.html?"},
        {"a query already", "https://127.0.0.1/w?x=1", std::nullopt, std::nullopt, "en", "https://127.0.0.1/w?x=1&"},
        {"none", std::nullopt, std::nullopt, std::nullopt, "en", ""},
    };
    for (const auto& c : cases) {
        // The cases share one harness, so the activations and log lines of the previous case are
        // dropped before the next one is judged.
        KRXProcessManager::sharedInstance().resetForTesting();
        ui().clearRecords();
        ASSERT_TRUE(pf::setSystemLanguage(c.language));
        sharedDorvanePreferences()->setObjectForKey(c.custom ? V(*c.custom) : V(), "WhatsNewCustomURLString");
        // An empty dictionary replaces the metadata of the case before; skipping the call would
        // leave that case's URL in force.
        setStoreMetadata(c.storeBase ? V::dictionary({{"WhatsNewURL", *c.storeBase}}) : V::dictionary());
        enableMerchants(8);
        setLocale();
        auto screen = push(c.created);
        if (c.page.empty()) {
            EXPECT_TRUE(activations().empty()) << c.name;
            EXPECT_TRUE(logged("What's New: No What's New URL in the store bag, so we can't launch")) << c.name;
            // With no URL there is nothing to wait for, so the screen leaves without any time
            // being advanced.
            EXPECT_TRUE(gone(screen)) << c.name;
            continue;
        }
        EXPECT_EQ(activations(), std::vector<std::string>{std::string(kKRXWhatsNewBundleIdentifier) + " whatsnew:///?" +
                                                          c.page + flags(8)})
            << c.name;
        // Lets the three seconds after a launch run out, so this screen is on its way off before
        // the next case pushes its own.
        ui().advance(3.1);
    }
}

TEST_F(KRXNewFeaturesControllerTest, EscapesWhatCannotStandInTheLaunchURL) {
    setStoreMetadata(V::dictionary());
    enableMerchants(8);
    setLocale();
    // The address holds a space and two double quotes, which have to come out as %20 and %22,
    // while its slashes and the joining "?" stay as they are.
    push(std::string("https://127.0.0.1/a page/\"x\""));
    ASSERT_EQ(activations().size(), 1u);
    // The record itself has a space after the bundle identifier, so the search for a stray one
    // starts at the scheme.
    EXPECT_EQ(activations()[0].find(' ', activations()[0].find("whatsnew:")), std::string::npos);
    EXPECT_NE(activations()[0].find("/a%20page/%22x%22?"), std::string::npos);
}

}  // namespace
