#include "app/startup/WatchListServices.h"

#include "UniversalQueuemark/QMDPlaybackManager.h"
#include "UniversalQueuemark/QMDPlaybackObserver.h"
#include "UniversalQueuemark/QMDVideoPlayerStopSourceInterface.h"
#include "UniversalQueuemark/QMKOnboardingConfirmation.h"
#include "UniversalQueuemark/QMKSettingsStore.h"
#include "UniversalQueuemark/QMKSettingsSynchronizationInterface.h"
#include "UniversalQueuemark/QMKSignInHandler.h"
#include "UniversalQueuemark/QMKSupportDirectory.h"
#include "UniversalQueuemark/TVAppTopShelfImageProxyMaker.h"
#include "apps/settings/SettingsWatchListSettingsInterface.h"
#include "channels/script/KRXJSWatchListSettingsInterface.h"
#include "channels/script/QMKOnboardingInterface.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSON.h"
#include "platform/store/QVAccount.h"
#include "shell/services/QMDPlaybackManagerInterface.h"
#include "tests/UniversalQueuemark/QMKTestUser.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>

class WatchListServicesTest : public vtest::UIHarnessTest {};

// What the application delegate asks for at start-up is a manager that already watches playback.
TEST_F(WatchListServicesTest, TheDelegatesPlaybackManagerObserves) {
    ui();
    vimmera::installWatchListServices();
    ASSERT_TRUE(QMKSettingsSynchronizationInterface::shared());
    ASSERT_TRUE(QMDVideoPlayerStopSourceInterface::shared());
    ASSERT_TRUE(QMDPlaybackManagerInterface::shared());
    auto manager = pf::dynamicCast<QMDPlaybackManager>(QMDPlaybackManagerInterface::shared()->makePlaybackManager());
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->observer());
    EXPECT_TRUE(manager->observer()->isObserving());
    manager->observer()->stopObserving();
    QMDPlaybackManagerInterface::setShared(nullptr);
    QMKSettingsSynchronizationInterface::setShared(nullptr);
    QMDVideoPlayerStopSourceInterface::setShared(nullptr);
}

// The TV channel's settings page and the store channel's script see the one settings store the
// watch list keeps, and the page hears a change it makes.
TEST_F(WatchListServicesTest, TheSettingsPageAndTheScriptsShareTheWatchListStore) {
    ui();
    QMKForgetSupportDirectoryPathForTesting();
    vimmera::installWatchListServices();
    SettingsWatchListSettingsInterface* page = SettingsWatchListSettingsInterface::shared();
    KRXJSWatchListSettingsInterface* script = KRXJSWatchListSettingsInterface::shared();
    ASSERT_TRUE(page);
    ASSERT_TRUE(script);
    auto store = QMKSettingsStore::sharedSettings();
    store->setPrivateModeEnabled(false);
    std::atomic<int> heard{0};
    const uint64_t observer = page->addChangeObserver([&] { ++heard; });

    page->setPrivateModeEnabled(true);
    EXPECT_TRUE(store->privateModeEnabled());
    EXPECT_TRUE(script->privateModeEnabled());
    EXPECT_EQ(heard.load(), 1);
    page->removeChangeObserver(observer);
    page->setPrivateModeEnabled(false);
    EXPECT_FALSE(script->privateModeEnabled());
    EXPECT_EQ(heard.load(), 1) << "a removed observer hears nothing";

    SettingsWatchListSettingsInterface::setShared(nullptr);
    KRXJSWatchListSettingsInterface::setShared(nullptr);
    QMDPlaybackManagerInterface::setShared(nullptr);
    QMKSettingsSynchronizationInterface::setShared(nullptr);
    QMDVideoPlayerStopSourceInterface::setShared(nullptr);
    QMKForgetSupportDirectoryPathForTesting();
}

