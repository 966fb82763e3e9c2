// The bytes of the box's DAAP items replies, plain and gzipped, held against digests taken from
// replies that remote apps and peer boxes were known to read, and kept right across library
// changes: an answer given again comes out the same, and a change shows in the next one.

#include "platform/base/Digest.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDMAPResponse.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "sharing/server/KRXServerDAAPReadyAnswers.h"
#include "sharing/server/KRXServerDAAPRequestHandler.h"
#include "tests/sharing/RunningBox.h"
#include "tests/sharing/SharingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shtest::percentEncoded;
using shtest::RunningBox;

std::string digestOf(const std::string& bytes) { return pf::hexString(pf::sha256(bytes)); }

const char kEveryField[] =
    "dmap.itemid,dmap.itemname,daap.songalbum,daap.songartist,daap.songtime,daap.songtracknumber,"
    "daap.songgenre,daap.songcomposer,daap.songalbumartist,daap.songalbumid,daap.songartistid,"
    "daap.songuserrating,dmap.containeritemid,daap.nosuchfield";
const char kBenchFields[] =
    "dmap.itemid,dmap.itemname,daap.songartist,daap.songalbum,daap.songtime,daap.songtracknumber,"
    "daap.songgenre,daap.songalbumid,daap.songartistid,daap.songcomposer";

int64_t playlistID(const pf::Ref<KRXCloudDataClient>& cloud, const std::string& name) {
    for (const auto& playlist : cloud->library()->contents().playlists)
        if (playlist.properties[kKRXDataPropertyName].stringValue() == name)
            return playlist.properties[kKRXDataPropertyID].intValue();
    return 0;
}

