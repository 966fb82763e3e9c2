/*
 * Checks that misuse a caller must never commit ends the process: attaching a listener twice,
 * passing a null one, or making a trace area under an id already taken. The listener checks need a
 * running library from the fixture, while the trace area check runs without one.
 */
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Configuration/SystemDataListener.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"

#include "tests/vaz/support/LibraryFixture.h"

#include <gtest/gtest.h>

using namespace duzuraz;

namespace {

struct QuietListener : systemcontrol::SystemControl::Listener {
    void capabilityChanged() override {}
    void videoOutputResolutionChanged() override {}
    void screensaverStateChanged() override {}
    void languageChanged() override {}
    void parentalControlRatingChanged() override {}
    void notifyParentalControlAuthResult(bool) override {}
    void commandReceived(const std::string&) override {}
};

using ProgrammingErrorsDeathTest = vaztest::LibraryFixture;

}  // namespace

TEST_F(ProgrammingErrorsDeathTest, ListenersAttachOnceAndAreNeverNull) {
    // The threadsafe style starts the test binary anew for a death statement, so the code above
    // that statement runs again in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    startSystemData();
    // The constructor already attaches the listener, which makes the addListener in the first
    // check a second one.
    config::SystemDataListener listener(&systemData());
    EXPECT_DEATH(systemData().addListener(&listener), "listener");
    EXPECT_DEATH(systemData().addListener(nullptr), "listener");

    auto control = systemcontrol::SystemControlRegistry::getSystemControl();
    QuietListener attached;
    control->addListener(&attached);
    EXPECT_DEATH(control->addListener(&attached), "");
    EXPECT_DEATH(control->removeListener(nullptr), "");
}

TEST(ProgrammingErrorsDeathTestNoFixture, TraceAreaIdsAreUnique) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(DURAdiroz::TraceArea duplicate(10, "ZADO_AGAIN"), "");
}
