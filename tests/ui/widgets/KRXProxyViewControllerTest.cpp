#include "ui/widgets/KRXProxyViewController.h"

#include "media/model/GXMerchantInterface.h"
#include "platform/foundation/Thread.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/controls/GXIconPreviewController.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "tests/ui/doubles/RecordingSayline.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using testing::ElementsAre;

namespace {

class TestMerchant final : public pf::Object, public GXMerchantInterface {
public:
    std::optional<std::string> identifier() const override { return "test"; }
    GXAccountType* accountType() const override { return nullptr; }
    std::string localizedStringForKey(const std::string& key) override {
        return key == "LumoraMusicStoreConnecting" ? "Connecting…" : "";
    }

private:
    ~TestMerchant() override = default;
};

class KRXProxyViewControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui().pushController(pf::Ref<GXControl>(GXController::controllerWithContentControl(GXControl::control())));
        sayline = pf::make<RecordingSayline>();
        sayline->setEnabled(true);
        GXSayline::setShared(sayline);
    }
    void TearDown() override {
        GXSayline::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    pf::Ref<RecordingSayline> sayline;
};

}  // namespace

TEST_F(KRXProxyViewControllerTest, ASlowLoadShowsTheWaitPromptAfterTwoSecondsSpokenOnce) {
    int completions = 0;
    pf::Ref<KRXProxyViewController> loading;
    auto proxy = pf::make<KRXProxyViewController>([&](KRXProxyViewController& p) { loading = pf::Ref<KRXProxyViewController>(&p); },
                                                   [&](KRXProxyViewController&) { ++completions; });
    proxy->setMerchant(pf::IRef<GXMerchantInterface>(pf::make<TestMerchant>()));
    ui().pushController(proxy);
    EXPECT_EQ(proxy->viewAvailability(), GXViewAvailabilityLoading);
    EXPECT_EQ(proxy->view(), nullptr);
    ui().advance(1.9);
    EXPECT_EQ(proxy->view(), nullptr);
    ui().advance(0.2);
    auto* prompt = dynamic_cast<GXWaitPromptControl*>(proxy->view());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->promptText(), "Connecting…");
    EXPECT_THAT(sayline->spoken, ElementsAre("Connecting…"));
    ui().advance(5);
    EXPECT_EQ(sayline->spoken.size(), 1u);

    loading->loadCompleted();
    loading->loadCompleted();
    ui().runUntilIdle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(proxy->viewAvailability(), GXViewAvailabilityAvailable);
}

TEST_F(KRXProxyViewControllerTest, ALoadDoneInsideItsHandlerNeverWaits) {
    std::vector<int32_t> seen;
    auto proxy = pf::make<KRXProxyViewController>([](KRXProxyViewController& p) { p.loadCompleted(); },
                                                   [&](KRXProxyViewController& p) { seen.push_back(p.viewAvailability()); });
    ui().pushController(proxy);
    EXPECT_FALSE(proxy->hasSpinnerTimer());
    ui().advance(3);
    EXPECT_EQ(proxy->view(), nullptr);
    EXPECT_THAT(seen, ElementsAre(GXViewAvailabilityNotLoading));
    EXPECT_EQ(proxy->viewAvailability(), GXViewAvailabilityAvailable);
}

TEST_F(KRXProxyViewControllerTest, WithoutACompletionTheProxyTakesItselfOff) {
    auto proxy = pf::make<KRXProxyViewController>(nullptr, nullptr);
    ui().pushController(proxy);
    ui().settle();
    EXPECT_EQ(proxy->stack(), nullptr);
}

TEST_F(KRXProxyViewControllerTest, PoppingBeforeCompletionCancelsOnce) {
    int cancels = 0, completions = 0;
    pf::Ref<KRXProxyViewController> loading;
    auto proxy = pf::make<KRXProxyViewController>([&](KRXProxyViewController& p) { loading = pf::Ref<KRXProxyViewController>(&p); },
                                                   [&](KRXProxyViewController&) { ++completions; });
    proxy->setCancelHandler([&](KRXProxyViewController&) { ++cancels; });
    ui().pushController(proxy);
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(proxy->viewAvailability(), GXViewAvailabilityNotLoading);
    ui().advance(3);
    EXPECT_EQ(proxy->view(), nullptr);  // the wait prompt's timer went with the cancel
    loading->loadCompleted();
    ui().runUntilIdle();
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(cancels, 1);
}

TEST_F(KRXProxyViewControllerTest, CompletionsFromTwoThreadsRunOnceOnTheMainThread) {
    std::atomic<int> completions{0};
    std::atomic<bool> onMain{true};
    pf::Ref<KRXProxyViewController> loading;
    auto proxy = pf::make<KRXProxyViewController>([&](KRXProxyViewController& p) { loading = pf::Ref<KRXProxyViewController>(&p); },
                                                   [&](KRXProxyViewController&) {
                                                       ++completions;
                                                       if (!pf::Thread::isMainThread()) onMain = false;
                                                   });
    ui().pushController(proxy);
    std::thread first([&] { loading->loadCompleted(); });
    std::thread second([&] { loading->loadCompleted(); });
    first.join();
    second.join();
    ui().runUntilIdle();
    EXPECT_EQ(completions.load(), 1);
    EXPECT_TRUE(onMain.load());
}

// The icon preview.

namespace {

pf::Ref<KRXImage> squareImage() {
    std::vector<uint32_t> pixels(64 * 64, 0xffffffffu);
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(64, 64, pixels.data()), true);
}

using GXIconPreviewControllerTest = KRXProxyViewControllerTest;

}  // namespace

TEST_F(GXIconPreviewControllerTest, AnIconPreviewMakesRoomForItsMessage) {
    auto preview = pf::make<GXIconPreviewController>();
    preview->setImage(squareImage());
    preview->setFrame({0, 0, 600, 300});
    preview->layoutSubcontrols();
    EXPECT_EQ(preview->imageControl()->frame(), (pf::Rect{0, -45, 500, 300}));

    // A message set after a layout shows only at the next one.
    preview->setMessage("No photos");
    preview->setInstructions("Add some");
    EXPECT_EQ(preview->imageControl()->frame(), (pf::Rect{0, -45, 500, 300}));
    preview->layoutSubcontrols();
    EXPECT_EQ(preview->imageControl()->frame(), (pf::Rect{233, 102, 108, 108}));
    pf::Rect message = preview->messageControl()->frame();
    pf::Rect instruction = preview->instructionControl()->frame();
    EXPECT_NEAR(instruction.maxY(), message.origin.y, 0.5);
    EXPECT_NEAR(message.origin.x + message.size.width / 2, 102 + 370 / 2.0, 1);

    preview->setMessage("");
    preview->setIconHeightFactor(0.5);
    preview->layoutSubcontrols();
    EXPECT_EQ(preview->imageControl()->frame(), (pf::Rect{225, 75, 150, 150}));
}
