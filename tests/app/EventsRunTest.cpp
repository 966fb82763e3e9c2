#include "app/vimmera/EventsRun.h"

#include "app/vimmera/ProgramOptions.h"
#include "app/vimmera/UIHarness.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestRoot.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXOptionDialog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

struct ModalCase {
    const char* name;
    const char* script;
    std::optional<int64_t> answer;  // nullopt: the script ends with the alert still up
    bool alertInDump;
};

}  // namespace

// An alert posted while an events run plays runs its own modal loop; the run's events and clock
// still reach it, so the script answers it and plays on, or ends with it up (and its frame shows it).
TEST(EventsRun, AModalAlertIsAnsweredByTheScriptOrLeftUpWhenTheScriptEnds) {
    const ModalCase cases[] = {
        {"answered", "1 Down\n2 Select\n3 Down\n4 wait\n", 1, false},
        {"left up", "1 Down\n5 wait\n", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vtest::TestRoot root;
        vimmera::ProgramOptions options;
        options.dumpPath = root.pathFor("out.txt");
        auto events = vimmera::parseEventScript(c.script, nullptr);
        ASSERT_TRUE(events);
        std::optional<int64_t> answer;
        bool returned = false;
        int status = vimmera::runEvents(options, *events, [&](vimmera::UIHarness&) {
            pf::RunLoop::current()->perform([&] {
                answer = GXOptionAlertControl::
                    postAlertWithTitlePrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifier(
                        "Keep the changes?", std::nullopt, std::nullopt, "Keep", "Undo", std::nullopt, 0,
                        "EventsRunTestAlert");
                returned = true;
            });
        });
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(returned);
        if (c.answer) {
            EXPECT_EQ(answer, c.answer);
        }
        std::ifstream file(options.dumpPath);
        std::stringstream dump;
        dump << file.rdbuf();
        EXPECT_EQ(dump.str().find("Keep the changes?") != std::string::npos, c.alertInDump) << dump.str();
        EXPECT_EQ(GXDialog::isDialogPostedWithIdentifier("EventsRunTestAlert"), !c.answer);
        GXDialog::dismissDialogWithIdentifier("EventsRunTestAlert");
    }
}

// A receiver's line needs the scripted receiver (VIMMERA_HID=fake), which these tests do not have:
// the run stops at that line, names it, and writes nothing.
TEST(EventsRun, AReceiverLineWithoutTheScriptedReceiverStopsTheRun) {
    vtest::TestRoot root;
    vimmera::ProgramOptions options;
    options.dumpPath = root.pathFor("out.txt");
    auto events = vimmera::parseEventScript("1 Down\n2 hid:displayRecovery\n3 Down\n", nullptr);
    ASSERT_TRUE(events);
    testing::internal::CaptureStderr();
    int status = vimmera::runEvents(options, *events, {});
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(said.find("line 2: hid:displayRecovery: no scripted receiver (VIMMERA_HID=fake)"), std::string::npos) << said;
    EXPECT_FALSE(std::ifstream(options.dumpPath).good());
}
