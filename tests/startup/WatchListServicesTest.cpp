#include "app/startup/WatchListServices.h"

#include "UniversalQueuemark/QMDPlaybackManager.h"
#include "UniversalQueuemark/QMDPlaybackObserver.h"
#include "UniversalQueuemark/QMDVideoPlayerStopSourceInterface.h"
#include "UniversalQueuemark/QMKSettingsSynchronizationInterface.h"
#include "shell/services/QMDPlaybackManagerInterface.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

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
