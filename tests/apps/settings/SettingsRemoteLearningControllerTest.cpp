#include "apps/settings/SettingsRemoteLearningController.h"

#include "platform/hid/FakeInfraredReceiver.h"
#include "platform/hid/HIDEventSystem.h"
#include "platform/hid/InfraredReceiverService.h"
#include "platform/services/AggregateDictionary.h"
#include "apps/settings/SettingsRemoteLearningView.h"
#include "shell/services/KRXHIDSystemClient.h"
#include "tests/apps/settings/SettingsAppTestSupport.h"
#include "tests/apps/settings/SettingsRemotesTestSupport.h"
#include "tests/ui/doubles/RecordingSayline.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/textentry/GXTextEntryDialog.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "ui/widgets/KRXMultistateProgressIndicator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Usage = std::pair<int64_t, int64_t>;
const std::vector<Usage> kBasicUsages = {{1, 0x8C}, {1, 0x8D}, {1, 0x8B}, {1, 0x8A}, {1, 0x89}, {1, 0x86}};
const std::vector<Usage> kExtendedUsages = {{0x0C, 0xB0}, {0x0C, 0xB1}, {0x0C, 0xB7}, {0x0C, 0xB4}, {0x0C, 0xB3},
                                            {0x0C, 0xB6}, {0x0C, 0xB5}, {0x0C, 0xC7}, {0x0C, 0xC6}};

// The learning screen over a real receiver service and client, the receiver being the scripted
// fake that stands in for the infrared hardware.
class SettingsRemoteLearningTest : public vtest::SettingsViewTest {
protected:
    void SetUp() override {
        SettingsViewTest::SetUp();
        receiverScope.emplace();
        fake = receiverScope->fake;
        client = receiverScope->client;
        ASSERT_TRUE(client);
    }
    void TearDown() override {
        screen = nullptr;
        ui().settle();
        receiverScope.reset();
        SettingsViewTest::TearDown();
    }

    void push(pf::Ref<SettingsRemoteLearningController> learning = nullptr) {
        // The stack keeps its last screen, so the learning screen stands on another one.
        if (ui().stack().controllers().empty()) ui().pushController(pf::make<GXViewController>());
        baseDepth = ui().stack().controllers().size();
        screen = learning ? learning : pf::make<SettingsRemoteLearningController>();
        ui().pushController(screen);
        ui().settle();
    }

    // Learning requests the receiver got since the last call, as (page, usage).
    std::vector<Usage> requests() {
        std::vector<Usage> usages;
        auto writes = fake->propertyWrites();
        for (size_t i = _seenWrites; i < writes.size(); ++i)
            if (writes[i].first == pf::kIRPropertyRemoteStartLearning)
                usages.emplace_back(writes[i].second["usagePage"].intValue(),
                                    writes[i].second["usageCode"].intValue());
        _seenWrites = writes.size();
        return usages;
    }

    void capture(uint32_t code, std::vector<float> progress = {1.0f}) {
        fake->receiveLearningCode(code, std::move(progress));
        ui().settle();
    }

    template <typename T>
    T* top() {
        return dynamic_cast<T*>(ui().stack().peekController());
    }

    // Answers the modal name dialog that the next step opens: the name, or Menu for none.
    void answerNameDialog(std::optional<std::string> name, std::string* shownInitialText = nullptr) {
        onceModal([this, name, shownInitialText] {
            GXTextEntryDialog* dialog = nullptr;
            for (GXControl* control : ui().focusChain())
                if (auto* d = dynamic_cast<GXTextEntryDialog*>(control)) dialog = d;
            ASSERT_NE(dialog, nullptr);
            if (shownInitialText) *shownInitialText = dialog->textField()->stringValue();
            if (!name) {
                ui().press(kGXRemoteMenuButton);
                return;
            }
            dialog->setInitialTextEntryText(*name);
            dialog->setFocusToGlyphNamed("Done");
            ui().press(kGXRemoteSelectButton);
        });
    }

    int64_t counter(const char* key) { return pf::AggregateDictionary::shared().scalarValueForKey(key); }

    std::optional<vtest::FakeReceiverScope> receiverScope;
    pf::Ref<pf::FakeInfraredReceiver> fake;
    pf::Ref<KRXHIDSystemClient> client;
    pf::Ref<SettingsRemoteLearningController> screen;
    size_t baseDepth = 0;

private:
    size_t _seenWrites = 0;
};

