/*
 * Runs the messages controller and its two dialog contents inside a UI harness, from the service's
 * delegate calls to what the screen shows. The first fixture builds a chain of database, service
 * and controller, and its tests either run the controller as a background task or hand it a
 * message directly, with no fetch involved. One entry gives a pop-up and several give a grid, and
 * the tests tell them apart by the transition class of the dialog's window. A counter raised by
 * the user-saw block shows whether closing counted as reading. The second fixture needs none of
 * that chain and checks the pop-up content's frames and accessibility by itself.
 */
#include "system/messages/HNMessagesController.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXNormalization.h"
#include "platform/services/KRXProcessManager.h"
#include "radio/service/KRXScreenSaverStateInterface.h"
#include "system/messages/GXMessagePopupContentControl.h"
#include "system/messages/GXMultipleMessageControl.h"
#include "system/messages/KRXMessage.h"
#include "system/messages/KRXMessageService.h"
#include "system/messages/KRXMessagesDB.h"
#include "system/messages/KRXNewFeaturesController.h"
#include "ui/controls/GXMessageButton.h"
#include "platform/foundation/DispatchQueue.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/GXPopupDialogControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXGridView.h"

#include "tests/support/TestImages.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using V = pf::Value;
using vtest::ControlSnapshot;

// Adds nothing to the base player. It is there so that ActivePlayer has a non-null player to hand
// out.
class IdlePlayer final : public GXMediaPlayer {};

// The first control of the class under `control`, depth first.
template <typename T>
T* findControl(GXControl* control) {
    // Accepting null lets callers pass a window's content straight in without checking it first.
    if (!control) return nullptr;
    // The control itself is tried before its children, so the starting control can be the answer
    // too.
    if (auto* found = dynamic_cast<T*>(control)) return found;
    for (const auto& child : control->subviews())
        if (T* found = findControl<T>(child.get())) return found;
    return nullptr;
}

// Makes itself the shared media manager for as long as it lives and puts the former one back when
// destroyed. Instances therefore have to end in the reverse order of their creation, or an
// outdated pointer would be restored.
class ActivePlayer final : public GXMediaPlayerManagerInterface {
public:
    // The former manager is read in the initializer list, which runs before the body replaces it.
    // Reading it after setShared(this) would store this object as its own predecessor.
    ActivePlayer() : player(pf::make<IdlePlayer>()), previous(shared()) { setShared(this); }
    ~ActivePlayer() { setShared(previous); }
    pf::Ref<GXMediaPlayer> activePlayer() override { return player; }
    pf::Ref<GXMediaPlayer> videoPlayer() override { return nullptr; }
    void presentMediaAsset(const pf::IRef<GXMediaAsset>&, const pf::Value&) override {}
    void presentKRXMediaAsset(const pf::Ref<KRXDataItem>&, const pf::Value&) override {}
    pf::Ref<GXMediaPlayer> player;
    // Not owned. The former manager has to outlive this object, because the destructor installs it
    // again.
    GXMediaPlayerManagerInterface* previous;
};

// Works by the same scoped replacement as ActivePlayer, here for the screen saver state, and
// reports a showing saver throughout its life.
class ShowingSaver final : public KRXScreenSaverStateInterface {
public:
    ShowingSaver() : previous(shared()) { setShared(this); }
    ~ShowingSaver() { setShared(previous); }
    bool isScreenSaverShowing() const override { return true; }
    KRXScreenSaverStateInterface* previous;
};