TEST(KRXServerDAAPItemsBytes, EveryKindOfItemsReplyKeepsItsBytes) {
    if (!shtest::inFreshProcess()) return;
    RunningBox box(300);
    ASSERT_NE(box.port, 0);
    std::string session = box.login();
    ASSERT_FALSE(session.empty());
    const std::string s = "?session-id=" + session;
    const std::string blue = std::to_string(playlistID(box.cloud, "Blue Songs"));
    const std::string base = std::to_string(kKRXCloudBasePlaylistID);
    ASSERT_NE(blue, "0");

    struct Case {
        std::string path;
        const char* digest;  // of the plain body
        const char* gzipDigest;  // of the body sent to a client that takes gzip
    };
    const std::vector<Case> cases = {
        {"/databases/1/items" + s,
         "58686b93b3889ad52c6cc4c63411f206e6dd02cdbc4b9abaf7046dbba959f191",
         "e375b2a16eb71c4ea2e18d3fc8e276f3d7e356811b9cb49a19eaabe2cde88b0a"},
        {"/databases/1/items" + s + "&meta=" + kEveryField,
         "150542eed1aba1d1fc75475004993f80baf500c1a7c31da75a1a9b0692bc8849",
         "befc9cd6b42bc2d66f24b50de2de6be0323663439297ed7bba748d794d426be9"},
        {"/databases/1/items" + s + "&meta=" + kBenchFields,
         "8881813681478bb2089bf0312b0e24068fddf8c68e92e3b2feafb6344ea6c1ca",
         "701db93e487ecd87f0961098465e90eb0243db6c23b695d749d86262725d7136"},
        {"/databases/1/items" + s + "&meta=dmap.itemname,daap.songartist",
         "418c3ecbe79fe631729720a4125e9ebb6c560c4bfde153f08dd271ff99d51508",
         "7cc5b037e2c530533b6dee69f1c30dae01ac9dd20ebc30afdc30ec2ca6e80413"},
        {"/databases/1/items" + s + "&meta=daap.songartist,dmap.itemname&index=10-29",
         "567f9f492aeeb887609f2498a1509bc688c6c6b52b165908cb29b9ef35bbda5e",
         "9c9b2f4def85bb9b74e9c35ad021debfff835835ad5aa14af6b29ea63e584edf"},
        {"/databases/1/items" + s + "&meta=dmap.itemid,dmap.itemname&sort=name&include-sort-headers=1",
         "830672c9c6c20e4263c3c8c3a440ee7e74490507f3aa5e02d7d7551f14222286",
         "d25071a8678580d3f034a402409b2762253db768ce2fb63ec67a302550914d78"},
        {"/databases/1/items" + s + "&meta=dmap.itemid,daap.songalbum&sort=album&invert-sort-order=1"
             "&include-sort-headers=1&index=0-49",
         "6b3f3c47fd8f056e60fd69fc3a96524863a7a3a509f5ec27b71a03dc368793a9",
         "3a64ad65a476b49e4c8c0aac1d9dca941836917399c570bf5bd496f0fe4897b9"},
        {"/databases/1/items" + s + "&meta=dmap.itemid,dmap.itemname&query=" +
             percentEncoded("('daap.songartist:Artist 01','daap.songartist:Artist 02')"),
         "35818bd63e76da4be8a13fa39c3e782800771aaa9d12e9792a1504f5be9e28f1",
         "7f9a626a7c41364f1521fef486e7e35dc550caf232ee3f295c8cea7f699926f6"},
        {"/databases/1/items" + s + "&meta=dmap.itemname&query=" + percentEncoded("'dmap.itemname:*Blue*'"),
         "16bb86666a6c51795f695726f5bd5d4f98ce246f8717bf162c944964fb23fdae",
         "7aecc7be1fcd73b0eafbf7b2219b64e2a64c81e54638d3053a0fbfc8f11853a2"},
        {"/databases/1/containers/" + blue + "/items" + s + "&meta=dmap.itemid,dmap.itemname,dmap.containeritemid",
         "3eda2f0387ec22f08ba87cbe71969b95286892455c4427a8f30da00004f9505f",
         "bc41fb820c275fc6f4c5b3354f11dbb0c301e34b55ae6f732e31eab1b7d35e2b"},
        {"/databases/1/containers/" + base + "/items" + s + "&meta=dmap.itemid,dmap.itemname&index=0-9",
         "532ab56a2a3e27c642e318341c6d9ba4dcc8155af8a3c9ce8893f12203e0dfd0",
         "84fec95204ba848f92cfe6adb462b2ca3caff2f0e4d55f17e4b2a9057d848873"},
        {"/databases/3/items" + s + "&meta=dmap.itemid,dmap.itemname",
         "b8e54f0717d0809756f758859d3cc2b1bf670495a11349d4ab6eeec17e4ec069",
         "ea0d805052a78149a20a19708a46e914eeed62400c80f6b927f476eb13edbec1"},
    };
    for (const Case& c : cases) {
        RunningBox::Answer plain = box.get(c.path);
        EXPECT_EQ(plain.status, 200) << c.path;
        EXPECT_EQ(digestOf(plain.body), c.digest) << c.path << " (" << plain.body.size() << " bytes)";
        RunningBox::Answer packed = box.get(c.path, false, {"Accept-Encoding: gzip"});
        EXPECT_EQ(digestOf(packed.body), c.gzipDigest) << c.path << " gzipped (" << packed.body.size() << " bytes)";
        // Asked for gzip, a client reads the same bytes once it has unpacked them.
        RunningBox::Answer unpacked = box.get(c.path, true);
        EXPECT_EQ(unpacked.body, plain.body) << c.path;
        // And a second time, the same bytes again.
        EXPECT_EQ(box.get(c.path).body, plain.body) << c.path;
    }
    // Another client's session reads the same bytes.
    std::string other = box.login();
    ASSERT_FALSE(other.empty());
    EXPECT_EQ(box.get(cases[2].path).body,
              box.get("/databases/1/items?session-id=" + other + "&meta=" + kBenchFields).body);
}

