// A third-party computer's shared library: a libdmapsharing DAAP server (tests/sharing/dmapshare)
// on 127.0.0.1, read by the box's Lanshare client as any computer's library is.

#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSDNSSDDiscovery.h"
#include "platform/services/KRXLNSDataServerConfiguration.h"
#include "platform/services/KRXLNSLibraryDirectory.h"
#include "platform/services/KRXLNSStandaloneDataClient.h"
#include "tests/sharing/RunningBox.h"
#include "tests/sharing/ComputersRows.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/TestRoot.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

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