// Holds the database, service and controller as members, so that a test can reach each of them and
// TearDown can shut them down in a fixed order.
class HNMessagesControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // The process manager is shared by the whole process, so it is reset here and again in
        // TearDown. A front application set by one test would otherwise reach the next.
        KRXProcessManager::sharedInstance().resetForTesting();
        db = pf::make<KRXMessagesDB>(KRXMessagesDB::storePath());
        service = pf::make<KRXMessageService>(db);
        controller = pf::make<HNMessagesController>(service);
        // The sink captures this fixture, which is why TearDown has to remove it before the
        // fixture goes away.
        KRXLogSetTestSink([this](const KRXLogLine& line) { logLines.push_back(line.message); });
    }
    void TearDown() override {
        KRXLogSetTestSink(nullptr);
        // Several tests end with their dialog still posted. It is dismissed here, and the UI
        // settled, while the controller and service still exist.
        GXDialog::autoDismissAllDialogs();
        ui().settle();
        // The delegate is detached before the queue is drained, so work still waiting there no
        // longer reaches the controller.
        service->setDelegate(nullptr);
        // An empty block run synchronously returns once the work queued ahead of it is done. The
        // database is closed after that, so no queued work finds it closed.
        service->workQueueForTesting().sync([] {});
        db->closeForTesting();
        KRXProcessManager::sharedInstance().resetForTesting();
        vtest::UIHarnessTest::TearDown();
    }

    // The size is part of the file name, so pictures of different sizes do not overwrite each
    // other within a test.
    pf::Ref<KRXImage> picture(int width, int height) {
        const std::string path = root().pathFor("picture-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
        EXPECT_TRUE(pf::writeFileAtomically(path, vtest::markedPNG(width, height)));
        return KRXImage::imageWithPath(path);
    }
    // Entries are numbered from 1, so messageOf(2) holds "Entry 1" and "Entry 2", and tests search
    // the screen for these texts. Passing std::nullopt gives a message without a title, which is
    // not the same as leaving the argument out: that gives "News".
    pf::Ref<KRXMessage> messageOf(int entries, std::optional<std::string> title = std::string("News")) {
        std::vector<pf::Ref<KRXMessageEntry>> list;
        for (int i = 0; i < entries; ++i)
            list.push_back(pf::make<KRXMessageEntry>("Entry " + std::to_string(i + 1), "Text", picture(40, 30)));
        return pf::make<KRXMessage>("m", std::move(title), std::move(list));
    }
    // Shows the message as the service hands it over; `seen` counts the user-saw calls.
    void show(const pf::Ref<KRXMessage>& message, int& seen) {
        // The block keeps a reference to the caller's counter, so the counter has to be alive
        // whenever the block runs.
        controller->messageServiceDidReceiveMessageUserSawMessageBlock(*service, message, [&seen] { ++seen; });
        ui().settle();
    }
    // The window of the posted dialog, by its transition.
    GXWindow* dialogWindow(const std::string& transitionClass) {
        // Returns the first match as a borrowed pointer, or null when no window has such content.
        // Windows without content are skipped, since the class name is taken from the dereferenced
        // content.
        for (const auto& window : GXWindow::windowList())
            if (window->content() && vimmera::controlClassName(*window->content()) == transitionClass) return window.get();
        return nullptr;
    }

    pf::Ref<KRXMessagesDB> db;
    pf::Ref<KRXMessageService> service;
    pf::Ref<HNMessagesController> controller;
    std::vector<std::string> logLines;
};

TEST_F(HNMessagesControllerTest, IsAThirtySecondBackgroundTaskThatStartsTenSecondsIn) {
    EXPECT_EQ(controller->type(), 1);
    EXPECT_EQ(controller->interval(), 30.0);
    EXPECT_EQ(controller->delay(), 10.0);
    EXPECT_FALSE(controller->isAsync());
    // SetUp never sets a delegate, so this holds only if the controller registered itself while it
    // was constructed. The cast picks the base class pointer that the service hands back.
    EXPECT_EQ(service->delegate().get(), static_cast<KRXMessageServiceDelegate*>(controller.get()));
}

