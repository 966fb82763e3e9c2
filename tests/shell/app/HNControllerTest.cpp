#include "shell/app/HNController.h"

#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/CachedURLResponse.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "shell/app/GXApplication.h"
#include "shell/app/HNAppDelegate.h"
#include "shell/app/KRXControlViewController.h"
#include "shell/app/NoImageURLCache.h"
#include "shell/services/GXVolumeControlInterface.h"
#include "tests/media/doubles/PlayableAssets.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/events/GXKeyCommandControl.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/reader/GXAccessibilityManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A focusable control that notes the actions it is given and takes them.
class TakingControl final : public GXControl {
public:
    bool acceptsFocus() const override { return true; }
    bool gxEventAction(GXEvent& event) override {
        if (takes.empty() || takes.count(event.remoteAction())) {
            actions.push_back(event.remoteAction());
            return true;
        }
        return false;
    }
    std::set<int32_t> takes;
    std::vector<int32_t> actions;
};

struct SongTag {
    static std::vector<pf::Ref<GXMediaType>> types() { return {GXMediaType::song()}; }
    static constexpr bool multiple = false, video = false;
};
using SongPlayer = TaggedPlayer<SongTag>;

class RecordingVolume final : public GXVolumeControlInterface {
public:
    RecordingVolume() { setShared(this); }
    ~RecordingVolume() override { setShared(nullptr); }
    bool handleVolumeRemoteAction(int32_t action) override {
        actions.push_back(action);
        return true;
    }
    std::vector<int32_t> actions;
};

class HNControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        GXMediaPlayerManager::sharedInstance()->_resetForTesting();
        application = pf::make<GXApplication>();
        delegate = pf::make<HNAppDelegate>(application.get());
        delegate->registerIgnorePlayPauseForClient(false, "HNAppDelegate");
        controller = pf::make<HNController>();
        application->setFirstGXResponder(controller.get());
        control = pf::make<TakingControl>();
        ui().pushController(GXController::controllerWithContentControl(control));
        ui().settle();
    }
    void TearDown() override {
        GXMediaPlayerManager::sharedInstance()->_resetForTesting();
        delegate = nullptr;
        application = nullptr;
        vtest::UIHarnessTest::TearDown();
    }
    pf::Ref<ScriptedPlayer> playingSong() {
        auto players = GXMediaPlayerManager::sharedInstance();
        players->registerPlayerClass<SongPlayer>();
        auto item = pf::make<PlayableAsset>(GXMediaType::song());
        auto player = pf::dynamicCast<ScriptedPlayer>(players->playerForMediaAsset(item, nullptr));
        if (!player) return nullptr;
        player->item = item;
        player->state = kGXMediaPlayerStatePlaying;
        return player;
    }
    void post(int32_t action, int32_t value = kGXEventValueButtonDown,
              uint32_t originator = kGXEventOriginatorRemote) {
        application->postEvent(GXEvent::eventWithActionValueAtTimeOriginator(action, value, 0, originator));
        ui().runUntilIdle();
    }

    pf::Ref<GXApplication> application;
    pf::Ref<HNAppDelegate> delegate;
    pf::Ref<HNController> controller;
    pf::Ref<TakingControl> control;
};

TEST_F(HNControllerTest, PlayPausePausesBackgroundMusicUnlessAScreenAskedForIt) {
    auto player = playingSong();
    ASSERT_TRUE(player);
    post(kGXRemotePlayPauseButton);
    EXPECT_EQ(player->state, kGXMediaPlayerStatePaused);
    EXPECT_TRUE(control->actions.empty());

    player->state = kGXMediaPlayerStatePlaying;
    delegate->registerIgnorePlayPauseForClient(true, "MusicCollection");
    post(kGXRemotePlayPauseButton);
    EXPECT_EQ(player->state, kGXMediaPlayerStatePlaying);
    EXPECT_EQ(control->actions, (std::vector<int32_t>{kGXRemotePlayPauseButton}));
}

TEST_F(HNControllerTest, UnhandledTopMenuReturnsToTheRootScreenUnlessADialogHoldsTheFocus) {
    control->takes = {kGXRemoteUpButton};
    ui().pushController(GXController::controllerWithContentControl(pf::make<GXControl>()));
    ui().settle();
    ui().clearRecords();
    post(kGXRemoteTopMenuButton);
    ui().settle();
    EXPECT_EQ(ui().stack().controllers().size(), 1u);
    EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{2}));

    auto dialog = GXWindow::window();
    dialog->setLevel(5);
    dialog->setAcceptsFocus(true);
    dialog->setContent(pf::make<TakingControl>());
    dialog->orderFront();
    pf::dynamicCast<TakingControl>(pf::Ref<GXControl>(dialog->content()))->takes = {kGXRemoteUpButton};
    ui().pushController(GXController::controllerWithContentControl(pf::make<GXControl>()));
    ui().settle();
    ui().clearRecords();
    post(kGXRemoteTopMenuButton);
    ui().settle();
    EXPECT_EQ(ui().stack().controllers().size(), 2u);
    EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{18})) << "unhandled, so the limit sound";
    dialog->orderOut();
}

