// The box's DAAP libraries against real clients: curl (its bodies decoded by Net::DAAP::DMAP) and
// a libdmapsharing client, over a running media core whose server listens on 127.0.0.1.

#include "mediacore/library/AppContext.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "mediacore/sharing/ShContentCodes.h"
#include "mediacore/sharing/ShCoreSharingServices.h"
#include "mediacore/sharing/ShServer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "media/images/GXImageManager.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "sharing/library/VQLumoraContext.h"
#include "tests/sharing/DAAPLibraryFixture.h"
#include "tests/sharing/RunningBox.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/support/TestRoot.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using shtest::percentEncoded;
using shtest::readFile;
using shtest::RunningBox;

TEST(KRXServerDAAPPeers, CurlPagesTheCloudLibraryWithExactlyTheNamedFields) {
    if (!shtest::inFreshProcess()) return;
    RunningBox box(200);
    ASSERT_NE(box.port, 0);
    std::string session = box.login();
    ASSERT_FALSE(session.empty());
    // The reply lists the fields in the order they are named here, which the expected text below
    // relies on.
    const std::string items = "/databases/1/items?session-id=" + session +
                              "&meta=dmap.itemid,dmap.itemname,daap.songartist";

    // The expected text is built from the fixture's tracks: mtco is the total of 200 and mrco the
    // 10 on this page. Each entry starts with mikd although it isn't among the named fields.
    std::string firstTen = "adbs{mstt=200 muty=0 mtco=200 mrco=10 mlcl{";
    for (int i = 0; i < 10; ++i) {
        const auto& t = box.fixture.tracks[size_t(i)];
        firstTen += std::string(i ? " " : "") + "mlit{mikd=2 miid=" + std::to_string(t.id) + " minm=" + t.title +
                    " asar=" + t.artist + "}";
    }
    firstTen += "}}";
    RunningBox::Answer page = box.get(items + "&index=0-9");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(box.decode(page.body), firstTen);
    RunningBox::Answer zipped = box.get(items + "&index=0-9", true);
    EXPECT_EQ(box.decode(zipped.body), firstTen) << "the same reply when gzip is taken";

    // Indexes count from 0 and both ends are included: "195-" returns 195 to 199, so 5 of 200. The
    // reversed "9-5" is no error but an empty page, and a null index leaves the parameter out,
    // which returns everything. In each case mtco stays at 200.
    struct Range {
        const char* index;
        int returned;
    };
    // "0" comes before "0-": the answer kept for the one is not the other's.
    for (const Range& range : {Range{"5", 1}, Range{"195-", 5}, Range{"0", 1}, Range{"0-", 200}, Range{"9-5", 0},
                               Range{nullptr, 200}}) {
        std::string path = items + (range.index ? std::string("&index=") + range.index : "");
        std::string decoded = box.decode(box.get(path).body);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test that doesn't scan the long reply.
        EXPECT_EQ(decoded.rfind("adbs{mstt=200 muty=0 mtco=200 mrco=" + std::to_string(range.returned) + " ", 0), 0u)
            << (range.index ? range.index : "no index") << ": " << decoded.substr(0, 80);
    }

    // Searches: a name that contains "Blue", a negated contains refused, artists A or B.
    std::string blue = box.decode(
        box.get(items + "&query=" + percentEncoded("'dmap.itemname:*Blue*'")).body);
    // The count comes from the fixture's titles, so it follows the fixture if that changes. In a
    // search mtco counts the matches, not the whole library.
    size_t blueCount = 0;
    for (const auto& t : box.fixture.tracks) blueCount += t.title.find("Blue") != std::string::npos;
    EXPECT_EQ(blue.rfind("adbs{mstt=200 muty=0 mtco=" + std::to_string(blueCount) + " mrco=" + std::to_string(blueCount),
                         0),
              0u)
        << blue.substr(0, 80);
    // This finds only titles that begin with "Song"; "Blue Song 001" contains the word too but
    // follows "minm=" with "Blue", so it doesn't trip the check.
    EXPECT_EQ(blue.find("minm=Song"), std::string::npos) << "only the blue songs";
    // A query that can't be honoured fails the whole request instead of being ignored, which would
    // return unfiltered items.
    EXPECT_EQ(box.get(items + "&query=" + percentEncoded("'dmap.itemname!:*Blue*'")).status, 400);
    std::string either = box.decode(
        box.get(items + "&query=" + percentEncoded("('daap.songartist:Artist 01','daap.songartist:Artist 02')")).body);
    // Alternatives in brackets are joined: both artists are found by one query, and mtco counts
    // their tracks together.
    EXPECT_EQ(either.rfind("adbs{mstt=200 muty=0 mtco=20 mrco=20 ", 0), 0u) << either.substr(0, 80);
    EXPECT_NE(either.find("asar=Artist 01"), std::string::npos);
    EXPECT_NE(either.find("asar=Artist 02"), std::string::npos);
    EXPECT_EQ(either.find("asar=Artist 03"), std::string::npos);

    // Sorted by name with sort headers: the first ten all start with "B".
    RunningBox::Answer sorted = box.get(items + "&sort=name&include-sort-headers=1&index=0-9");
    EXPECT_EQ(box.decode(sorted.body).rfind("adbs{mstt=200 muty=0 mtco=200 mrco=10 mlcl{mlit{mikd=2 miid=1 minm=Blue "
                                            "Song 001 ",
                                            0),
              0u);
    // Each entry is a four-letter code, a four-byte big-endian length and the value. The three
    // inner entries take 10 + 12 + 12 = 34 bytes (0x22), and the mlit header of 8 makes that 42
    // (0x2a). With the outer header it is 50, given explicitly because the text holds zero bytes
    // that would otherwise end the string.
    const std::string headers = std::string("mshl\0\0\0\x2a" "mlit\0\0\0\x22" "mshc\0\0\0\x02\0B"
                                            "mshi\0\0\0\x04\0\0\0\0" "mshn\0\0\0\x04\0\0\0\x0a",
                                            50);
    EXPECT_NE(sorted.body.find(headers), std::string::npos) << "one run of ten under 'B'";
    // The same sorted page without include-sort-headers must not carry the header list; sorting
    // alone doesn't bring it in.
    EXPECT_EQ(box.get(items + "&sort=name&index=0-9").body.find("mshl"), std::string::npos) << "not asked for";

    // A genre browse fetches the genres' names only.
    EXPECT_EQ(box.decode(box.get("/databases/1/browse/genres?session-id=" + session).body),
              "abro{mstt=200 muty=0 mtco=2 mrco=2 mlcl{mlit{minm=Jazz} mlit{minm=Rock}}}");
}