TEST_F(HNMessagesControllerTest, StartsDeliveryOnlyWhileTheBoxIsIdle) {
    // `arrange` sets up one condition and returns a handle whose release undoes it. The idle case
    // has nothing to undo and returns an empty handle.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>()> arrange;
        bool starts;
    };
    const Case cases[] = {
        {"idle", [] { return std::shared_ptr<void>(); }, true},
        {"conference-room display",
         [this] {
             auto shroud = pf::make<GXController>();
             shroud->addLabel(kHNConferenceRoomShroudLabel);
             ui().pushController(shroud);
             // The pointer is null but the deleter still runs when the last owner lets go, so the
             // shared_ptr serves as a plain scope guard. Its lambda also keeps the shroud alive
             // until it is removed from the stack.
             return std::shared_ptr<void>(nullptr, [this, shroud](void*) { ui().stack().removeController(shroud); });
         },
         false},
        {"a player", [] { return std::shared_ptr<void>(std::make_shared<ActivePlayer>()); }, false},
        {"the screen saver", [] { return std::shared_ptr<void>(std::make_shared<ShowingSaver>()); }, false},
        {"what's new in front",
         [] {
             KRXProcessManager::sharedInstance().setFrontApplicationForTesting(kKRXWhatsNewBundleIdentifier);
             return std::shared_ptr<void>(nullptr, [](void*) { KRXProcessManager::sharedInstance().setFrontApplicationForTesting(""); });
         },
         false},
    };
    for (const auto& c : cases) {
        auto held = c.arrange();
        ui().settle();
        // Guards the start of the round: stop() in the round before must have brought the service
        // back, or the check after perform() would prove nothing.
        EXPECT_EQ(service->currentState(), "Paused");
        controller->perform();
        // With no fetch requested beforehand, a successful start leads to waiting for a
        // notification, not to fetching. A blocked start leaves the state untouched.
        EXPECT_EQ(service->currentState(), c.starts ? "WaitingForFetchNotification" : "Paused") << c.name;
        controller->stop();
        EXPECT_EQ(service->currentState(), "Paused") << c.name;
        // Undoes the condition now, and the settling after it lets the UI take that in before the
        // next case is arranged.
        held.reset();
        ui().settle();
    }
}

TEST_F(HNMessagesControllerTest, OneEntryIsAPopUpWithOKOverTheScreen) {
    int seen = 0;
    show(messageOf(1), seen);
    GXWindow* window = dialogWindow("GXZoomTransitionControl");
    ASSERT_TRUE(window);
    // A pop-up's window is not opaque, in contrast to the full-screen grid, whose window is
    // checked to be opaque.
    EXPECT_FALSE(window->isOpaque());
    ControlSnapshot screen = ui().screen();
    const ControlSnapshot* popup = screen.findClass("GXPopupDialogControl");
    ASSERT_TRUE(popup);
    ASSERT_TRUE(popup->findClass("GXMessagePopupContentControl"));
    EXPECT_TRUE(popup->findText("Entry 1"));
    const ControlSnapshot* button = popup->findClass("GXMessageButton");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->findText("OK"));
}

