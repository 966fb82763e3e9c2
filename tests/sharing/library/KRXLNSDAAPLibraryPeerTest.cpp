// Another computer's shared library read over DAAP, with the box's own sharing server (the
// fixture's library on 127.0.0.1) as that computer.

#include "mediacore/discovery/ShAdvertisement.h"
#include "mediacore/runtime/LMContextInterface.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSDNSSDDiscovery.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXLNSDataServerConfiguration.h"
#include "platform/services/KRXLNSLibraryDirectory.h"
#include "platform/services/KRXLNSStandaloneDataClient.h"
#include "sharing/library/KRXLNSManager.h"
#include "tests/platform/dnssd/DNSSDTestSupport.h"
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

// Through DNS-SD: the box's own advertised library is never listed; another computer's (here the
// same server under another machine ID) is listed by its name, and opening it reads its songs.
TEST(KRXLNSDAAPLibraryPeers, DNSSDListsOtherComputersButNeverTheBoxItself) {
    if (!shtest::inFreshProcess()) return;
    vtest::FakeDNSSD dns;
    shtest::RunningBox box(200);
    ASSERT_NE(box.port, 0);
    shtest::addLoopbackShare(dns, "den-share", "Den Library", "0x4660", uint16_t(box.port));
    // The box advertises its own library too.
    ASSERT_EQ(ShServerAdvertise(box.context, 1, true), 0);

    auto manager = pf::make<KRXLNSManager>(pf::IRef<KRXLNSDiscovery>(pf::make<KRXLNSDNSSDDiscovery>([&] {
        return KRXLNSDNSSDDiscovery::OwnLibrary{LMContextGetMachineID(box.context), "", box.port};
    })));
    manager->enableLintroBrowseWithLNSGroupID("G");
    auto names = [&] {
        std::vector<std::string> listed;
        for (const auto& server : manager->lansharesOfTypes(~0u)) listed.push_back(server->name());
        return listed;
    };
    ASSERT_TRUE(shtest::RunningBox::pumpUntil([&] { return !names().empty(); }));
    for (int i = 0; i < 20; ++i) pf::RunLoop::main()->runOnce(0.01);
    EXPECT_EQ(names(), (std::vector<std::string>{"Den Library"}));

    auto server = manager->lansharesOfTypes(kKRXDataServerTypeLibrary).front();
    ASSERT_TRUE(manager->connectToServer(server.get()));
    auto client = server->dataClientOfType(2);
    ASSERT_TRUE(client);
    ASSERT_TRUE(shtest::RunningBox::pumpUntil([&] {
        return client->status() == kKRXDataClientStatusConnected || client->status() == kKRXDataClientStatusFailed;
    }));
    ASSERT_EQ(client->status(), kKRXDataClientStatusConnected);
    EXPECT_EQ(KRXLNSLibraryDirectory::sharedInstance()->libraryForMachineID(0x4660)->itemCount(), 200u);
    manager->disableLanshare();
    KRXLNSLibraryDirectory::sharedInstance()->setLibraryForMachineID(nullptr, 0x4660);
}
