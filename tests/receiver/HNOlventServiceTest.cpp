#include "platform/receiver/OlventCalls.h"
#include "platform/receiver/OlventReceiverUIXPCServer.h"
#include "platform/receiver/OlventSender.h"
#include "receiver/HNOlventAgent.h"
#include "receiver/HNOlventPINControl.h"
#include "tests/platform/receiver/OlventTestSupport.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/events/GXEventTypes.h"
#include "VimmeraBuildPaths.h"

#include <unistd.h>

#include <filesystem>

using olventtest::RecordingSender;
using olventtest::runUntil;

namespace {

// The agent as the shell runs it: registered with the receiver service's daemon, a child on the
// test's root, which a sender reaches over its socket.
class HNOlventAgentOverTheService : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        daemon = fork();
        ASSERT_GE(daemon, 0);
        if (daemon == 0) {
            const std::string rootPath = root().path();
            execl(VIMMERA_OLVENTD, VIMMERA_OLVENTD, "--root", rootPath.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_TRUE(runUntil([&] { return std::filesystem::exists(root().pathFor("var/run/olvent/sender.sock")); }));
        agent = HNOlventAgent::sharedInstance();
        OlventReceiverUIXPCServer_SetDelegate(pf::IWeak<OlventReceiverUIDelegate>(agent));
        phone.sender = pf::OlventSender::senderForSocket(pf::OlventSender::defaultSocketPath(), phone.handlers());
        ASSERT_TRUE(phone.sender);
        phone.sender->hello("Phone");
        ASSERT_TRUE(phone.waitFor("welcome"));
    }
    void TearDown() override {
        OlventReceiverUIXPCServer_SetDelegate(nullptr);
        phone.sender = nullptr;
        vtest::endChild(daemon);
        vtest::UIHarnessTest::TearDown();
    }

    // Sends the call until the shell answers it (the shell's side connects in its own time) and
    // answers the reply's line.
    std::string answered(const char* selector, const pf::Value::Array& arguments) {
        std::string line;
        runUntil([&] {
            const size_t before = phone.lines.size();
            const int64_t id = phone.sender->call(selector, arguments);
            const std::string prefix = "reply " + std::to_string(id) + " ";
            runUntil([&] {
                for (size_t i = before; i < phone.lines.size(); ++i)
                    if (phone.lines[i].rfind(prefix, 0) == 0) line = phone.lines[i].substr(prefix.size());
                return !line.empty();
            }, 2);
            ui().runUntilIdle();
            return !line.empty() && line.rfind("-6700", 0) != 0;
        }, 10);
        return line;
    }

    pid_t daemon = -1;
    pf::Ref<HNOlventAgent> agent;
    RecordingSender phone;
};

}  // namespace

TEST_F(HNOlventAgentOverTheService, ASendersPINAndPresentationReachTheScreenAndTheRemoteReachesTheSender) {
    EXPECT_EQ(answered(pf::kOlventPerform, {"showPIN", pf::Value::dictionary({{"pin", "1234"}, {"clientName", "Phone"}})}),
              "0");
    ui().settle();
    EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier("OlventOnScreenCodeDialogIdentifier"));
    ui().press(kGXRemoteDownButton);
    ui().settle();
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier("OlventOnScreenCodeDialogIdentifier"));

    GXApplicationStackManager::sharedInstance()->stack()->pushController(pf::make<GXContentController>());
    ui().settle();
    EXPECT_EQ(answered(pf::kOlventStartPresentation, {pf::Value::dictionary()}), "0 {\"presentationLayer\":true}")
        << "the layer stays in the shell; the sender learns there is one";
    ui().settle();
    ui().press(kGXRemoteRightButton);
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_TRUE(phone.waitFor("event userNext"));
    EXPECT_TRUE(phone.waitFor("event userStop {\"userExit\":true}"));
    EXPECT_EQ(answered(pf::kOlventStopPresentation, {pf::Value::dictionary()}), "0");
    ui().settle();
    EXPECT_TRUE(GXApplicationStackManager::sharedInstance()->stack()->controllersLabeled(
                    "kOlventPresentationControllerLabel").empty());
}
