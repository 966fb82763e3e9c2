#include "vaz/vurozu-core/src/ZADO/AuthorizationMessages.h"

#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "platform/foundation/JSON.h"
#include "tests/vaz/support/ToolVerdict.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace duzuraz;
using zado::AuthorizationRequest;
using zado::AuthorizationResponse;

pf::Value json(const std::string& text) {
    std::optional<pf::Value> value = pf::JSONObjectWithData(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : pf::Value();
}

// A small title: two CDNs, one video track, one audio track, one subtitle track, a ticket.
std::string answer(const std::string& changes) {
    return R"({"authorization": {"movie_id": "42", "mticket": {"ticket": "MT", "expiration": 2000000000},
        "cdns": [{"id": 20, "name": "edge", "rank": 1}, {"id": 10, "name": "origin", "rank": 2}],
        "video": [{"downloadables": [{"id": "v1", "bitrate": 1000, "profile": "playready-h264mpl30-dash",
                                      "urls": [[20, "http://e/v1"]]}]}],
        "audio": [{"type": "primary", "tracks": [{"id": "a1", "downloadables": [{"id": "a", "bitrate": 96,
                   "profile": "heaac-2-dash", "urls": [[20, "http://e/a"]]}]}]}],
        "timedtext": [{"id": "t1", "downloadables": [{"id": "s", "profile": "webvtt", "urls": [[10, "http://o/s"]]}]}])" +
           changes + "}}";
}

class AuthorizationMessages : public vaztest::ZadoStubFixture {
protected:
    AuthorizationMessages() {
        systemData().setCurrentDeviceAccount("1");
        registerCurrent("TICKET", 2000000000, {"zid", "szid"}, freshKey(16, 1), freshKey(32, 2));
        systemData().setMticket(bytes("OLD"), 7);
    }

    std::shared_ptr<AuthorizationResponse> authorize(const pf::Value& reply, uint32_t movieId = 42, int32_t track = 0,
                                                     zado::ProfileList audio = {}) {
        stub.script("authorization", {reply});
        AuthorizationRequest request(movieId, track, {}, audio, {});
        zado::Zado transaction(nullptr, 0);
        return request.execute(transaction);
    }
    std::string ticket() {
        const Bytes held = systemData().mTicket();
        return std::string(held.begin(), held.end());
    }
    // The body the service received, opened, with xmllint's verdict on the whole document.
    std::string postedBody(bool& wellFormed) {
        const auto posts = posted("authorization");
        EXPECT_EQ(posts.size(), 1u);
        if (posts.empty()) return "";
        EXPECT_EQ(posts[0].path, "/zado/controller/2.11.2/authorization");
        wellFormed = vaztest::xmllintAccepts(posts[0].body);
        return posts[0].body;
    }
};

TEST_F(AuthorizationMessages, RequestNamesTheTitleTrackProfilesAndIdentity) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> params;
        uint32_t movie;
        int32_t track;
        zado::ProfileList audio;
        std::vector<std::string> present;
        std::string bodyStart;
    } cases[] = {
        {"largest movie id, track -1", {}, 4294967295u, -1, {},
         {"<zado:movieid>4294967295</zado:movieid><zado:trackid>-1</zado:trackid>",
          "<zado:contentprofiles><zado:videoprofiles/><zado:audioprofiles/><zado:timedtextprofiles/></zado:contentprofiles>"},
         "<zado:authorization><zado:duzurazidpair>"},
        {"two session parameters", {{"n1", "v1"}, {"n2", "v2"}}, 42, 3,
         {static_cast<ContentProfile>(24585), static_cast<ContentProfile>(24591)},
         {"<zado:audioprofiles><zado:audioprofile>heaac-2-dash</zado:audioprofile>"
          "<zado:audioprofile>dd-5.1-dash</zado:audioprofile></zado:audioprofiles>"},
         "<zado:authorization><zado:sessionparams><zado:sessionparam><zado:name>n1</zado:name><zado:value>v1</zado:value>"
         "</zado:sessionparam><zado:sessionparam><zado:name>n2</zado:name><zado:value>v2</zado:value></zado:sessionparam>"
         "</zado:sessionparams><zado:duzurazidpair>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stub.reset();
        systemData().setPlaybackSessionParams(c.params);
        (void)authorize(json(answer("")), c.movie, c.track, c.audio);
        bool wellFormed = false;
        const std::string body = postedBody(wellFormed);
        EXPECT_TRUE(wellFormed) << body;
        for (const std::string& part : c.present) EXPECT_NE(body.find(part), std::string::npos) << body;
        EXPECT_NE(body.find(c.bodyStart), std::string::npos) << body;
    }
}

TEST_F(AuthorizationMessages, AnswerReadsItsListsAndKeepsTheTicket) {
    const struct {
        const char* what;
        std::string answer;
        bool parsed;
        std::string ticket;
        size_t videoTracks;
        size_t trickPlays;
        uint32_t movieId;
    } cases[] = {
        {"clear ticket beside a payload", answer(R"(, "mticket": {"ticket": "CLEAR", "expiration": 9, "both": true})"),
         true, "CLEAR", 1, 0, 42},
        {"ticket only in a sealed payload", answer(R"(, "mticket": {"ticket": "SEALED", "expiration": 9, "sealed": true})"),
         true, "SEALED", 1, 0, 42},
        {"payload without a ticket",
         answer(R"(, "mticket": {"sealed": true, "inner": "<zado:other>x</zado:other>"})"), false, "OLD", 0, 0, 0},
        {"no ticket at all", answer(R"(, "mticket": null)"), false, "OLD", 0, 0, 0},
        {"empty cdns", answer(R"(, "cdns": [])"), false, "OLD", 0, 0, 0},
        {"empty video tracks", answer(R"(, "video": [])"), false, "OLD", 0, 0, 0},
        {"no video tracks", answer(R"(, "video": null)"), true, "MT", 0, 0, 42},
        {"trick plays bare and wrapped", answer(R"(, "trickplays": [{"id": 1}, {"id": 2, "wrapped": true}, {"id": 3}])"),
         true, "MT", 1, 2, 42},
        {"movie id as a child", answer(R"(, "movieIdElement": true)"), true, "MT", 1, 0, 0},
        {"an error answer", R"({"error": {"code": 77, "description": "d", "actionid": 1}})", true, "OLD", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        systemData().setMticket(bytes("OLD"), 7);
        // A description's null stands for a part left out.
        std::shared_ptr<AuthorizationResponse> response = authorize(json(c.answer));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->sendError(), DZErr_OK);
        EXPECT_EQ(response->isParseSuccess(), c.parsed);
        EXPECT_EQ(ticket(), c.ticket);
        if (!c.parsed) continue;
        EXPECT_EQ(response->getVideoTracks()->size(), c.videoTracks);
        EXPECT_EQ(response->getTrickPlays()->size(), c.trickPlays);
        EXPECT_EQ(response->getMovieId(), c.movieId);
        if (response->isSuccess()) {
            EXPECT_EQ(response->getCdns()->size(), 2u);
            EXPECT_EQ(response->getAudioGroups()->size(), 1u);
            EXPECT_EQ(response->getTimedTextTracks()->size(), 1u);
        } else {
            EXPECT_EQ(response->getError()->code(), 77u);
            EXPECT_TRUE(response->getCdns()->empty());
        }
    }
}

}  // namespace