TEST_F(HNMessagesControllerTest, SeveralEntriesFillTheScreenWithAGrid) {
    // Heights and gaps are given in units of the 1080-line reference and converted before
    // comparing. The margin is already a normalized fraction and is compared as it stands.
    struct Case {
        int entries;
        int columns, items;
        double itemHeight, verticalGap, horizontalGap;
        float margin;
    };
    // Up to three entries go in one column, more in two. The item height follows the rows: 2 and 4
    // entries make two rows of 333, while 3, 5 and 7 make three rows of 204. Seven entries are cut
    // to six items, and the horizontal gap is 0 where there is a single column.
    const Case cases[] = {
        {2, 1, 2, 333, 33, 0, 0.2104167f},
        {3, 1, 3, 204, 37, 0, 0.2104167f},
        {4, 2, 4, 333, 33, 83, 0.05f},
        {5, 2, 5, 204, 37, 83, 0.05f},
        {7, 2, 6, 204, 37, 83, 0.05f},
    };
    for (const auto& c : cases) {
        // Cleared each round so that a warning logged for an earlier case cannot count for this
        // one.
        logLines.clear();
        int seen = 0;
        show(messageOf(c.entries), seen);
        GXWindow* window = dialogWindow("GXCrossfadeTransitionControl");
        ASSERT_TRUE(window) << c.entries;
        EXPECT_TRUE(window->isOpaque());
        ControlSnapshot screen = ui().screen();
        EXPECT_TRUE(screen.findText("Continue")) << c.entries;
        EXPECT_TRUE(screen.findText("News")) << c.entries;
        auto* grid = findControl<GXMultipleMessageControl>(window->content());
        ASSERT_TRUE(grid) << c.entries;
        EXPECT_EQ(grid->gridConfig_NumberOfColumns(), c.columns) << c.entries;
        EXPECT_EQ(grid->gridConfig_NumberOfItems(), c.items) << c.entries;
        // The conversion is narrowed to float before comparing, because a double result could
        // differ from a float value in its last digits.
        EXPECT_FLOAT_EQ(grid->grid()->itemHeight(), float(KRXNormFromHeight(c.itemHeight, kKRXReferenceResolution1080)));
        EXPECT_FLOAT_EQ(grid->grid()->verticalGap(), float(KRXNormFromHeight(c.verticalGap, kKRXReferenceResolution1080)));
        EXPECT_FLOAT_EQ(grid->grid()->horizontalGap(), float(KRXNormFromWidth(c.horizontalGap, kKRXReferenceResolution1080)));
        EXPECT_FLOAT_EQ(grid->grid()->leftMargin(), c.margin);
        // The number in the log line is the count of entries, 7 here, and not the two columns of
        // the grid. The line must appear for that case and for no other in the table.
        const bool warned = !logLines.empty() &&
                            std::find(logLines.begin(), logLines.end(),
                                      "Unexpected number of columns (7) for message. Only showing the first 6.") != logLines.end();
        EXPECT_EQ(warned, c.entries == 7);
        // Closing the dialog checks the count and also clears the way for the next round, where
        // dialogWindow() would otherwise still find this window first.
        ui().press(kGXRemoteMenuButton);
        ui().settle();
        EXPECT_EQ(seen, 1) << c.entries;
    }
}

TEST_F(HNMessagesControllerTest, TheGridAsksForItsWindowAndLaysOutAgainWhenTheScreenChanges) {
    // Not in a window yet: it asks for no room.
    auto loose = pf::make<GXMultipleMessageControl>("loose", messageOf(2));
    EXPECT_EQ(loose->sizeThatFits({500, 500}), (pf::Size{0, 0}));

    int seen = 0;
    show(messageOf(3), seen);
    GXWindow* window = dialogWindow("GXCrossfadeTransitionControl");
    ASSERT_TRUE(window);
    auto* grid = findControl<GXMultipleMessageControl>(window->content());
    ASSERT_TRUE(grid);
    // Inside a window the proposed size is ignored: even a proposal of {0, 0} yields the full
    // bounds of the window's plane.
    EXPECT_EQ(grid->sizeThatFits({0, 0}), window->plane()->bounds().size);
    ui().settle();
    const pf::Rect header = grid->headerControl()->frame();
    // The header is moved to a wrong frame first, so that getting the old frame back shows that a
    // layout really took place. Without this step the comparison would hold even if nothing
    // happened.
    grid->headerControl()->setFrame({0, 0, 1, 1});
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXWindowMaxBoundsChanged, nullptr);
    // Carries out the pending layout at once, so the frame can be read without settling the UI.
    grid->layoutIfNeeded();
    EXPECT_EQ(grid->headerControl()->frame(), header);
    // Closes the dialog while `seen` is still in scope, since closing by Menu runs the block that
    // refers to it.
    ui().press(kGXRemoteMenuButton);
    ui().settle();
}