// A reply given again after the library changed tells the change: announced or not, with the
// same request and across revisions that changed nothing.
TEST(KRXServerDAAPItemsBytes, TheNextReplyAfterALibraryChangeShowsIt) {
    if (!shtest::inFreshProcess()) return;
    RunningBox box(40);
    ASSERT_NE(box.port, 0);
    std::string session = box.login();
    ASSERT_FALSE(session.empty());
    const std::string items = "/databases/1/items?session-id=" + session + "&meta=dmap.itemid,dmap.itemname";
    auto announce = [&] {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXDataClientDataUpdateNotification,
                                                                            box.cloud.get());
    };
    std::string before = box.get(items).body;
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(box.decode(before).rfind("adbs{mstt=200 muty=0 mtco=40 mrco=40 ", 0), 0u);

    announce();  // a new revision over the same library
    EXPECT_EQ(box.get(items).body, before);

    (void)box.cloud->library()->addItem(pf::Value::dictionary({{kKRXDataPropertyName, "Announced Song"}}));
    announce();
    std::string announced = box.decode(box.get(items).body);
    EXPECT_EQ(announced.rfind("adbs{mstt=200 muty=0 mtco=41 mrco=41 ", 0), 0u) << announced.substr(0, 80);
    EXPECT_NE(announced.find("minm=Announced Song"), std::string::npos);

    // A change that nobody announced is still read from the library itself.
    (void)box.cloud->library()->addItem(pf::Value::dictionary({{kKRXDataPropertyName, "Quiet Song"}}));
    std::string quiet = box.decode(box.get(items).body);
    EXPECT_EQ(quiet.rfind("adbs{mstt=200 muty=0 mtco=42 mrco=42 ", 0), 0u) << quiet.substr(0, 80);
    EXPECT_NE(quiet.find("minm=Quiet Song"), std::string::npos);

    // The same list asked for in another order is another answer.
    std::string swapped = box.decode(
        box.get("/databases/1/items?session-id=" + session + "&meta=dmap.itemname,dmap.itemid&index=0").body);
    EXPECT_NE(swapped.find("mlit{mikd=2 minm="), std::string::npos) << swapped.substr(0, 120);
}

// An answer is given again while nothing changed, and dropped when the server's revision
// moves or an item of the library changes.
TEST(KRXServerDAAPItemsBytes, AnAnswerIsKeptUntilTheRevisionMovesOrAnItemChanges) {
    if (!shtest::inFreshProcess()) return;
    RunningBox box(30);
    ASSERT_NE(box.port, 0);
    std::string session = box.login();
    ASSERT_FALSE(session.empty());
    auto handler = KRXServerDAAPRequestHandler::sharedInstance();
    const KRXServerDAAPReadyAnswers& ready = handler->readyAnswers();
    const std::string items = "/databases/1/items?session-id=" + session;
    const std::string a = items + "&meta=dmap.itemid,dmap.itemname", b = items + "&meta=dmap.itemname,dmap.itemid";

    EXPECT_EQ(ready.count(), 0u);
    std::string first = box.get(a).body;
    EXPECT_EQ(ready.count(), 1u);
    EXPECT_EQ(box.get(a).body, first);
    EXPECT_EQ(ready.count(), 1u) << "given again, not kept twice";
    (void)box.get(b);
    EXPECT_EQ(ready.count(), 2u) << "another order of fields is another answer";
    // Requests whose answers are not kept: the containers and a radio database.
    (void)box.get("/databases/1/containers?session-id=" + session + "&meta=dmap.itemid,dmap.itemname");
    EXPECT_EQ(ready.count(), 2u);

    // The server's revision moves: every answer is read again.
    ASSERT_EQ(LMServerNotifyDatabaseChanged(box.context, LMServerGetDatabaseRevision(box.context) + 1), 0);
    EXPECT_EQ(box.get(a).body, first);
    EXPECT_EQ(ready.count(), 1u) << "the answers of the old revision went";

    // An item changes its name in place, announced as an item update and no new revision.
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    pf::Value listed = box.cloud->resultsForQuery(*query);
    ASSERT_GT(listed.count(), 0u);
    const std::string oldName = listed[0].objectValueAs<KRXDataObject>()->valueForProperty(kKRXDataPropertyName).stringValue();
    listed[0].objectValueAs<KRXDataObject>()->setValueForProperty(pf::Value("Renamed Song"), kKRXDataPropertyName);
    RunningBox::pumpUntil([&] { return ready.count() == 0; });
    EXPECT_EQ(ready.count(), 0u);
    // The renamed item is written anew and every other one as it was, also once the revision
    // moves again.
    std::string expected = box.decode(first);
    const size_t at = expected.find("minm=" + oldName);
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, 5 + oldName.size(), "minm=Renamed Song");
    EXPECT_EQ(box.decode(box.get(a).body), expected);
    ASSERT_EQ(LMServerNotifyDatabaseChanged(box.context, LMServerGetDatabaseRevision(box.context) + 1), 0);
    EXPECT_EQ(box.decode(box.get(a).body), expected);
}