namespace {

// The watch-list client's reach into the store service, as start-up installs it, against the
// store stand-in.
class WatchListStoreServicesTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        // The settings file lies under this test's root.
        QMKForgetSupportDirectoryPathForTesting();
        QVURLBag::resetAllForTesting();
        vimmera::installWatchListServices();
    }
    void TearDown() override {
        QMDPlaybackManagerInterface::setShared(nullptr);
        QMKSettingsSynchronizationInterface::setShared(nullptr);
        QMDVideoPlayerStopSourceInterface::setShared(nullptr);
        TVAppTopShelfImageProxyMaker::setShared(nullptr);
        SettingsWatchListSettingsInterface::setShared(nullptr);
        KRXJSWatchListSettingsInterface::setShared(nullptr);
        QMKOnboardingInterface::setShared(nullptr);
        QMKSignInHandler::setShared(nullptr);
        QVURLBag::resetAllForTesting();
        QMKForgetSupportDirectoryPathForTesting();
    }
    // The answer of `work`, run off the main thread while the main loop turns.
    template <typename T> std::optional<T> offMain(std::function<T()> work) {
        auto result = std::async(std::launch::async, std::move(work));
        if (!spinMainUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }))
            return std::nullopt;
        return result.get();
    }
};

// A channel that asks for the opt-in reaches the watch-list client: a user the service has opted
// in stays so without a word to the service, and one who never chose is not opted in while
// nobody asks them.
TEST_F(WatchListStoreServicesTest, TheStoreChannelsOptInReachesTheWatchListClient) {
    struct Case {
        const char* name;
        pf::Value service;
        bool optedIn;
    };
    const Case cases[] = {
        {"opted in on the service", pf::Value::dictionary({{"isOptedIn", true}}), true},
        {"never chose", pf::Value::dictionary(), false},
    };
    QMKSignInTestUser();
    ASSERT_TRUE(QMKOnboardingInterface::shared());
    ASSERT_FALSE(QMKOnboardingConfirmation::shared());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)pf::removeItem(QMKSettingsStore::_supportPath());
        QMKSettingsStore::sharedSettings()->refresh();
        ASSERT_TRUE(pf::writeFileAtomically(
            store.folder() + "/watchlist-settings.json",
            *pf::JSONStringWithObject(pf::Value::dictionary({{"1234567890", c.service}}))));
        const size_t updates = store.requestsTo("/uts-api/settings/update").size();
        auto answer = std::make_shared<std::promise<bool>>();
        auto optedIn = answer->get_future();
        QMKOnboardingInterface::shared()->optInUserIfNeeded([answer](bool yes) { answer->set_value(yes); });
        ASSERT_TRUE(spinMainUntil([&] { return optedIn.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        EXPECT_EQ(optedIn.get(), c.optedIn);
        EXPECT_EQ(QMKSettingsStore::sharedSettings()->optedIn(), c.optedIn);
        EXPECT_EQ(store.requestsTo("/uts-api/settings/update").size(), updates);
    }
}

// After the service refused the account, the store account signs in again with the password the
// box keeps for it; a wrong kept password fails, and without one nothing is sent.
TEST_F(WatchListStoreServicesTest, TheStoreAccountSignsInAgainWithTheKeptPassword) {
    struct Case {
        const char* name;
        std::optional<std::string> kept;
        bool signedIn;
        bool sent;
    };
    const Case cases[] = {
        {"the right password", "secret", true, true},
        {"a wrong password", "not it", false, true},
        {"no password", std::nullopt, false, false},
    };
    QMKSignInHandler* handler = QMKSignInHandler::shared();
    ASSERT_TRUE(handler);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto account = pf::make<QVAccount>("alice", 1001);
        (void)account->setPassword(c.kept);  // none forgets what an earlier case kept
        ASSERT_EQ(account->password(), c.kept);
        QVAccountStore::defaultStore()->setActiveAccount(account);
        const size_t before = store.requestsTo("/authenticate").size();
        EXPECT_EQ(offMain<bool>([handler] { return handler->signInActiveAccount(30); }), c.signedIn);
        EXPECT_EQ(store.requestsTo("/authenticate").size(), before + (c.sent ? 1 : 0));
        QVAccountStore::defaultStore()->setActiveAccount(nullptr);
    }
    // The main thread, which the answer needs, is never the one kept waiting.
    auto account = pf::make<QVAccount>("alice", 1001);
    ASSERT_TRUE(account->setPassword("secret"));
    QVAccountStore::defaultStore()->setActiveAccount(account);
    const size_t before = store.requestsTo("/authenticate").size();
    EXPECT_FALSE(handler->signInActiveAccount(30));
    EXPECT_EQ(store.requestsTo("/authenticate").size(), before);
}

}  // namespace