TEST_F(HNMessagesControllerTest, OnlyMenuAndSelectCloseTheDialogAndCountItSeen) {
    struct Case {
        int entries;
        int32_t closing;
    };
    // The pop-up is closed with both buttons and the grid with Select. Closing the grid with Menu
    // is covered by the test that goes through the grid sizes.
    const Case cases[] = {{1, kGXRemoteMenuButton}, {1, kGXRemotePlayPauseSelectButton}, {3, kGXRemotePlayPauseSelectButton}};
    for (const auto& c : cases) {
        int seen = 0;
        show(messageOf(c.entries), seen);
        // The arrows go first, one at a time, while the dialog is open. Moving the focus may
        // neither close it nor count the message as seen.
        for (int32_t arrow : {kGXRemoteUpButton, kGXRemoteDownButton, kGXRemoteLeftButton, kGXRemoteRightButton}) {
            ui().press(arrow);
            ui().settle();
        }
        EXPECT_TRUE(GXDialog::isDialogCurrentlyPosted()) << c.entries;
        EXPECT_EQ(seen, 0);
        ui().press(c.closing);
        ui().settle();
        EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted()) << c.entries;
        EXPECT_EQ(seen, 1) << c.entries;
    }
}

TEST_F(HNMessagesControllerTest, ClosingAllDialogsDoesNotCountTheMessageSeen) {
    // One entry covers the pop-up and two cover the grid, as both must treat a dismissal from
    // outside as not seen.
    for (int entries : {1, 2}) {
        int seen = 0;
        show(messageOf(entries), seen);
        // Makes sure there is a dialog to dismiss. Otherwise the checks below would pass without
        // one ever having been shown.
        ASSERT_TRUE(GXDialog::isDialogCurrentlyPosted());
        GXDialog::autoDismissAllDialogs();
        ui().settle();
        EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted()) << entries;
        EXPECT_EQ(seen, 0) << entries;
    }
}

TEST_F(HNMessagesControllerTest, AMessageWithoutTitleHasAnEmptyHeader) {
    int seen = 0;
    show(messageOf(2, std::nullopt), seen);
    ControlSnapshot screen = ui().screen();
    EXPECT_FALSE(screen.findText("News"));
    // Finding the second entry shows that the grid is on screen, so the missing title above is not
    // simply due to an empty screen.
    EXPECT_TRUE(screen.findText("Entry 2"));
}

TEST_F(HNMessagesControllerTest, AWhatsNewBaseOpensTheScreenAndCountsAsSeenAtOnce) {
    int seen = 0;
    controller->messageServiceDidReceiveURLBaseUserSawMessageBlock(*service, "https://127.0.0.1/wn/", [&seen] { ++seen; });
    // Read straight after the call with no settling in between, so the block has to run before the
    // call returns.
    EXPECT_EQ(seen, 1);
    auto* top = dynamic_cast<KRXNewFeaturesController*>(ui().stack().peekController());
    ASSERT_TRUE(top);
    // The language folder and page name are appended to the base, which brings its own trailing
    // slash.
    EXPECT_EQ(top->urlString(), "https://127.0.0.1/wn/en.lproj/WhatsNew.html");
}

// Works on the content control alone, so it needs neither database nor service and skips their
// shutdown.
class GXMessagePopupContentControlTest : public vtest::UIHarnessTest {
protected:
    pf::Ref<KRXImage> picture(int width, int height) {
        const std::string path = root().pathFor("p.png");
        EXPECT_TRUE(pf::writeFileAtomically(path, vtest::markedPNG(width, height)));
        return KRXImage::imageWithPath(path);
    }
    // Each item of the computed frames is a dictionary holding a "frame" dictionary. The tests
    // read index 0 as the image, 1 as the title, 3 as the image column and 4 as the button.
    static pf::Rect frameOf(const V& frames, size_t index) {
        const V& f = frames[index]["frame"];
        return {f["x"].doubleValue(), f["y"].doubleValue(), f["width"].doubleValue(), f["height"].doubleValue()};
    }
};