TEST_F(SettingsRemoteLearningTest, ANewRemoteIsAskedForItsSixButtonsInOrderThenNamed) {
    push();
    EXPECT_EQ(screen->learningView()->title(), SettingsLocalizedString("WQULearnRemoteLearnRemote"));
    std::vector<Usage> asked = requests();
    for (uint32_t i = 0; i < 5; ++i) {
        capture(0x100 + i);
        for (auto usage : requests()) asked.push_back(usage);
    }
    EXPECT_EQ(asked, kBasicUsages);

    const int64_t paired = counter("com.zelto.vimmera.remote.thirdparty.paired");
    std::string initial;
    answerNameDialog("Den", &initial);
    capture(0x105);
    EXPECT_EQ(initial, SettingsLocalizedString("WQULearnRemoteNameCustomTextFill"));
    pf::Value remotes = client->remotes();
    ASSERT_EQ(remotes.count(), 1u);
    EXPECT_EQ(remotes[size_t(0)]["name"], pf::Value("Den"));
    EXPECT_EQ(remotes[size_t(0)]["buttons"].count(), 6u);
    EXPECT_EQ(counter("com.zelto.vimmera.remote.thirdparty.paired"), paired + 1);

    auto* done = top<GXOptionDialog>();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->options(), (std::vector<std::string>{SettingsLocalizedString("WQULearnRemoteOptionOk"),
                                                         SettingsLocalizedString("WQULearnRemoteExtendedSetup")}));
    // Extended Setup goes on with the same remote on the same screen.
    ui().press(kGXRemoteDownButton);
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_EQ(top<SettingsRemoteLearningController>(), screen.get());
    EXPECT_EQ(requests(), (std::vector<Usage>{kExtendedUsages.front()}));
    EXPECT_EQ(fake->propertyWrites().back().second["uuid"], remotes[size_t(0)]["uuid"]);
}

TEST_F(SettingsRemoteLearningTest, TakenDefaultNamesAreNumberedAndACancelledNameLeavesNoRemote) {
    const std::string base = SettingsLocalizedString("WQULearnRemoteNameCustomTextFill");
    struct Case {
        std::optional<std::string> answer;
        std::string shownDefault;
        size_t remotesAfter;
    };
    const Case cases[] = {
        {base, base, 1},                      // the default name taken as it is
        {std::string(""), base + " 2", 1},    // an empty name deletes what was committed
        {base + " 2", base + " 2", 2},
        {std::nullopt, base + " 3", 2},       // Menu: deleted too
    };
    uint32_t code = 0x100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownDefault);
        push();
        for (int i = 0; i < 5; ++i) capture(code++);
        std::string shown;
        answerNameDialog(c.answer, &shown);
        capture(code++);
        EXPECT_EQ(shown, c.shownDefault);
        EXPECT_EQ(client->remotes().count(), c.remotesAfter);
        if (!c.answer || c.answer->empty()) {
            EXPECT_EQ(top<SettingsRemoteLearningController>(), nullptr);
            EXPECT_EQ(ui().stack().controllers().size(), baseDepth);
        } else {
            auto* done = top<GXOptionDialog>();
            ASSERT_NE(done, nullptr);
            ui().press(kGXRemoteSelectButton);  // OK
            ui().settle();
        }
        EXPECT_EQ(ui().stack().controllers().size(), baseDepth);
    }
}