TEST(KRXServerDAAPPeers, CurlSeesTheDatabasesAndTheirContainers) {
    if (!shtest::inFreshProcess()) return;
    RunningBox box(200);
    ASSERT_NE(box.port, 0);
    std::string session = box.login();
    ASSERT_FALSE(session.empty());
    const std::string s = "?session-id=" + session;
    EXPECT_EQ(box.get("/server-info").status, 200);
    EXPECT_EQ(box.get("/databases" + s).status, 200);
    // Database 2 is unknown, so its items are not found. Database 3 does exist, as its containers
    // reply shows, but it can't be browsed by genre.
    EXPECT_EQ(box.get("/databases/2/items" + s).status, 404);
    EXPECT_EQ(box.get("/databases/3/browse/genres" + s).status, 404);
    // This reply is laid out differently from that of database 1: it has no muty, and mtco and
    // mrco come after the list instead of before it.
    RunningBox::Answer rentals = box.get("/databases/3/containers" + s);
    EXPECT_EQ(box.decode(rentals.body), "aply{mstt=200 mlcl{mlit{miid=1 mper=1 abpl=1}} mtco=1 mrco=1}");
    // The decoded text reads miid=1 whatever the width of the number, so the raw bytes are
    // searched for the code followed by a length of 8.
    EXPECT_NE(rentals.body.find(std::string("miid\0\0\0\x08", 8)), std::string::npos) << "an eight-byte 'miid'";
    std::string containers =
        box.decode(box.get("/databases/1/containers" + s + "&meta=dmap.itemid,dmap.itemname").body);
    // The base playlist has to come first and is included in the count of 4. The prefix ends with
    // an opened entry, so the order of the others stays free.
    EXPECT_EQ(containers.rfind("aply{mstt=200 muty=0 mtco=4 mrco=4 mlcl{mlit{miid=" +
                                   std::to_string(kKRXCloudBasePlaylistID) + " minm=Cloud Library abpl=1} mlit{",
                               0),
              0u)
        << containers;
    // The fixture's playlists are looked up by name alone, wherever they stand in the reply.
    for (const auto& playlist : box.fixture.playlists)
        EXPECT_NE(containers.find("minm=" + playlist.name), std::string::npos) << playlist.name;
}

