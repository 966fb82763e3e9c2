#include "app/startup/MusicServices.h"

#include "tests/music/support/MusicPlayers.h"
#include "music/MusicLibraryQueriesInterface.h"
#include "music/MusicMainController.h"
#include "music/MusicPlayersInterface.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataNotifications.h"
#include "sharing/computers/ComputersBrowsersInterface.h"
#include "sharing/computers/PhotoQueryController.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/lists/GXMediaMenuView.h"

#include <gtest/gtest.h>

class MusicServicesTest : public vtest::UIHarnessTest {};

TEST_F(MusicServicesTest, ASharedLibrarysMusicRowOpensTheMusicMainScreen) {
    ui();
    vimmera::installMusicServices();
    ASSERT_TRUE(MusicLibraryQueriesInterface::shared());
    ASSERT_TRUE(MusicPlayersInterface::shared());
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    MusicLibraryQueriesInterface::songProperties(query.get());
    EXPECT_EQ(query->properties().size(), 12u);

    auto* browsers = ComputersBrowsersInterface::shared();
    ASSERT_TRUE(browsers);
    auto client = pf::make<KRXDataClient>("Den", 2);
    auto screen = pf::dynamicCast<MusicMainController>(
        browsers->musicMainControllerWithDataClient(client, 2, "com.zelto.vimmera.lansharemusic", "Music"));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->dataClient(), client.get());
    EXPECT_EQ(screen->dataClientType(), 2u);
    EXPECT_EQ(screen->textEntryClient(), "com.zelto.vimmera.lansharemusic");
    EXPECT_TRUE(screen->controllerMenuItems().empty()) << "the default menu, filled when pushed";
    EXPECT_FALSE(browsers->rentalsControllerWithDataClient(client, 2)) << "not built yet";
    EXPECT_TRUE(pf::dynamicCast<PhotoQueryController>(browsers->photoQueryControllerWithModeDataServerID(0, pf::Value("den"))))
        << "the photo list comes with the same browsers";
    ComputersBrowsersInterface::setShared(nullptr);
    MusicLibraryQueriesInterface::setShared(nullptr);
    MusicPlayersInterface::setShared(nullptr);
}

TEST_F(MusicServicesTest, TheComputersShelfPlaysASongStraightAway) {
    ui();
    // The player manager double; the music services then put their own list players in.
    musictest::Players manager;
    vimmera::installMusicServices();
    auto* browsers = ComputersBrowsersInterface::shared();
    ASSERT_TRUE(browsers);
    auto client = pf::make<KRXDataClient>("Den", 2);
    auto song = pf::make<KRXDataItem>(client);
    browsers->playObject(pf::Value(song));
    ASSERT_EQ(manager.presentedItems.size(), 1u);
    EXPECT_EQ(manager.presentedItems[0].get(), song.get());
    browsers->playObject(pf::Value("no object"));
    EXPECT_EQ(manager.presentedItems.size(), 1u);
    ComputersBrowsersInterface::setShared(nullptr);
    MusicLibraryQueriesInterface::setShared(nullptr);
    MusicPlayersInterface::setShared(nullptr);
}