TEST_F(SettingsRemoteLearningTest, ReceiverErrorsAndDuplicatesAskForTheSameButtonAgain) {
    struct Case {
        const char* name;
        std::function<void()> steps;
        std::vector<Usage> newRequests;
        bool dialogShown;
    };
    const Case cases[] = {
        {"still listening", [&] { fake->failLearning(-6758); capture(0x999); }, {}, false},
        {"another error", [&] { fake->failLearning(5); capture(0x999); }, {{1, 0x8B}}, false},
        {"duplicate, try again",
         [&] {
             capture(0x100);  // already bound to Up
             ASSERT_NE(top<GXOptionDialog>(), nullptr);
             ui().press(kGXRemoteSelectButton);
             ui().settle();
         },
         {{1, 0x8B}}, false},
        {"duplicate, Menu on the dialog",
         [&] {
             capture(0x100);
             ASSERT_NE(top<GXOptionDialog>(), nullptr);
             ui().press(kGXRemoteMenuButton);
             ui().settle();
         },
         {{1, 0x8B}}, false},
        {"duplicate, dialog up", [&] { capture(0x100); }, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        push();
        capture(0x100);
        capture(0x101);
        (void)requests();
        c.steps();
        std::vector<Usage> after = requests();
        EXPECT_EQ(after, c.newRequests);
        EXPECT_EQ(top<GXOptionDialog>() != nullptr, c.dialogShown);
        if (!c.dialogShown) {
            EXPECT_EQ(top<SettingsRemoteLearningController>(), screen.get());
            EXPECT_EQ(screen->currentLearningButton(), 2);
            if (!after.empty()) {
                EXPECT_EQ(screen->learningView()->progressPercentage(), 0);
            }
        }
        while (ui().stack().controllers().size() > baseDepth) {
            ui().press(kGXRemoteMenuButton);
            ui().settle();
        }
    }
}

TEST_F(SettingsRemoteLearningTest, ExtendedButtonsMoveWithLeftAndRightAndTheLastEndsTheRun) {
    push();
    for (uint32_t i = 0; i < 5; ++i) capture(0x100 + i);
    pf::Value remote;
    answerNameDialog("Den");
    capture(0x105);
    ui().press(kGXRemoteSelectButton);  // OK on the completion dialog
    ui().settle();
    remote = client->remotes()[size_t(0)];

    auto editing = pf::make<SettingsRemoteLearningController>();
    editing->setRemoteSetToEditForExtendedCodes(remote, true);
    push(editing);
    EXPECT_EQ(requests().back(), kExtendedUsages.front());
    EXPECT_EQ(screen->learningView()->bottomPrompt(), SettingsLocalizedString("WQULearnRemoteCancelSetupSkip"));
    // Left on the first extended button is not the screen's.
    auto left = GXEvent::eventWithActionValue(kGXRemoteLeftButton, 1);
    EXPECT_FALSE(screen->gxEventAction(*left));
    std::vector<Usage> asked;
    for (size_t i = 1; i < kExtendedUsages.size(); ++i) {
        ui().press(kGXRemoteRightButton);
        ui().settle();
        for (auto usage : requests()) asked.push_back(usage);
    }
    EXPECT_EQ(asked, std::vector<Usage>(kExtendedUsages.begin() + 1, kExtendedUsages.end()));
    ui().press(kGXRemoteLeftButton);
    ui().settle();
    EXPECT_EQ(requests(), (std::vector<Usage>{kExtendedUsages[7]}));
    ui().press(kGXRemoteRightButton);
    ui().press(kGXRemoteRightButton);  // right on the last
    ui().settle();
    EXPECT_EQ(top<SettingsRemoteLearningController>(), nullptr);
    // Leaving tells the receiver to learn nothing.
    EXPECT_EQ(fake->propertyWrites().back().first, pf::kIRPropertyRemoteInit);
}

TEST_F(SettingsRemoteLearningTest, TheReaderHearsTheStartAndTheEndOfACaptureOnce) {
    auto sayline = pf::make<RecordingSayline>();
    sayline->setEnabled(true);
    GXSayline::setShared(sayline);
    push();
    sayline->spoken.clear();
    const size_t sounds = ui().soundsPlayed().size();
    capture(0x100, {0.5f, 0.75f, 1.0f});
    const std::string learning = GXLocalizedStringManager::accessibilityLocalizedStringForKey("Learning");
    const std::string done = GXLocalizedStringManager::accessibilityLocalizedStringForKey("DoneLeaning");
    EXPECT_EQ(std::count(sayline->spoken.begin(), sayline->spoken.end(), learning), 1);
    EXPECT_EQ(std::count(sayline->spoken.begin(), sayline->spoken.end(), done), 1);
    std::vector<int32_t> played = ui().soundsPlayed();
    EXPECT_NE(std::find(played.begin() + long(sounds), played.end(), 15), played.end());  // captured
    EXPECT_EQ(screen->currentLearningButton(), 1);
    GXSayline::setShared(nullptr);
}

TEST_F(SettingsRemoteLearningTest, MenuOnTheCompletionDialogLeavesTheLearningScreenToo) {
    push();
    for (uint32_t i = 0; i < 5; ++i) capture(0x100 + i);
    answerNameDialog("Den");
    capture(0x105);
    ASSERT_NE(top<GXOptionDialog>(), nullptr);
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(ui().stack().controllers().size(), baseDepth);
    EXPECT_EQ(client->remotes().count(), 1u);  // named, so kept
}

TEST_F(SettingsRemoteLearningTest, ProgressHidesTheNoSignalMessageThatTwentySecondsOfSilenceShow) {
    push();
    SettingsRemoteLearningView* view = screen->learningView();
    EXPECT_FALSE(view->isInactivityMessageShown());
    view->setInactivityMessage(SettingsLocalizedString("WQULearnRemoteNoSignalMessage"), 20.0);
    ui().advance(19.9);
    EXPECT_FALSE(view->isInactivityMessageShown());
    ui().advance(0.2);
    EXPECT_TRUE(view->isInactivityMessageShown());
    EXPECT_EQ(view->inactivityMessageControl()->text(), SettingsLocalizedString("WQULearnRemoteNoSignalMessage"));
    view->setProgressPercentage(0.5);
    EXPECT_FALSE(view->isInactivityMessageShown());
    EXPECT_EQ(view->progressPercentage(), 0.5);
}

TEST_F(SettingsRemoteLearningTest, TheViewIsLaidOutOnTheScreensProportions) {
    push();
    SettingsRemoteLearningView* view = screen->learningView();
    view->setFrame({0, 0, 1280, 720});
    view->layoutSubcontrols();
    EXPECT_EQ(view->titleControl()->frame().origin.y, 590);  // 0.82 H, rounded outward
    EXPECT_EQ(view->promptControl()->frame().origin.y, 504);
    EXPECT_EQ(view->progressBar()->frame(), (pf::Rect{448, 144, 384, 72}));
    EXPECT_NEAR(view->titleControl()->frame().origin.x + view->titleControl()->frame().size.width / 2, 640, 1);
}

}  // namespace
