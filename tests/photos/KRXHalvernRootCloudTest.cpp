// The cloud photo channel's root screen over the real data client of the fake service's account:
// what it lists, and an invitation accepted and failing at the service.
#include "photos/KRXHalvernController.h"

#include "app/vimmera/UIHarness.h"
#include "channels/script/KRXHalvernMerchant.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "photos/KRXHalvernPhotoBatchBrowserController.h"
#include "photos/KRXParvelActivatePhotosController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataServer.h"
#include "tests/photos/HalvernDataClientFixture.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/widgets/KRXProxyViewController.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Answers the same for every asset and category: access control is on and the mode is 0. What the
// root screen lists therefore can't vary with parental settings from elsewhere.
class ShownInvitations final : public GXParentalControlManagerInterface {
public:
    bool accessControlEnabled() override { return true; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
    int32_t accessModeForApplianceCategoryIdentifier(const std::string&, const std::string&) override { return 0; }
};

// Drives the real root screen inside a UI harness on top of the data client fixture. Three things
// it touches are shared by the whole process and have to be put back after each test: the parental
// control manager, the registered data client and the merchant's root controller maker.
class KRXHalvernRootCloudTest : public vtest::HalvernDataClientTest {
protected:
    void SetUp() override {
        vtest::HalvernDataClientTest::SetUp();
        // The shared manager is set by plain pointer to a member of this fixture, so TearDown has
        // to clear it before the fixture goes away.
        GXParentalControlManagerInterface::setShared(&parental);
        vimmera::UIHarness::Options options;
        options.bundlePath = root.path() + "/Applications/Vimmera.app";
        ui = std::make_unique<vimmera::UIHarness>(options);
    }
    void TearDown() override {
        // The teardown order matters. The modal watcher goes first because its blocks capture this
        // fixture. The list then loses its data source while the screen still exists, the screen
        // is released before the harness that showed it, and the base fixture is torn down last.
        vtest::stopWatchingModal(errorAnswer);
        if (screen) screen->mediaMenuView()->list()->setDataSource(nullptr);
        screen = nullptr;
        ui.reset();
        // A test that stopped before connecting has no client, so there is nothing to unregister.
        if (client) KRXDataServer::defaultServer()->unregisterDataClient(client);
        GXParentalControlManagerInterface::setShared(nullptr);
        vtest::HalvernDataClientTest::TearDown();
    }
    // The channel's root screen as its merchant makes it, once its list has come.
    void open() {
        // Connecting comes first because the next line registers the client that it sets up.
        connect();
        KRXDataServer::defaultServer()->registerDataClient(client);
        // The maker is in place only for the one call that builds the root screen. It is cleared
        // before the assertion on the result, so a failure there can't leave it set for later
        // tests.
        KRXHalvernMerchant::setRootControllerMaker(
            [](int64_t mode) { return KRXParvelActivatePhotosController::appRootControllerWithMode(mode); });
        screen = pf::dynamicCast<KRXHalvernController>(KRXHalvernMerchant::makeRootController(0));
        KRXHalvernMerchant::setRootControllerMaker(nullptr);
        ASSERT_TRUE(screen);
        ui->pushController(screen);
        // Waits for both signs that the list has come. An idle query alone could also mean that
        // none has started yet, so the sections have to be an array as well. Each turn settles the
        // UI so that finished work reaches the screen.
        ASSERT_TRUE(vtest::spinUntil([&] {
            ui->settle();
            return !screen->isProcessingQuery() && screen->sectionsData().isArray();
        }));
    }
    std::vector<std::string> names(int32_t section) {
        std::vector<std::string> found;
        GXListView& list = *screen->mediaMenuView()->list();
        // A section for which the screen gives no row count is read as having no rows, and the
        // result is then an empty list.
        for (int32_t row = 0; row < screen->listNumberOfRowsInSection(list, section).value_or(0); ++row)
            found.push_back(screen->_itemAtIndexPath(*pf::IndexPath::make(section, row))->valueForProperty(kKRXDataPropertyName).stringValue());
        return found;
    }
    // Chooses the invitation and accepts it in its dialog.
    void acceptInvitation() {
        // The answer is queued before the row is chosen because the dialog runs its own loop
        // inside the selection call. Nothing after that call would run until the dialog had ended.
        // Section 2, row 0 is the invitation, listed as "Party".
        pf::RunLoop::current()->perform([this] { answerDialog(); });
        ASSERT_TRUE(screen->listDidSelectItemAtIndexPath(*screen->mediaMenuView()->list(), pf::IndexPath::make(2, 0).get()));
    }
    void answerDialog() {
        // The block may run before the dialog's loop has started. It then queues itself again and
        // returns without counting, so dialogsAnswered goes up only for dialogs that were really
        // waiting.
        if (!GXDialog::isInModalLoop()) {
            pf::RunLoop::current()->perform([this] { answerDialog(); });
            return;
        }
        ui->settle();
        // Counted before the button is pressed, so the number tells that an answer has begun, not
        // that the dialog is gone.
        ++dialogsAnswered;
        ui->press(kGXRemoteSelectButton);
        ui->settle();
        // As a person's answer does, this ends the dialog's own loop.
        pf::RunLoop::current()->stop();
    }

