#include "system/softwareupdate/KRXSWURedownloadController.h"

#include "platform/foundation/NotificationCenter.h"
#include "system/softwareupdate/KRXSWUProgressView.h"
#include "system/softwareupdate/KRXSWUScreenMakers.h"
#include "system/softwareupdate/KRXSWUpdateDirector.h"
#include "system/softwareupdate/KRXSWUpdateEngine.h"
#include "tests/system/softwareupdate/SWUModalAnswer.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXProgressBarWidget.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>

namespace {

using pf::Value;

// The re-download screen under a director whose engine records the events it is handed.
class KRXSWURedownloadControllerTest : public vtest::SWUModalTest {
protected:
    void SetUp() override {
        ui().captureLog({"KRXSWU"}, 6);
        ui().pushController(pf::make<GXController>());
        ui().settle();
        KRXSWUpdateDirector::setSharedForTesting(KRXSWUpdateDirector::makeForTesting(
            {[this](const std::string& event) { events.push_back(event); }, [] { return false; }, [] { return false; },
             [] { return false; }, [](const std::string&) {}}));
        KRXSWURedownloadController::installStartupService();
    }
    void TearDown() override {
        GXDialog::autoDismissAllDialogs();
        KRXSWURedownloadScreenMaker::setShared(nullptr);
        KRXSWUpdateDirector::setSharedForTesting(nullptr);
        vtest::SWUModalTest::TearDown();
    }
    void post(const char* name, Value info = Value::dictionary({})) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, nullptr, std::move(info));
        ui().settle();
    }
    bool logged(const std::string& text) {
        auto lines = ui().logLines();
        return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.message == text; });
    }
    size_t shown() { return ui().stack().controllersLabeled(kKRXSWURedownloadProgressLabel).size(); }
    KRXSWURedownloadController* screen() {
        auto labelled = ui().stack().controllersLabeled(kKRXSWURedownloadProgressLabel);
        return labelled.empty() ? nullptr : dynamic_cast<KRXSWURedownloadController*>(labelled.front().get());
    }
    static void expectCleared(KRXSWURedownloadController& screen) {
        EXPECT_EQ(screen.progressView()->textControl()->text(), "");
        EXPECT_EQ(screen.progressView()->progressBar()->percentage(), 0);
    }

    std::vector<std::string> events;
};

TEST_F(KRXSWURedownloadControllerTest, StartsClearedAndClearsItsProgressWhenPopped) {
    auto made = pf::make<KRXSWURedownloadController>();
    EXPECT_TRUE(made->isLabelled(kKRXSWURedownloadProgressLabel));
    expectCleared(*made);

    ui().pushController(made);
    ui().settle();
    EXPECT_TRUE(logged("Starting redownload."));
    post(KRXSWUProgress, Value::dictionary({{KRXSWUProgressAmountKey, 40.0}, {KRXSWUProgressTimeKey, 600.0}}));
    EXPECT_NE(made->progressView()->progressBar()->percentage(), 0) << "the progress is shown while it runs";

    ui().stack().removeController(made);
    ui().settle();
    EXPECT_TRUE(logged("Stopping redownload."));
    expectCleared(*made);
    EXPECT_TRUE(events.empty()) << "leaving is no cancellation";
}

TEST_F(KRXSWURedownloadControllerTest, TheEngineAnnouncementShowsOneScreenAndMenuCancels) {
    post(KRXSWUpdateRedownloadStarted);
    ASSERT_EQ(shown(), 1u);
    post(KRXSWUpdateRedownloadStarted);
    EXPECT_EQ(shown(), 1u) << "a second announcement pushes no second screen";
    KRXSWURedownloadController* redownload = screen();
    ASSERT_NE(redownload, nullptr);
    EXPECT_EQ(redownload->cancelTitle(), localizedStoreString("SWUpdateConfirmTitle"));
    EXPECT_EQ(redownload->cancelText(), localizedStoreString("SWUpdateAutoApplyCancelText"));

    answering([&] { ui().press(kGXRemoteMenuButton); }, [&] {
        ui().press(kGXRemoteDownButton);
        ui().press(kGXRemoteSelectButton);
    });
    EXPECT_TRUE(logged("Canceling redownload."));
    EXPECT_EQ(events, std::vector<std::string>{"cancel-update"});
    EXPECT_EQ(shown(), 0u);
}

}  // namespace
