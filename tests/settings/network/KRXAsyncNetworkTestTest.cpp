/*
 * Tests the connection test itself and the screen that shows it. The test checks reachability on a
 * worker, retries at fixed intervals and posts one notification with the answer; the screens pass
 * that answer on to their delegates. Two clocks of events are in play: manual time lets the worker
 * reach its next check, and the main loop delivers the result, so the tests advance the first and
 * then run the second until a condition holds. The reachability flags are a process-wide override,
 * and both fixtures clear it at the end.
 */
#include "settings/network/KRXAsyncNetworkTest.h"

#include "platform/base/Format.h"
#include "platform/services/HostReachability.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/network/GXHarbexNetwork.h"
#include "settings/network/KRXHXTestController.h"
#include "tests/settings/network/NetworkTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"

#include <functional>

namespace {

// The checks run on a worker that sleeps on the test's clock; the test moves the clock only
// once the worker has made the check it waits for.
class KRXAsyncNetworkTestTest : public vtest::NetworkTest {
protected:
    ~KRXAsyncNetworkTestTest() override { pf::HostReachability::setFlagsForTesting(std::nullopt); }
    // The log line is the sign that the worker has made this check. Lines from an earlier run
    // would satisfy it too, so logs must be cleared before a new test is started.
    bool waitForCheck(int check) {
        return vtest::runMainLoopUntil([&] { return logged(pf::format("NET: network test try %d:", check)); });
    }
    ManualClockScope clock;
};

TEST_F(KRXAsyncNetworkTestTest, ChecksAtFiveFifteenAndTwentyFiveSecondsUntilTheInternetAnswers) {
    // Without a reachableFrom the flags keep their starting value for the whole run. The number of
    // checks is how many the test may make before it posts its answer.
    struct Case {
        const char* what;
        uint32_t flags;
        std::optional<double> reachableFrom;  // seconds after the start
        bool reachable;
        int checks;
    } cases[] = {
        {"reachable from 12 s", 0, 12.0, true, 2},
        {"never reachable", 0, std::nullopt, false, 3},
        {"reachable only through a connection yet to be made", 6, std::nullopt, false, 3},
    };
    for (const auto& entry : cases) {
        logs.clear();
        posted.clear();
        pf::HostReachability::setFlagsForTesting(entry.flags);
        KRXAsyncNetworkTest::performAsyncTest();
        double now = 0;
        for (int check = 1; check <= entry.checks; ++check) {
            // Following the times in the test's name, check 1 is due at 5 s, check 2 at 15 s and
            // check 3 at 25 s.
            double due = KRXAsyncNetworkTest::kFirstCheck + KRXAsyncNetworkTest::kRetryInterval * (check - 1);
            // Splits the step in which the host becomes reachable. For 12 s, check 1 runs at 5 s
            // as usual; before check 2 the clock goes 7 s to 12 s, the flags change, and the
            // remaining 3 s lead to 15 s. The second condition keeps the switch from being made
            // again once now has got there.
            if (entry.reachableFrom && *entry.reachableFrom < due && now < *entry.reachableFrom) {
                clock.advance(*entry.reachableFrom - now);
                now = *entry.reachableFrom;
                pf::HostReachability::setFlagsForTesting(pf::HostReachability::kReachable);
            }
            clock.advance(due - now);
            now = due;
            ASSERT_TRUE(waitForCheck(check)) << entry.what << ": check " << check << "\n" << allLines();
        }
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !postedNamed(kKRXAsyncNetworkTest).empty(); })) << entry.what;
        EXPECT_EQ(postedNamed(kKRXAsyncNetworkTest)[0].userInfo[kKRXAsyncNetworkReachable], pf::Value(entry.reachable))
            << entry.what;
        // The answer ends the retries: the run that succeeds at check 2 must not log a third, and
        // the failing runs must not log a fourth.
        EXPECT_FALSE(logged(pf::format("NET: network test try %d:", entry.checks + 1))) << entry.what;
    }
}

// Keeps each result instead of the last one, so the size of the list tells how many tests the
// delegate has heard of.
class Delegate final : public pf::Object, public KRXHXTestResultDelegate {
public:
    void testCompleted(bool reachable) override { results.push_back(reachable); }
    std::vector<bool> results;
};

class KRXHXTestControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        (void)ui();
        pf::HostReachability::setFlagsForTesting(pf::HostReachability::kReachable);
    }
    void TearDown() override {
        pf::HostReachability::setFlagsForTesting(std::nullopt);
        vtest::UIHarnessTest::TearDown();
    }
    // Runs the clock past the first check and waits for the answer to reach the screens.
    void finishTest(const std::function<bool()>& answered) {
        ui().advance(KRXAsyncNetworkTest::kFirstCheck);
        ASSERT_TRUE(vtest::runMainLoopUntil([&] {
            ui().runUntilIdle();
            return answered();
        }));
    }
};

TEST_F(KRXHXTestControllerTest, EveryScreenOnTheStackHearsEachResult) {
    auto lower = pf::make<Delegate>();
    auto upper = pf::make<Delegate>();
    pf::WiFiNetwork office;
    office.ssid = "Office";
    auto first = KRXHXTestController::initForNetworkNotifying(GXHarbexNetwork::networkWithWiFiNetwork(office),
                                                              pf::IWeak<KRXHXTestResultDelegate>(lower));
    auto second = KRXHXTestController::initForNetworkNotifying(nullptr, pf::IWeak<KRXHXTestResultDelegate>(upper));
    // Keeps the upper screen from starting a test when pushed, so the result both delegates hear
    // is that of the test the lower screen began.
    second->setBeginTestOnPush(false);
    ui().pushController(first);
    ui().runUntilIdle();
    // The lower screen is covered while its test is still waiting for the first check, and yet has
    // to hear the answer.
    ui().pushController(second);
    ui().runUntilIdle();
    finishTest([&] { return !lower->results.empty() && !upper->results.empty(); });
    EXPECT_EQ(lower->results, std::vector<bool>{true});
    EXPECT_EQ(upper->results, std::vector<bool>{true}) << "one test, heard by both";
    EXPECT_EQ(sharedDorvanePreferences()->objectForKey(kKRXWiFiSetupSucceededKey), pf::Value(true));
    EXPECT_EQ(ui().stack().count(), 2u) << "the delegates decide; no screen pops itself";

    // Uncovered again, the lower screen tests once more.
    ui().stack().removeController(second);
    ui().runUntilIdle();
    // One result is left from the first round, so it takes a second one to end the wait.
    finishTest([&] { return lower->results.size() == 2; });
    // The local variable still holds the removed controller, which goes on hearing results off the
    // stack.
    EXPECT_EQ(upper->results.size(), 2u) << "the gone screen's delegate still exists";
}

TEST_F(KRXHXTestControllerTest, ThePromptAndTheSpinnerAreCentredUnderTheHeader) {
    auto screen = KRXHXTestController::initForNetworkNotifying(nullptr, nullptr);
    screen->setBeginTestOnPush(false);
    ui().pushController(screen);
    ui().runUntilIdle();
    EXPECT_NEAR(screen->headerControl()->frame().origin.y, 590.4, 0.01);
    EXPECT_EQ(screen->headerControl()->frame().size.width, 1280);
    // y grows upwards here: the header is at 590.4, the prompt below it at 370.8 and the spinner
    // at 278.1.
    pf::Rect prompt = screen->promptControl()->frame();
    EXPECT_NEAR(prompt.origin.y, 370.8, 0.01);
    // The prompt's width depends on its text, so the middle is checked: half of the 1280 screen is
    // 640. The limit of 1152 is nine tenths of the width.
    EXPECT_NEAR(prompt.origin.x + prompt.size.width / 2, 640, 0.5);
    EXPECT_LE(prompt.size.width, 1152);
    pf::Rect spinner = screen->spinnerControl()->frame();
    EXPECT_NEAR(spinner.origin.y, 278.1, 0.01);
    EXPECT_NEAR(spinner.origin.x + spinner.size.width / 2, 640, 0.5);
    EXPECT_EQ(screen->promptControl()->text(), "NetworkConnectTestText") << "the harness answers keys";
}

}  // namespace