    int dialogsAnswered = 0;
    // Kept so that TearDown can stop the watcher; it stays null in tests that expect no error
    // dialog.
    pf::Ref<pf::RunLoopObserver> errorAnswer;
    ShownInvitations parental;
    std::unique_ptr<vimmera::UIHarness> ui;
    pf::Ref<KRXHalvernController> screen;
};

TEST_F(KRXHalvernRootCloudTest, TheAccountsStreamsAndAlbumsWithTheInvitationFirst) {
    open();
    EXPECT_EQ(1u, names(0).size());
    EXPECT_EQ(1u, names(1).size());
    // Two albums share the name "Beach" and both stay in the list: rows aren't merged by name.
    EXPECT_EQ((std::vector<std::string>{"Party", "Beach", "Beach", "Trip"}), names(2));
}

TEST_F(KRXHalvernRootCloudTest, AnAcceptedInvitationOpensItsAlbum) {
    open();
    acceptInvitation();
    ASSERT_TRUE(vtest::spinUntil([&] {
        ui->settle();
        return dynamic_cast<KRXHalvernPhotoBatchBrowserController*>(ui->stack().peekController()) != nullptr;
    }));
    // One entry means that the service was asked once, for the invitation "inv". The dialog count
    // of 1 then shows that no error dialog followed.
    EXPECT_EQ((std::vector<std::string>{"inv"}), actionGUIDs("acceptInvitation"));
    EXPECT_EQ(1, dialogsAnswered);
}

TEST_F(KRXHalvernRootCloudTest, AFailedAcceptanceShowsTheErrorAndLeavesTheList) {
    // Only acceptInvitation is scripted to fail, with status 500, so the list itself still loads
    // in open().
    cloud.setScript(pf::Value::dictionary({{"acceptInvitation", pf::Value::dictionary({{"status", 500}})}}));
    open();
    acceptInvitation();
    // The error dialog comes once the service has answered, from the block that delivers the
    // answer; OK takes it down. A block queued to answer it could sit behind that one.
    errorAnswer = vtest::whenModalWaits([this] { return dialogsAnswered == 1; }, [this] { answerDialog(); });
    // Two answered dialogs aren't enough, since the count rises before the button press. The root
    // screen also has to be on top again and the modal loop over.
    ASSERT_TRUE(vtest::spinUntil([&] {
        ui->settle();
        return dialogsAnswered == 2 && ui->stack().peekController() == screen.get() && !GXDialog::isInModalLoop();
    }));
    // The failed request was sent once and not repeated.
    EXPECT_EQ((std::vector<std::string>{"inv"}), actionGUIDs("acceptInvitation"));
    EXPECT_FALSE(dynamic_cast<KRXProxyViewController*>(ui->stack().peekController()));
    EXPECT_EQ(2, dialogsAnswered) << "the invitation, then the error";
}

}  // namespace
