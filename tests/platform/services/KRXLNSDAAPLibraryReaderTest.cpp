#include "platform/services/KRXLNSDAAPLibraryReader.h"

#include "platform/services/KRXDMAPBuffer.h"
#include "platform/services/KRXDMAPReader.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSLibraryDirectory.h"
#include "platform/services/KRXLNSStandaloneDataClient.h"
#include "platform/services/KRXLog.h"
#include "tests/platform/services/DataClientTestSupport.h"
#include "tests/support/LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

namespace {

std::string text(const pf::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

vtest::HTTPReply answered(int status, std::string body) {
    vtest::HTTPReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// A reply of one container with the fields `fill` adds.
std::string reply(const char* code, const std::function<void(KRXDMAPBuffer&)>& fill) {
    auto buffer = pf::make<KRXDMAPBuffer>();
    size_t top = buffer->addHeader(code);
    buffer->addInt32DataToAdd("mstt", 200);
    fill(*buffer);
    EXPECT_TRUE(buffer->updateHeaderAtOffset(top));
    return text(buffer->bufferData());
}

// A listing of items, each filled by `item` with its index.
std::string listing(const char* code, int count, const std::function<void(KRXDMAPBuffer&, int)>& item) {
    return reply(code, [&](KRXDMAPBuffer& b) {
        size_t list = b.addHeader("mlcl");
        for (int i = 0; i < count; ++i) {
            size_t entry = b.addHeader("mlit");
            item(b, i);
            EXPECT_TRUE(b.updateHeaderAtOffset(entry));
        }
        EXPECT_TRUE(b.updateHeaderAtOffset(list));
    });
}

// A small share: two songs and a movie, the base playlist and a movies playlist (kind 4) of the
// movie. `items` replaces the items reply when set.
struct Share {
    std::optional<vtest::HTTPReply> items;
    vtest::HTTPReply answer(const vtest::HTTPRequestRecord& request) const {
        const std::string path = request.target.substr(0, request.target.find('?'));
        if (path == "/server-info") return answered(200, reply("msrv", [](KRXDMAPBuffer& b) { b.addStrDataToAdd("minm", "Den"); }));
        if (path == "/login") return answered(200, reply("mlog", [](KRXDMAPBuffer& b) { b.addInt32DataToAdd("mlid", 77); }));
        if (path == "/logout") return answered(204, "");
        if (request.target.find("session-id=77") == std::string::npos) return answered(403, "");
        if (path == "/databases")
            return answered(200, listing("avdb", 1, [](KRXDMAPBuffer& b, int) { b.addInt32DataToAdd("miid", 5); }));
        if (path == "/databases/5/items") {
            if (items) return *items;
            return answered(200, listing("adbs", 3, [](KRXDMAPBuffer& b, int i) {
                        b.addInt32DataToAdd("miid", 100 + i);
                        b.addStrDataToAdd("minm", i == 2 ? "Film" : "Song " + std::to_string(i));
                        b.addStrDataToAdd("asar", "Artist");
                        b.addInt32DataToAdd("astm", 90500);
                        b.addInt16DataToAdd("astn", int16_t(i + 1));
                        b.addInt32DataToAdd("asda", i == 0 ? 1700000000 : 0);
                        b.addInt32DataToAdd("aeMK", i == 2 ? 0x2 : 0x1);
                    }));
        }
        if (path == "/databases/5/containers")
            return answered(200, listing("aply", 2, [](KRXDMAPBuffer& b, int i) {
                        b.addInt32DataToAdd("miid", i == 0 ? 1 : 9);
                        b.addStrDataToAdd("minm", i == 0 ? "Den Library" : "Films");
                        if (i == 0) b.addInt8DataToAdd("abpl", 1);
                        if (i == 1) b.addInt8DataToAdd("aePS", 4);
                    }));
        if (path == "/databases/5/containers/9/items")
            return answered(200, listing("apso", 1, [](KRXDMAPBuffer& b, int) { b.addInt32DataToAdd("miid", 102); }));
        return answered(404, "");
    }
};

class KRXLNSDAAPLibraryReaderTest : public testing::Test {
protected:
    // A client of machine `machine` reaching the server, connected; its status at the end.
    int32_t connect(vtest::LoopbackHTTPServer& server, uint64_t machine) {
        KRXLNSLibraryDirectory::sharedInstance()->setEndpointForMachineID("127.0.0.1", uint16_t(server.port()), machine);
        client = pf::make<KRXLNSStandaloneDataClient>(machine, "G", 0, "Den", 6);
        client->connect();
        krxtest::runMainLoopUntil([&] { return client->status() != kKRXDataClientStatusConnecting; });
        return client->status();
    }
    void TearDown() override {
        if (client) client->disconnect();
    }
    pf::Ref<KRXLNSStandaloneDataClient> client;
};

}  // namespace

TEST_F(KRXLNSDAAPLibraryReaderTest, AShareBecomesTheComputersLibraryAndItsSessionEndsOnDisconnect) {
    Share share;
    vtest::LoopbackHTTPServer server([&](const vtest::HTTPRequestRecord& r) { return share.answer(r); });
    ASSERT_EQ(connect(server, 0x4660), kKRXDataClientStatusConnected);
    auto library = KRXLNSLibraryDirectory::sharedInstance()->libraryForMachineID(0x4660);
    ASSERT_TRUE(library);
    auto contents = library->contents();
    ASSERT_EQ(contents.items.size(), 3u);
    const pf::Value& song = contents.items[0];
    EXPECT_EQ(song[kKRXDataPropertyID].intValue(), 100);
    EXPECT_EQ(song[kKRXDataPropertyName].stringValue(), "Song 0");
    EXPECT_EQ(song[kKRXDataPropertyArtistName].stringValue(), "Artist");
    EXPECT_DOUBLE_EQ(song[kKRXDataPropertyDuration].doubleValue(), 90.5);
    EXPECT_EQ(song[kKRXDataPropertyTrackNumber].intValue(), 1);
    EXPECT_EQ(song[kKRXDataPropertyDateAdded], pf::Value(pf::Date::dateWithTimeIntervalSince1970(1700000000)));
    EXPECT_TRUE(contents.items[1][kKRXDataPropertyDateAdded].isNull()) << "no date";
    EXPECT_EQ(song[kKRXDataPropertyMediaType], pf::Value(kKRXDataTypeSong));
    EXPECT_EQ(contents.items[2][kKRXDataPropertyMediaType], pf::Value(kKRXDataTypeMovie));

    // Without a music playlist the base playlist stands for one, over the songs.
    ASSERT_EQ(contents.playlists.size(), 2u);
    EXPECT_EQ(contents.playlists[0].properties[kKRXDataPropertyName].stringValue(), "Den Library");
    EXPECT_EQ(contents.playlists[0].properties[kKRXDataPropertyPlaylistKind].intValue(), 6);
    EXPECT_EQ(contents.playlists[0].itemIDs, (std::vector<int64_t>{100, 101}));
    EXPECT_EQ(contents.playlists[1].properties[kKRXDataPropertyPlaylistKind].intValue(), 4);
    EXPECT_EQ(contents.playlists[1].itemIDs, (std::vector<int64_t>{102}));

    auto items = server.requests();
    auto sent = std::find_if(items.begin(), items.end(), [](const auto& r) { return r.target.rfind("/databases/5/items", 0) == 0; });
    ASSERT_NE(sent, items.end());
    EXPECT_NE(sent->target.find(std::string("meta=") + KRXLNSDAAPLibraryReader::kItemMeta), std::string::npos);

    client->disconnect();
    krxtest::runMainLoopUntil([&] {
        for (const auto& r : server.requests())
            if (r.target == "/logout?session-id=77") return true;
        return false;
    });
    size_t logouts = 0;
    for (const auto& r : server.requests()) logouts += r.target == "/logout?session-id=77";
    EXPECT_EQ(logouts, 1u);
    KRXLNSLibraryDirectory::sharedInstance()->setLibraryForMachineID(nullptr, 0x4660);
}

TEST_F(KRXLNSDAAPLibraryReaderTest, AFaultyReplyFailsTheConnection) {
    std::string truncated = listing("adbs", 1, [](KRXDMAPBuffer& b, int) { b.addStrDataToAdd("minm", "Song"); });
    truncated.resize(truncated.size() - 3);
    std::string oversized(KRXDMAPReader::kMaxBodyBytes + (1u << 20), '\0');
    struct Case {
        const char* what;
        vtest::HTTPReply items;
    };
    const Case cases[] = {
        {"a truncated body", answered(200, truncated)},
        {"a 65 MiB body", answered(200, oversized)},
        {"another reply than the items", answered(200, reply("aply", [](KRXDMAPBuffer&) {}))},
        {"a refusal", answered(500, "")},
    };
    std::vector<std::string> logged;
    KRXLogSetTestSink([&](const KRXLogLine& line) { logged.push_back(line.message); });
    uint64_t machine = 0x5000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Share share;
        share.items = c.items;
        vtest::LoopbackHTTPServer server([&](const vtest::HTTPRequestRecord& r) { return share.answer(r); });
        EXPECT_EQ(connect(server, ++machine), kKRXDataClientStatusFailed);
        EXPECT_FALSE(KRXLNSLibraryDirectory::sharedInstance()->libraryForMachineID(machine));
        client = nullptr;
    }
    KRXLogSetTestSink(nullptr);
    ASSERT_FALSE(logged.empty());
    for (const auto& line : logged) EXPECT_EQ(line.find("session-id"), std::string::npos) << line;
}
