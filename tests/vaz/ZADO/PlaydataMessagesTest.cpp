#include "vaz/vurozu-core/src/ZADO/PlaydataMessages.h"

#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace duzuraz;
using zado::PlaydataBody;
using zado::PlaydataGroup;
using zado::PlaydataRequest;

std::string written(const archiving::Entity& record) {
    std::shared_ptr<archiving::ArchiveFactory::BufferedOutputArchive> archive =
        archiving::ArchiveFactory::getBufferedOutputArchive();
    *archive << record;
    return archive->getBuffer();
}

using Entry = std::tuple<int32_t, std::string, uint32_t>;

TEST(PlaydataMessages, GroupWritesTypeAndOnlyTheStreamListsThatHoldEntries) {
    const struct {
        const char* what;
        int32_t type;
        std::vector<Entry> entries;
        std::string playdataType;
        std::string playbackTime;
    } cases[] = {
        {"no downloadables", 0, {}, "<zado:playdatatype>final</zado:playdatatype>",
         "<zado:playbacktime><zado:total>9</zado:total></zado:playbacktime>"},
        {"timed text only, transition", 1, {{2, "tt", 4}}, "<zado:playdatatype>transition</zado:playdatatype>",
         "<zado:playbacktime><zado:total>9</zado:total><zado:timedtextstreamplaytimes><zado:streamplaytime>"
         "<zado:downloadableid>tt</zado:downloadableid><zado:playtime>4</zado:playtime></zado:streamplaytime>"
         "</zado:timedtextstreamplaytimes></zado:playbacktime>"},
        {"unknown type, video before audio whatever the order of adding", 7, {{0, "a", 1}, {1, "v", 2}},
         "<zado:playdatatype/>",
         "<zado:playbacktime><zado:total>9</zado:total><zado:videostreamplaytimes><zado:streamplaytime>"
         "<zado:downloadableid>v</zado:downloadableid><zado:playtime>2</zado:playtime></zado:streamplaytime>"
         "</zado:videostreamplaytimes><zado:audiostreamplaytimes><zado:streamplaytime><zado:downloadableid>a"
         "</zado:downloadableid><zado:playtime>1</zado:playtime></zado:streamplaytime></zado:audiostreamplaytimes>"
         "</zado:playbacktime>"},
        {"one identifier twice stays two items", 0, {{1, "v", 2}, {1, "v", 3}},
         "<zado:playdatatype>final</zado:playdatatype>",
         "<zado:playbacktime><zado:total>9</zado:total><zado:videostreamplaytimes><zado:streamplaytime>"
         "<zado:downloadableid>v</zado:downloadableid><zado:playtime>2</zado:playtime></zado:streamplaytime>"
         "<zado:streamplaytime><zado:downloadableid>v</zado:downloadableid><zado:playtime>3</zado:playtime>"
         "</zado:streamplaytime></zado:videostreamplaytimes></zado:playbacktime>"},
        {"stream type 3 and -1 add nothing", 0, {{3, "x", 5}, {-1, "y", 6}},
         "<zado:playdatatype>final</zado:playdatatype>",
         "<zado:playbacktime><zado:total>9</zado:total></zado:playbacktime>"},
    };
    for (const auto& c : cases) {
        PlaydataGroup group(42, 0, 1000, 2, 1002, 9, c.type);
        for (const auto& [type, id, seconds] : c.entries) group.playbackTime()->addPlayTime(type, id, seconds);
        EXPECT_EQ(written(group),
                  "<zado:playdata><zado:movieid>42</zado:movieid><zado:playbackstart><zado:position>0</zado:position>"
                  "<zado:servertime>1000</zado:servertime></zado:playbackstart><zado:playbackstop><zado:position>2"
                  "</zado:position><zado:servertime>1002</zado:servertime></zado:playbackstop>" +
                      c.playdataType + c.playbackTime + "</zado:playdata>")
            << c.what;
    }
}

TEST(PlaydataMessages, BodyWithoutContextCarriesOnlyTheTicketEvenAnEmptyOne) {
    const struct {
        std::string ticket;
        std::string expected;
    } cases[] = {
        {"", "<zado:playdata><zado:lticket expiration=\"0\"/></zado:playdata>"},
        {"L<T", "<zado:playdata><zado:lticket expiration=\"0\">L&lt;T</zado:lticket></zado:playdata>"},
    };
    for (const auto& c : cases) {
        PlaydataBody body(std::vector<uint8_t>(c.ticket.begin(), c.ticket.end()), 42, 0, 1000, 2, 1002, 2, 0);
        EXPECT_EQ(written(body), c.expected);
    }
}

class PlaydataExchange : public vaztest::ZadoStubFixture {
protected:
    PlaydataExchange() {
        systemData().setCurrentDeviceAccount("1");
        registerCurrent("ONE", 2000000000, {"zid1", "szid1"}, freshKey(16, 1), freshKey(32, 2));
        registerStored("2", "TWO", 2000000000, {"zid2", "szid2"}, freshKey(16, 50), freshKey(32, 60));
        stub.script("playdata", {pf::Value::dictionary({})});
    }

    std::shared_ptr<zado::ZadoResponse> send(const std::string& account) {
        PlaydataRequest request(account, {}, 42, 0, 1000, 2, 1002, 2, PlaydataRequest::kFinal);
        request.getPlaybackTime()->addPlayTime(1, "vid", 2);
        EXPECT_EQ(request.movieId(), 42u);
        EXPECT_EQ(request.totalPlayTime(), 2u);
        EXPECT_EQ(request.stopPosition(), 2u);
        zado::Zado transaction(nullptr, 0);
        return request.execute(transaction);
    }
};

TEST_F(PlaydataExchange, EachReportIsSealedWithTheKeysOfItsOwnAccount) {
    const struct {
        std::string account;
        std::string ticket;
    } cases[] = {{"", "ONE"}, {"1", "ONE"}, {"2", "TWO"}};
    for (const auto& c : cases) {
        std::shared_ptr<zado::ZadoResponse> response = send(c.account);
        ASSERT_TRUE(response);
        EXPECT_TRUE(response->isSuccess()) << c.account;
        const std::vector<vaztest::ZadoStub::Record> posts = posted("playdata");
        ASSERT_FALSE(posts.empty());
        const vaztest::ZadoStub::Record& post = posts.back();
        EXPECT_TRUE(post.path.ends_with("/zado/controller/2.11/playdata")) << post.path;
        EXPECT_EQ(post.header("X-CTicket"), c.ticket) << c.account;
        EXPECT_TRUE(post.sealed) << c.account;
        EXPECT_NE(post.body.find("<zado:playdata><zado:lticket expiration=\"0\"/><zado:payload"), std::string::npos)
            << post.body;
        EXPECT_EQ(post.body.find("movieid"), std::string::npos) << "the report travels sealed";
        EXPECT_NE(post.payload.find("<zado:playdata><zado:movieid>42</zado:movieid>"), std::string::npos)
            << post.payload;
        EXPECT_NE(post.payload.find("<zado:streamplaytime><zado:downloadableid>vid</zado:downloadableid>"
                                    "<zado:playtime>2</zado:playtime></zado:streamplaytime>"),
                  std::string::npos)
            << post.payload;
    }
}

}  // namespace
