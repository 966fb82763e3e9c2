// A parental PIN from the channel, through the started facade's bridge and the box's own host, to
// the parental manager.
#include "Duzuraz/DuzurazFacadeAPI.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/foundation/DispatchQueue.h"
#include "settings/parental/GXParentalControlManager.h"
#include "tests/Duzuraz/support/FacadeFixture.h"
#include "vaz/app/zud/Request.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/StringMap.h"
#include "vaz/app/zud/ZUD.h"

#include <atomic>
#include <optional>
#include <string>

namespace duzuraztest {
namespace {

class ParentalPINThroughTheBridge : public StubFacadeFixture {
protected:
    ParentalPINThroughTheBridge() {
        GXParentalControlManagerInterface::setShared(manager.get());
        EXPECT_TRUE(manager->setPin(std::string("1234")));
        manager->setAccessControlEnabled(true);
    }
    ~ParentalPINThroughTheBridge() override { GXParentalControlManagerInterface::setShared(nullptr); }

    void start() {
        facade->startNewUidParams("abc", "vendor", startParams());
        ASSERT_TRUE(waitFor(DuzurazDidStartNotification));
    }
    // The bridge's answer to the channel's check, asked on the facade's request queue as the
    // channel's requests are while the main loop turns: true or false, none for an error.
    std::optional<bool> check(const std::string& pin) {
        std::atomic<bool> done{false};
        std::optional<bool> answer;
        DuzurazFacadeAPI::sharedInstance()->requestQueue()->async([&] {
            duzuraz::zud::StringMap arguments;
            if (arguments.setQuery("object=vizo.device&method=checkParentalControlPIN&pin=" + pin, true))
                if (duzuraz::zud::ZUD* core = duzuraz::zud::ZUD::instance()) {
                    const duzuraz::zud::Response reply = core->send(duzuraz::zud::Request(&arguments));
                    if (reply.type() == duzuraz::zud::ZUD::Method) answer = reply.value().boolean();
                }
            done = true;
        });
        EXPECT_TRUE(runUntil([&] { return done.load(); }));
        return answer;
    }

    pf::Ref<GXParentalControlManager> manager =
        pf::make<GXParentalControlManager>(GXParentalControlManager::IndependentInstance{});
};

TEST_F(ParentalPINThroughTheBridge, TheManagerChecksAndCountsEveryEntry) {
    start();
    const struct {
        const char* pin;
        bool accepted;
    } entries[] = {
        {"1234", true}, {"0000", false}, {"", false}, {"12345", false}, {"1234", true},
        // Five wrong in a row lock checks out: the right one is refused until the wait is over.
        {"1", false}, {"2", false}, {"3", false}, {"4", false}, {"5", false}, {"1234", false},
    };
    int number = 0;
    for (const auto& entry : entries) {
        EXPECT_EQ(check(entry.pin), std::optional<bool>(entry.accepted)) << "entry " << number << ": " << entry.pin;
        ++number;
    }
    EXPECT_EQ(manager->verifyPasscode("1234").result, GXPasscodeCheck::Result::LockedOut)
        << "the channel's entries count with the screens'";
}

TEST_F(ParentalPINThroughTheBridge, WithoutAParentalManagerEveryPINIsRefused) {
    GXParentalControlManagerInterface::setShared(nullptr);
    start();
    EXPECT_EQ(check("1234"), std::optional<bool>(false));
}

}  // namespace
}  // namespace duzuraztest
