/*
 * Drives the installed-apps screen through the UI harness: application folders are written under
 * the test root, the screen is pushed, and remote key presses lead to launches that the shared
 * process manager records. One test checks which folders are listed and that select and play both
 * start the chosen one. The other checks that the What's New entry opens a controller from the
 * shared messages service instead of starting a process. The process manager is a singleton, so
 * the fixture resets it before and after each test.
 */
#include "shell/app/KRXAppLaunchController.h"

#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXProcessManager.h"
#include "shell/services/HNMessagesControllerInterface.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMediaMenuView.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Acts as the messages service while it is in scope: the constructor publishes it and the
// destructor sets the shared pointer back to null.
struct WhatsNew final : HNMessagesControllerInterface {
    WhatsNew() { setShared(this); }
    ~WhatsNew() override { setShared(nullptr); }
    void start() override {}
    pf::Ref<GXController> makeNewFeaturesController() override {
        made = pf::make<GXController>();
        return made;
    }
    // Keeps the last controller handed out, so that a test can compare it by identity with the top
    // of the stack.
    pf::Ref<GXController> made;
};

class KRXAppLaunchControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        KRXProcessManager::sharedInstance().resetForTesting();
    }
    void TearDown() override {
        KRXProcessManager::sharedInstance().resetForTesting();
        vtest::UIHarnessTest::TearDown();
    }
    // A null identifier still writes an Info.plist, but with an empty dictionary: a folder with a
    // property list and no BundleIdentifier.
    void install(const std::string& name, const char* identifier) {
        std::string bundle = root().pathFor("Applications/" + name);
        std::filesystem::create_directories(bundle);
        pf::Value info = identifier ? pf::Value::dictionary({{"BundleIdentifier", identifier}}) : pf::Value::dictionary();
        // A fatal assertion ends only install(); the calling test goes on, already marked as
        // failed.
        ASSERT_TRUE(pf::writePropertyListToFile(info, bundle + "/Info.plist", pf::PropertyListFormat::XML));
    }
    pf::Ref<KRXAppLaunchController> showScreen() {
        auto screen = pf::make<KRXAppLaunchController>();
        ui().pushController(screen);
        ui().settle();
        return screen;
    }
};

TEST_F(KRXAppLaunchControllerTest, TheUsersApplicationsAreListedAndStartedBySelectOrPlay) {
    install("Hennock.app", "com.zelto.hennock");
    install("NetProbe.app", "com.zelto.netprobe");
    install("MIDI.app", "com.zelto.coreaudio.midi");
    install("Replayer.app", "com.zelto.MobileReplayer");
    install("Chess.app", "com.example.chess");
    install("Broken.app", nullptr);        // no identifier: not an application
    install("Notes", "com.example.notes");  // not an application folder

    auto screen = showScreen();
    EXPECT_EQ(screen->menuView()->title(), "Installed Apps");
    // Seven folders are installed and one is left: the first four, Broken.app and Notes are not
    // listed.
    EXPECT_EQ(screen->installedAppNames(), std::vector<std::string>{"Chess.app"});
    EXPECT_EQ(screen->installedBundleIDs(), std::vector<std::string>{"com.example.chess"});

    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_EQ(KRXProcessManager::sharedInstance().activationsForTesting(),
              std::vector<std::string>{"com.example.chess -"});
    auto row = pf::IndexPath::make(0, 0);
    // Play goes straight to the list callback, not through a key; a second, identical entry shows
    // that it starts the same application again.
    EXPECT_TRUE(screen->listDidPlayItemAtIndexPath(*screen->menuView()->list(), row.get()));
    EXPECT_EQ(KRXProcessManager::sharedInstance().activationsForTesting(),
              (std::vector<std::string>{"com.example.chess -", "com.example.chess -"}));
}

TEST_F(KRXAppLaunchControllerTest, TheWhatsNewEntryOpensTheShellsScreenWhenThereIsOne) {
    install("WhatsNew.app", KRXAppLaunchController::kWhatsNewBundleIdentifier);
    auto stack = GXApplicationStackManager::sharedInstance()->stack();
    {
        auto screen = showScreen();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        EXPECT_EQ(stack->peekController(), screen.get());  // no service: nothing is pushed
    }
    // From here on a shared service exists, so the same key press on a new screen reaches
    // makeNewFeaturesController().
    WhatsNew service;
    showScreen();
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    ASSERT_TRUE(service.made);
    EXPECT_EQ(stack->peekController(), service.made.get());
    // Covers both presses, since the process manager is not reset between them: WhatsNew.app was
    // not started as a process either time.
    EXPECT_TRUE(KRXProcessManager::sharedInstance().activationsForTesting().empty());
}

}  // namespace