// Artwork of an item whose picture is in the image cache comes as PNG (it was stored as JPEG);
// an item without artwork gives 204, an unknown item 404.
TEST(KRXServerDAAPPeers, CurlFetchesArtworkAsPNG) {
    if (!shtest::inFreshProcess()) return;
    RunningBox box(200);
    ASSERT_NE(box.port, 0);
    std::string session = box.login();
    ASSERT_FALSE(session.empty());
    const auto& pictured = box.fixture.tracks[0];
    // The picture is stored under this id, so an empty one would make the rest of the test
    // meaningless.
    ASSERT_FALSE(pictured.artworkID.empty());
    std::vector<uint32_t> pixels(8 * 6, 0xFF3366CCu);
    auto jpeg = pf::Image::imageWithPixels(8, 6, pixels.data())->jpegData(0.9);
    ASSERT_TRUE(jpeg);
    auto image = KRXImage::initWithData(*jpeg);
    ASSERT_TRUE(image);
    // The image goes into the cache before the first request, under the id the track itself
    // carries. That id is the only link between the item and its picture.
    GXImageManager::generalPurposeManager()->writeImageNamed(image, pictured.artworkID);
    auto artwork = [&](int64_t id) {
        return box.get("/databases/1/items/" + std::to_string(id) + "/extra_data/artwork?session-id=" + session +
                       "&mw=300&mh=300");
    };
    RunningBox::Answer png = artwork(pictured.id);
    EXPECT_EQ(png.status, 200);
    EXPECT_EQ(png.body.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << "a PNG body";
    // The second track stands for an item that exists but has no picture, so the reply is an empty
    // success, not the 404 of an unknown id.
    EXPECT_EQ(artwork(box.fixture.tracks[1].id).status, 204);
    EXPECT_EQ(artwork(99999).status, 404);
}

TEST(KRXServerDAAPPeers, AHeldUpdateIsAnsweredByTheNextLibraryChange) {
    if (!shtest::inFreshProcess()) return;
    RunningBox box(20);
    ASSERT_NE(box.port, 0);
    std::string session = box.login();
    ASSERT_FALSE(session.empty());
    ShServer* server = ShServerGetContextServer(box.context);
    ASSERT_NE(server, nullptr);
    // Each round sends the revision the client already knows and expects the next: first 2 is
    // answered with 3, then 3 with 4. The second round shows that holding works again after an
    // answer.
    for (uint32_t expected : {3u, 4u}) {
        std::string revision = std::to_string(expected - 1);
        std::string out = box.root.pathFor("update" + revision);
        // Taken before curl starts, so that a rise in the count can only be noticed after this
        // point.
        size_t heldBefore = server->heldRequestCount();
        // Curl runs as a child process because its request stays open while the test goes on to
        // post the change. Its time limit of 30 seconds keeps a lost answer from hanging the test.
        RunningBox::Child curl({"curl", "-s", "-o", out, "--max-time", "30",
                                box.url("/update?session-id=" + session + "&revision-number=" + revision)},
                               out + ".status");
        // The change may be posted only once the server holds the request. Posted earlier, it
        // would move the revision first, and the request would no longer be one that has to wait.
        // An early end of curl stops the pumping too, and the next line reports it.
        ASSERT_TRUE(RunningBox::pumpUntil([&] { return server->heldRequestCount() > heldBefore || curl.ended(); }));
        ASSERT_FALSE(curl.ended()) << "answered at once: " << box.decode(readFile(out));
        // The announcement alone moves the revision; the library's contents are not touched.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXDataClientDataUpdateNotification,
                                                                            box.cloud.get());
        // If curl ran into its time limit it would exit with a non-zero status, so this also
        // catches an update that is never answered.
        ASSERT_EQ(curl.wait(), 0);
        EXPECT_EQ(box.decode(readFile(out)), "mupd{mstt=200 musr=" + std::to_string(expected) + "}");
    }
}

TEST(KRXServerDAAPPeers, ALibdmapsharingClientReadsEveryTrackAndPlaylist) {
#ifndef VIMMERA_DMAPCLIENT
    // Without the client program the rest of the body isn't compiled, and the test is reported as
    // skipped, not passed.
    GTEST_SKIP() << "built without libdmapsharing";
#else
    if (!shtest::inFreshProcess()) return;
    RunningBox box(200);
    ASSERT_NE(box.port, 0);
    std::string out = box.root.pathFor("dmapclient.out");
    RunningBox::Child client({VIMMERA_DMAPCLIENT, "127.0.0.1", std::to_string(box.port)}, out);
    ASSERT_EQ(client.wait(), 0) << readFile(out);
    std::string expected;
    // The track lines are expected in the fixture's order and separated by tabs, so a missing,
    // doubled or reordered track fails the comparison.
    for (const auto& t : box.fixture.tracks)
        expected += "track\t" + t.title + "\t" + t.artist + "\t" + t.album + "\n";
    // The playlists come sorted by name.
    auto playlists = box.fixture.playlists;
    // A copy is sorted, which leaves the fixture's own order as it is.
    std::sort(playlists.begin(), playlists.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& p : playlists) expected += "playlist\t" + p.name + "\t" + std::to_string(p.entries) + "\n";
    // Then the content codes, as the library's own parser reads them.
    const std::string printed = readFile(out);
    // The output is cut at the first code line: what precedes it must equal the expected tracks
    // and playlists exactly.
    const size_t codes = printed.find("code\t");
    EXPECT_EQ(printed.substr(0, codes), expected);
    // This has to stop the test before the next line, because substr() throws when it is given
    // npos as its start.
    ASSERT_NE(codes, std::string::npos) << printed;
    const std::string listing = printed.substr(codes);
    for (const char* line : {"code\tminm\tdmap.itemname\t9\n", "code\tasar\tdaap.songartist\t9\n",
                             "code\tmlcl\tdmap.listing\t12\n", "code\tmiid\tdmap.itemid\t5\n"})
        EXPECT_NE(listing.find(line), std::string::npos) << line << listing.substr(0, 300);
    // With one line for each code, the number of line ends must equal the size of the server's own
    // table, so a code that the client's parser dropped shows up here.
    EXPECT_EQ(size_t(std::count(listing.begin(), listing.end(), '\n')), ShContentCodes().size());
#endif
}

}  // namespace
