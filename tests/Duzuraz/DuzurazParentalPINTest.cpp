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
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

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
        askOnTheRequestQueue(pin, done, answer);
        EXPECT_TRUE(runUntil([&] { return done.load(); }));
        return answer;
    }
    void askOnTheRequestQueue(const std::string& pin, std::atomic<bool>& done, std::optional<bool>& answer) {
        DuzurazFacadeAPI::sharedInstance()->requestQueue()->async([pin, &done, &answer] {
            duzuraz::zud::StringMap arguments;
            if (arguments.setQuery("object=vizo.device&method=checkParentalControlPIN&pin=" + pin, true))
                if (duzuraz::zud::ZUD* core = duzuraz::zud::ZUD::instance()) {
                    const duzuraz::zud::Response reply = core->send(duzuraz::zud::Request(&arguments));
                    if (reply.type() == duzuraz::zud::ZUD::Method) answer = reply.value().boolean();
                }
            done = true;
        });
    }
    std::shared_ptr<DuzurazFacadeHost> host() {
        return std::dynamic_pointer_cast<DuzurazFacadeHost>(duzuraz::DuzurazHost::sharedInstance());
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

// The program's end brings the bridge down on the main thread, and the bridge's teardown waits for
// its requests in flight: a check waiting for the main thread is answered (refused) at once, and
// the main thread never asks the manager for it.
TEST_F(ParentalPINThroughTheBridge, TheBridgesTeardownOnTheMainThreadAnswersACheckUnderWay) {
    start();
    ASSERT_TRUE(host());
    // Only the teardown can answer it here.
    host()->setPINCheckWaitForTesting(std::chrono::hours(1));
    std::atomic<bool> done{false};
    std::optional<bool> answer;
    askOnTheRequestQueue("0000", done, answer);
    // The main loop does not turn until the check waits for it.
    while (host()->pinChecksWaitingForTesting() == 0 && !done) std::this_thread::yield();
    ASSERT_FALSE(done.load()) << "the check came back without the main thread";
    facade->stopToTerminate(false);
    EXPECT_TRUE(runUntil([&] { return done.load(); }));
    EXPECT_NE(answer, std::optional<bool>(true));
    drainMainLoop();
    EXPECT_EQ(host()->pinChecksWaitingForTesting(), 0u);
    // Five wrong entries in a row lock checks out: the abandoned wrong one was never counted.
    for (const char* wrong : {"1", "2", "3", "4"})
        EXPECT_EQ(manager->verifyPasscode(wrong).result, GXPasscodeCheck::Result::Refused) << wrong;
    EXPECT_EQ(manager->verifyPasscode("1234").result, GXPasscodeCheck::Result::Accepted);
}

}  // namespace
}  // namespace duzuraztest
