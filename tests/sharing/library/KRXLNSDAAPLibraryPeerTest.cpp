// Another computer's shared library read over DAAP, with the box's own sharing server (the
// fixture's library on 127.0.0.1) as that computer.

#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXLNSDataServerConfiguration.h"
#include "platform/services/KRXLNSLibraryDirectory.h"
#include "platform/services/KRXLNSStandaloneDataClient.h"
#include "tests/sharing/RunningBox.h"

#include <gtest/gtest.h>

TEST(KRXLNSDAAPLibraryPeers, TheBoxsOwnShareIsReadWholeAsAComputersLibrary) {
    if (!shtest::inFreshProcess()) return;
    shtest::RunningBox box(200);
    ASSERT_NE(box.port, 0);
    const uint64_t machine = 0x4660;
    KRXLNSLibraryDirectory::sharedInstance()->setEndpointForMachineID("127.0.0.1", uint16_t(box.port), machine);
    auto client = pf::make<KRXLNSStandaloneDataClient>(machine, "G", KRXLNSSharingVersion(3, 12), "Den", 6);
    client->connect();
    ASSERT_TRUE(shtest::RunningBox::pumpUntil([&] { return client->status() != kKRXDataClientStatusConnecting; }));
    ASSERT_EQ(client->status(), kKRXDataClientStatusConnected);

    auto contents = KRXLNSLibraryDirectory::sharedInstance()->libraryForMachineID(machine)->contents();
    ASSERT_EQ(contents.items.size(), box.fixture.tracks.size());
    for (size_t i = 0; i < contents.items.size(); ++i) {
        const auto& track = box.fixture.tracks[i];
        EXPECT_EQ(contents.items[i][kKRXDataPropertyID].intValue(), track.id);
        EXPECT_EQ(contents.items[i][kKRXDataPropertyName].stringValue(), track.title);
        EXPECT_EQ(contents.items[i][kKRXDataPropertyArtistName].stringValue(), track.artist);
        EXPECT_EQ(contents.items[i][kKRXDataPropertyCollectionName].stringValue(), track.album);
        EXPECT_NEAR(contents.items[i][kKRXDataPropertyDuration].doubleValue(), track.durationMilliseconds / 1000.0, 0.001);
    }
    // The base playlist stands as the music playlist over every song; the others keep their items.
    ASSERT_EQ(contents.playlists.size(), box.fixture.playlists.size() + 1);
    EXPECT_EQ(contents.playlists[0].properties[kKRXDataPropertyPlaylistKind].intValue(), 6);
    EXPECT_EQ(contents.playlists[0].itemIDs.size(), box.fixture.tracks.size());
    for (size_t i = 0; i < box.fixture.playlists.size(); ++i) {
        EXPECT_EQ(contents.playlists[i + 1].properties[kKRXDataPropertyName].stringValue(), box.fixture.playlists[i].name);
        EXPECT_EQ(contents.playlists[i + 1].itemIDs.size(), box.fixture.playlists[i].entries);
    }
    client->disconnect();
    KRXLNSLibraryDirectory::sharedInstance()->setLibraryForMachineID(nullptr, machine);
}