TEST_F(HNControllerTest, WithTheAccessibilityShortcutTopMenuOpensItsMenuWhoseFirstRowGoesHome) {
    auto manager = GXAccessibilityManager::sharedInstance();
    GXAccessibilityManager::installStartupService();
    manager->setOptionMenuEnabled(true);
    ui().pushController(GXController::controllerWithContentControl(pf::make<GXControl>()));
    ui().settle();
    post(kGXRemoteTopMenuButton);
    ui().settle();
    ASSERT_TRUE(manager->contextMenuIsVisible());
    EXPECT_EQ(ui().stack().controllers().size(), 2u);

    auto* rows = dynamic_cast<GXMediatorProvider*>(manager->utilityMenu()->providers().at(0).get());
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->dataCount(), 4);
    pf::Ref<GXControl> home(rows->activeMediators()[0]->control());
    EXPECT_EQ(static_cast<GXMenuItem*>(home.get())->text(), "ReturnToMainMenu");
    home->selectionHandler()->handleSelectionForControl(*home);
    ui().advance(GXAccessibilityManager::kReturnHomeDelay + 0.1);
    ui().settle();
    EXPECT_FALSE(manager->contextMenuIsVisible());
    EXPECT_EQ(ui().stack().controllers().size(), 1u);

    manager->setOptionMenuEnabled(false);
    GXAccessibilityManagerInterface::setShared(nullptr);
}

TEST_F(HNControllerTest, VolumePressesAndRepeatsGoToTheVolumeControlButNotReleases) {
    control->takes = {kGXRemoteUpButton};
    RecordingVolume volume;
    post(kGXRemoteVolumeUp, kGXEventValueButtonDown);
    post(kGXRemoteVolumeUp, kGXEventValueRepeat);
    post(kGXRemoteVolumeUp, kGXEventValueButtonUp);
    EXPECT_EQ(volume.actions, (std::vector<int32_t>{kGXRemoteVolumeUp, kGXRemoteVolumeUp}));
}

TEST_F(HNControllerTest, UnwantedPressesSoundTheLimitExceptMostOfTheNetworkRemotes) {
    control->takes = {kGXRemoteUpButton};
    struct Case {
        int32_t action;
        int32_t value;
        uint32_t originator;
        bool sounds;
    };
    const Case cases[] = {
        {kGXRemoteDownButton, kGXEventValueButtonDown, kGXEventOriginatorRemote, true},
        {kGXRemoteDownButton, kGXEventValueButtonUp, kGXEventOriginatorRemote, false},
        {kGXRemoteUpButton, kGXEventValueButtonDown, kGXEventOriginatorRemote, false},
        {kGXKeyEventFlagsChanged, kGXEventValueButtonDown, kGXEventOriginatorKeyboard, false},
        {kGXRemoteDownButton, kGXEventValueButtonDown, kGXEventOriginatorNetworkRemote, false},
        {kGXRemoteContextMenu, kGXEventValueButtonDown, kGXEventOriginatorNetworkRemote, true},
        {kGXRemotePlayPauseButton, kGXEventValueButtonDown, kGXEventOriginatorNetworkRemote, true},
    };
    for (const auto& c : cases) {
        ui().clearRecords();
        post(c.action, c.value, c.originator);
        EXPECT_EQ(ui().soundsPlayed() == std::vector<int32_t>{18}, c.sounds) << "action " << c.action;
        EXPECT_EQ(ui().notificationCount(kGXControlFocusDidNotChangeNotification), c.sounds ? 1u : 0u);
    }
}

TEST_F(HNControllerTest, RootViewControllerShowsTheWindowsKeyCommandControl) {
    auto root = pf::make<KRXControlViewController>();
    EXPECT_EQ(root->view(), GXWindow::rootView());
}

TEST(NoImageURLCacheTest, KeepsNoResponseForTheImageExtensionsSpelledAsListed) {
    auto cache = pf::make<NoImageURLCache>(65536, 0);
    struct Case {
        const char* url;
        bool kept;
    };
    const Case cases[] = {{"http://127.0.0.1/a.JPG", false}, {"http://127.0.0.1/a.png", false},
                          {"http://127.0.0.1/a.jpeg", false}, {"http://127.0.0.1/a.Jpg", true},
                          {"http://127.0.0.1/a.html", true}};
    for (const auto& c : cases) {
        pf::URLRequest request(pf::URL::URLWithString(c.url));
        auto response = pf::make<pf::HTTPURLResponse>(request.url(), 200, "HTTP/1.1", pf::HTTPHeaderFields());
        cache->storeCachedResponseForRequest(pf::make<pf::CachedURLResponse>(response, pf::Bytes{'a', 'b'}), request);
        EXPECT_EQ(cache->cachedResponseForRequest(request) != nullptr, c.kept) << c.url;
    }
}

}  // namespace
