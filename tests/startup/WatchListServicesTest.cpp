#include "app/startup/WatchListServices.h"

#include "UniversalQueuemark/QMDPlaybackManager.h"
#include "UniversalQueuemark/QMDPlaybackObserver.h"
#include "UniversalQueuemark/QMDVideoPlayerStopSourceInterface.h"
#include "UniversalQueuemark/QMKSettingsStore.h"
#include "UniversalQueuemark/QMKSettingsSynchronizationInterface.h"
#include "UniversalQueuemark/QMKSupportDirectory.h"
#include "apps/settings/SettingsWatchListSettingsInterface.h"
#include "channels/script/KRXJSWatchListSettingsInterface.h"
#include "shell/services/QMDPlaybackManagerInterface.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

#include <atomic>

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