// The kept answers stay within their count and bytes, the least recently used going first, and
// belong to one set of revisions at a time.
TEST(KRXServerDAAPItemsBytes, TheReadyAnswersStayWithinTheirLimits) {
    using Ready = KRXServerDAAPReadyAnswers;
    auto library = pf::make<KRXDataLibrary>();
    const Ready::Revisions now{3, 3, library, 7};
    auto answer = [](size_t bytes, int status = 200) {
        return pf::make<KRXDMAPResponse>(pf::Bytes(bytes, 0x61), status, kKRXDMAPContentType);
    };
    Ready ready;
    for (size_t i = 0; i < Ready::kMaximumAnswers; ++i) ready.keep("k" + std::to_string(i), now, answer(10));
    EXPECT_EQ(ready.count(), Ready::kMaximumAnswers);
    EXPECT_TRUE(ready.find("k0", now)) << "k0 is now the most recently used";
    ready.keep("new", now, answer(10));
    EXPECT_EQ(ready.count(), Ready::kMaximumAnswers);
    EXPECT_FALSE(ready.find("k1", now)) << "the least recently used went";
    EXPECT_TRUE(ready.find("k0", now));
    EXPECT_TRUE(ready.find("new", now));

    ready.keep("big", now, answer(Ready::kMaximumBytes - 5));
    EXPECT_TRUE(ready.find("big", now));
    EXPECT_EQ(ready.count(), 1u) << "the others made room within the bytes";
    ready.keep("huge", now, answer(Ready::kMaximumBytes + 1));
    EXPECT_FALSE(ready.find("huge", now)) << "larger than all the room";

    struct Case {
        const char* what;
        Ready::Revisions other;
    };
    for (const Case& c : {Case{"server revision", {4, 3, library, 7}}, Case{"announced revision", {3, 4, library, 7}},
                          Case{"library revision", {3, 3, library, 8}},
                          Case{"another library", {3, 3, pf::make<KRXDataLibrary>(), 7}}}) {
        ready.keep("a", now, answer(10));
        EXPECT_TRUE(ready.find("a", now)) << c.what;
        EXPECT_FALSE(ready.find("a", c.other)) << c.what;
        EXPECT_FALSE(ready.find("a", now)) << c.what << ": dropped, not set aside";
    }

    // What is never kept: no key, no library to tell changes by, an answer other than 200.
    ready.keep("", now, answer(10));
    ready.keep("x", {3, 3, nullptr, 7}, answer(10));
    ready.keep("y", now, answer(10, 204));
    EXPECT_EQ(ready.count(), 0u);
    EXPECT_FALSE(ready.find("x", {3, 3, nullptr, 7}));
}

}  // namespace
