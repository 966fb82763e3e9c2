// A third-party computer's shared library: a libdmapsharing DAAP server (tests/sharing/dmapshare)
// on 127.0.0.1, read by the box's Lanshare client as any computer's library is.

#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSDNSSDDiscovery.h"
#include "platform/services/KRXLNSDataServerConfiguration.h"
#include "platform/services/KRXLNSLibraryDirectory.h"
#include "platform/services/KRXLNSStandaloneDataClient.h"
#include "sharing/library/KRXLNSManager.h"
#include "tests/sharing/RunningBox.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/sharing/ComputersRows.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/TestRoot.h"
#include "tests/support/dnssd/PrivateAvahiDaemon.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(KRXLNSLibdmapsharingPeer, ItsShareIsReadWholeAndItsSongsMakeTheMusicRow) {
#ifndef VIMMERA_DMAPSHARE
    GTEST_SKIP() << "built without libdmapsharing";
#else
    vtest::TestRoot root;
    const std::string out = root.pathFor("dmapshare.out");
    pid_t share = fork();
    if (share == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDOUT_FILENO);
        execl(VIMMERA_DMAPSHARE, "dmapshare", "--name", "Den Library", "--tracks", "12", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(share, 0);
    // The share prints the port it took once it listens.
    ASSERT_TRUE(shtest::RunningBox::pumpUntil([&] { return readFile(out).find('\n') != std::string::npos; }));
    const std::string line = readFile(out);
    ASSERT_EQ(line.rfind("port\t", 0), 0u) << line;
    const int port = std::atoi(line.c_str() + 5);
    ASSERT_GT(port, 0);

    const uint64_t machine = KRXLNSDNSSDDiscovery::machineIDForInstanceName("Den Library");
    KRXLNSLibraryDirectory::sharedInstance()->setEndpointForMachineID("127.0.0.1", uint16_t(port), machine);
    auto client = pf::make<KRXLNSStandaloneDataClient>(machine, "G", KRXLNSSharingVersion(3, 12), "Den Library", 6);
    client->connect();
    ASSERT_TRUE(shtest::RunningBox::pumpUntil([&] { return client->status() != kKRXDataClientStatusConnecting; }));
    ASSERT_EQ(client->status(), kKRXDataClientStatusConnected);

    auto contents = KRXLNSLibraryDirectory::sharedInstance()->libraryForMachineID(machine)->contents();
    ASSERT_EQ(contents.items.size(), 12u);
    // The share lists its songs in no particular order; song n is item n.
    std::set<int64_t> ids;
    for (const pf::Value& song : contents.items) {
        const int64_t n = song[kKRXDataPropertyID].intValue();
        ids.insert(n);
        EXPECT_EQ(song[kKRXDataPropertyName].stringValue(), "Track " + std::to_string(n));
        EXPECT_EQ(song[kKRXDataPropertyArtistName].stringValue(), "Artist " + std::to_string(n % 3));
        EXPECT_EQ(song[kKRXDataPropertyCollectionName].stringValue(), "Album " + std::to_string(n % 4));
        EXPECT_EQ(song[kKRXDataPropertyMediaType], pf::Value(kKRXDataTypeSong));
    }
    EXPECT_EQ(ids.size(), 12u);
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 12);
    // The share's one playlist is its base playlist, under the library's name; it stands as the
    // music playlist, and the content menu is its Music row over the twelve songs.
    ASSERT_EQ(contents.playlists.size(), 1u);
    EXPECT_EQ(contents.playlists[0].properties[kKRXDataPropertyName].stringValue(), "Den Library");
    EXPECT_EQ(contents.playlists[0].properties[kKRXDataPropertyPlaylistKind].intValue(), 6);
    EXPECT_EQ(contents.playlists[0].itemIDs.size(), 12u);
    auto rows = shtest::computersRows(*client, shtest::RunningBox::pumpUntil);
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (std::vector<shtest::ComputersRow>{{"ComputersContentMusicMenuTitle", 12}}));

    client->disconnect();
    KRXLNSLibraryDirectory::sharedInstance()->setLibraryForMachineID(nullptr, machine);
    vtest::endChild(share);
#endif
}

// Published for real in the tests' own mDNS daemon, the shares of the box's group and the plain
// ones are listed by their names; a share of another group ("hG") is not.
TEST(KRXLNSLibdmapsharingPeer, InTheMDNSDaemonAnotherGroupsShareIsNotListed) {
#ifndef VIMMERA_DMAPSHARE
    GTEST_SKIP() << "built without libdmapsharing";
#else
    if (!shtest::inFreshProcess()) return;
    vtest::PrivateAvahiDaemon daemon;
    VTEST_START_PRIVATE_AVAHI(daemon);
    // The other group's share is up and announced before the box browses, so that it is seen no
    // later than the two that are listed.
    ASSERT_GT(daemon.startPeer({"env", VIMMERA_DMAPSHARE, "--name", "Attic", "--group", "G2"}), 0);
    ASSERT_TRUE(shtest::RunningBox::pumpUntil([&] {
        return daemon.runPeer({"avahi-browse", "-p", "-t", "_daap._tcp"}, 10).find("Attic") != std::string::npos;
    }));
    ASSERT_GT(daemon.startPeer({"env", VIMMERA_DMAPSHARE, "--name", "Den Library"}), 0);
    ASSERT_GT(daemon.startPeer({"env", VIMMERA_DMAPSHARE, "--name", "Study", "--group", "G"}), 0);

    auto manager = pf::make<KRXLNSManager>(pf::IRef<KRXLNSDiscovery>(pf::make<KRXLNSDNSSDDiscovery>()));
    manager->enableLintroBrowseWithLNSGroupID("G");
    auto names = [&] {
        std::vector<std::string> listed;
        for (const auto& server : manager->lansharesOfTypes(0)) listed.push_back(server->name());
        std::sort(listed.begin(), listed.end());
        return listed;
    };
    ASSERT_TRUE(shtest::RunningBox::pumpUntil([&] { return names().size() >= 2; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"Den Library", "Study"}));
    manager->disableLanshare();
#endif
}
