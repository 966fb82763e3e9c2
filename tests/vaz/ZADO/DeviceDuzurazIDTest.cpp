#include "vaz/vurozu-core/src/ZADO/DeviceDuzurazIDRequest.h"

#include "vaz/vurozu-core/src/Configuration/SystemDataListener.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace duzuraz;
using IdPair = config::SystemData::IdPair;

struct CookieNotices : config::SystemDataListener {
    explicit CookieNotices(config::SystemData* data) : SystemDataListener(data) {}
    void datumChanged(config::SystemDataKey::Key key) override {
        if (key == config::SystemDataKey::DuzurazIdCookie) ++count;
    }
    std::atomic<int> count{0};
};

// What the device's own identity request leaves in the stored pair, by the service's answer.
struct Answer {
    const char* what;
    pf::Value answer;
    bool success;
    IdPair stored;
    int notices;
};

class DeviceDuzurazIDTest : public vaztest::ZadoStubFixture, public ::testing::WithParamInterface<Answer> {};

TEST_P(DeviceDuzurazIDTest, StoresOnlyAPairThatCameWhole) {
    const Answer& c = GetParam();
    systemData().setCurrentDeviceAccount("1");
    // A registered account: the request still goes out without its ticket.
    registerCurrent("TICKET", 2000000000, {"zid", "szid"}, freshKey(16, 1), freshKey(32, 2));
    systemData().setDuzurazIDCookie({"old", "sold"});
    CookieNotices notices(&systemData());
    stub.script("deviceduzurazid", {c.answer});

    std::shared_ptr<zado::ZadoResponse> response =
        zado::DeviceDuzurazIDRequest::execute(std::make_shared<zado::Zado>(nullptr, 0));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->isSuccess(), c.success) << c.what;
    EXPECT_EQ(systemData().duzurazIDCookie(), c.stored) << c.what;
    EXPECT_EQ(notices.count.load(), c.notices) << c.what;
    const auto posts = stub.records();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].path, "/zado/controller/2.11/deviceduzurazid");
    EXPECT_FALSE(posts[0].header("X-CTicket")) << "the device's own request carries no account ticket";
    EXPECT_NE(posts[0].body.find("<zado:deviceduzurazid/>"), std::string::npos) << posts[0].body;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DeviceDuzurazIDTest,
    ::testing::Values(Answer{"a new pair", vaztest::ZadoStub::deviceId("dz", "sdz"), true, {"dz", "sdz"}, 1},
                      Answer{"the pair held", vaztest::ZadoStub::deviceId("old", "sold"), true, {"old", "sold"}, 0},
                      Answer{"refused", vaztest::ZadoStub::error(1), false, {"old", "sold"}, 0},
                      Answer{"without the secure half", vaztest::ZadoStub::deviceId("dz", "sdz", {"secureduzurazid"}),
                             false, {"old", "sold"}, 0},
                      Answer{"without the pair", vaztest::ZadoStub::deviceId("dz", "sdz", {"duzurazidpair"}), false,
                             {"old", "sold"}, 0}));

}  // namespace