TEST_F(GXMessagePopupContentControlTest, LaysOutTheImageColumnTextAndButtonAt1080Lines) {
    // Chosen to match the 1080-line reference, so that reference units and pixels nominally agree
    // and the expected numbers are easy to follow.
    useSize(1920, 1080);
    ui();
    struct Case {
        int32_t style;
        int imageWidth, imageHeight;
        double gap;
    };
    // The gap depends on the style, 59 for style 0 and 35 for style 1. The 400 by 2000 picture is
    // larger than the column in both directions and has to be shrunk, while the 100 by 50 one is
    // small enough to fit.
    const Case cases[] = {{0, 100, 50, 59}, {1, 100, 50, 35}, {0, 400, 2000, 59}};
    for (const auto& c : cases) {
        auto content = GXMessagePopupContentControl::control();
        content->setTitle("Title");
        content->setText("Some text");
        content->setImage(picture(c.imageWidth, c.imageHeight));
        content->setStyle(c.style);
        const double W = 1200, H = 400;
        // Expected values take the same route as the layout, from reference units to normalized to
        // pixels and then floored. Nominally the column is 214 and the gap 59, so for style 0 the
        // title starts at 273 and is 1200 - 273 = 927 wide.
        const double CW = std::floor(KRXNormToWidth(KRXNormFromWidth(214, kKRXReferenceResolution1080)));
        const double T = std::floor(KRXNormToHeight(KRXNormFromHeight(11, kKRXReferenceResolution1080)));
        const double G = std::floor(KRXNormToWidth(KRXNormFromWidth(c.gap, kKRXReferenceResolution1080)));
        V frames = content->_computeFramesForSize({W, H});
        // Style 1 has no button and so one frame fewer. This is an ASSERT because the lines below
        // index into the list.
        ASSERT_EQ(frames.count(), c.style == 0 ? 5u : 4u);
        pf::Rect image = frameOf(frames, 0), title = frameOf(frames, 1), column = frameOf(frames, 3);
        // The picture fits the column and the height below the top margin, centred in the column.
        EXPECT_LE(image.size.width, CW);
        EXPECT_LE(image.size.height, H - T);
        EXPECT_EQ(image.origin.x, std::floor((CW - image.size.width) * 0.5));
        // The height is added on both sides, so this compares the image's upper edge. It ends
        // about T below the full height of 400, nominally at 389, with y growing upwards.
        EXPECT_EQ(image.origin.y + image.size.height, std::floor(H - T - image.size.height) + image.size.height);
        EXPECT_EQ(title.origin.x, CW + G);
        EXPECT_EQ(title.size.width, std::floor(W - CW - G));
        EXPECT_EQ(column.size.width, CW);
        if (c.style == 0) {
            pf::Rect button = frameOf(frames, 4);
            EXPECT_EQ(button.origin.x, CW + G);
            // 397 reference units are a lower bound, so the button may be wider but not narrower.
            EXPECT_GE(button.size.width, std::floor(KRXNormToWidth(KRXNormFromWidth(397, kKRXReferenceResolution1080))));
        }
    }
}

TEST_F(GXMessagePopupContentControlTest, ReadsAsTitleAndTextWithTheButtonInside) {
    ui();
    auto content = GXMessagePopupContentControl::control();
    content->setTitle("Title");
    content->setText("Body");
    EXPECT_EQ(content->title(), "Title");
    EXPECT_EQ(content->text(), "Body");
    EXPECT_EQ(content->accessibilityLabel(), "Title, Body");
    // No style was set up to here, so the button belongs to the content by default.
    EXPECT_EQ(content->accessibilityControls().count(), 1);
    // Changing the style afterwards has to take the existing button away, both from the control
    // and from what accessibility lists.
    content->setStyle(1);
    EXPECT_FALSE(content->button());
    EXPECT_EQ(content->accessibilityControls().count(), 0);
}

}  // namespace
