#include "vaz/vurozu-core/src/ZADO/HeartbeatMessages.h"

#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "vaz/vurozu-core/src/ZADO/ZadoPlaydataPersistor.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace duzuraz;
using zado::HeartbeatRequest;

class HeartbeatMessages : public vaztest::ZadoStubFixture {
protected:
    HeartbeatMessages() {
        newAccount(true);
        registerCurrent("ONE", 2000000000, {"zid1", "szid1"}, freshKey(16, 1), freshKey(32, 2));
        stub.script("heartbeat", {pf::Value::dictionary({})});
        stub.script("playdata", {pf::Value::dictionary({})});
    }
    // The opened payload of the heartbeat posted last.
    std::string send(HeartbeatRequest& request) {
        zado::Zado transaction(nullptr, 0);
        EXPECT_TRUE(request.execute(transaction)->isSuccess());
        const std::vector<vaztest::ZadoStub::Record> posts = posted("heartbeat");
        if (posts.empty()) return "";
        EXPECT_TRUE(posts.back().path.ends_with("/2.11/heartbeat")) << posts.back().path;
        EXPECT_NE(posts.back().body.find("<zado:heartbeat><zado:lticket expiration=\"0\"/><zado:payload"),
                  std::string::npos);
        return posts.back().payload;
    }
};

TEST_F(HeartbeatMessages, TypeAndCurrentPositionTravelSealed) {
    const struct {
        int32_t type;
        std::string written;
    } cases[] = {{0, "<zado:heartbeattype>interval</zado:heartbeattype>"},
                 {1, "<zado:heartbeattype>suspend</zado:heartbeattype>"},
                 {2, "<zado:heartbeattype>resume</zado:heartbeattype>"},
                 {7, "<zado:heartbeattype/>"}};
    for (const auto& c : cases) {
        HeartbeatRequest request({}, 42, 1, 1000, 5, 1005, 4);
        request.setHeartbeatType(c.type);
        request.setCurrentPosition(6, 1006);
        EXPECT_EQ(send(request),
                  "<zado:heartbeatdata><zado:movieid>42</zado:movieid><zado:playbackstart><zado:position>1"
                  "</zado:position><zado:servertime>1000</zado:servertime></zado:playbackstart><zado:playbackcurrent>"
                  "<zado:position>6</zado:position><zado:servertime>1006</zado:servertime></zado:playbackcurrent>" +
                      c.written + "<zado:playbacktime><zado:total>4</zado:total></zado:playbacktime></zado:heartbeatdata>");
    }
}

TEST_F(HeartbeatMessages, PersistorMakesThemFromTheRunningReportOnly) {
    // A stored running report of title 0 is none.
    config::Configuration::getInstance()->set(config::SystemKeys::Playdata, "| | 0|0|0|0|0|0|0|0|", true);
    zado::ZadoPlaydataPersistor persistor(nullptr);
    EXPECT_FALSE(persistor.createHeartbeatRequest());
    systemData().setServerTime(1000);
    persistor.start(42, Ticks(true, 1499, Ticks::kUnitMilliseconds));
    persistor.update(mediacontrol::IMediaControl::VIDEO, "v", Ticks(true, 1000, Ticks::kUnitMilliseconds),
                     Ticks(true, 2500, Ticks::kUnitMilliseconds));
    std::shared_ptr<HeartbeatRequest> request = persistor.createHeartbeatRequest();
    ASSERT_TRUE(request);
    const std::string payload = send(*request);
    for (const std::string part : {"<zado:playbackstart><zado:position>1</zado:position>",
                                   "<zado:playbackcurrent><zado:position>3</zado:position>",
                                   "<zado:heartbeattype>interval</zado:heartbeattype><zado:playbacktime><zado:total>1"
                                   "</zado:total><zado:videostreamplaytimes><zado:streamplaytime><zado:downloadableid>v"})
        EXPECT_NE(payload.find(part), std::string::npos) << part << " in " << payload;
    persistor.end(Ticks(true, 2500, Ticks::kUnitMilliseconds));
    EXPECT_FALSE(persistor.createHeartbeatRequest());
}

}  // namespace
