/*
 * Drives GXOstrelMenuView in the UI harness against a photo player and a slideshow layer that only
 * record what they are told. SetUp registers one shared SlideshowPlayer with the manager, so the
 * object the view picks up on activation is the very one the test inspects. Transport calls reach
 * the log through the layer of the shown control, while states, repeat modes, options and themes
 * are logged by the player itself. The tests step time by hand: a theme switch is two fades of
 * 0.25 seconds, with runUntilIdle between the steps to let queued work run.
 */
#include "ui/lists/GXOstrelMenuView.h"

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/slideshow/MROstrelLayer.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The slideshow engine's layer as a host drives it: its six transport operations are recorded,
// and the test says whether a slide transition is running.
class RecordingOstrelLayer final : public MROstrelLayer {
public:
    explicit RecordingOstrelLayer(std::vector<std::string>* calls) : calls(calls) {}
    void warmupRenderer() override { calls->push_back("warmupRenderer"); }
    void play() override { calls->push_back("play"); }
    void pause() override { calls->push_back("pause"); }
    void gotoBeginning() override { calls->push_back("gotoBeginning"); }
    bool isInTransition() const override { return inTransition; }
    // Keeps the action instead of running it, so the test ends the transition itself by calling
    // afterTransition. A second request would replace the first.
    void whenTransitionIsFinishedSendActionToTarget(std::function<void()> action) override {
        calls->push_back("whenTransitionIsFinished");
        afterTransition = std::move(action);
    }

    // Not owned. It points at the calls vector of the SlideshowPlayer that made the layer, so that
    // player has to outlive any use of the layer.
    std::vector<std::string>* calls;
    bool inTransition = false;
    std::function<void()> afterTransition;
};

class PhotoAsset final : public GXBaseMediaAsset {
public:
    PhotoAsset() : GXBaseMediaAsset(nullptr) {}
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::photo(); }

private:
    // Being private, the destructor rules out stack instances and direct deletes; the asset lives
    // behind pf references.
    ~PhotoAsset() override = default;
};

// A photo player that shows a control on a recording slideshow layer and records its states,
// repeat modes and every theme its options were given.
class SlideshowPlayer final : public GXMediaPlayer {
public:
    // The same type that PhotoAsset reports, which is what lets the manager match this player to
    // the test's collection.
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::photo()}; }
    static bool allowMultiplePlayers() { return false; }

    SlideshowPlayer() { newVisuals(); }
    int32_t playerState() const override { return state; }
    // Accepts every state, leaves the error pointer untouched and logs repeated requests too, so
    // states shows each call and not just each change.
    bool setStateWithError(int32_t newState, pf::Ref<pf::Error>*) override {
        state = newState;
        states.push_back(newState);
        return true;
    }
    void setRepeatMode(int32_t mode) override { repeatModes.push_back(mode); }
    pf::Ref<pf::Object> visuals() const override { return shown; }
    pf::Value playerSpecificOptions() const override { return options; }
    // Replaces the whole options value. A theme is logged only if it is a string that differs from
    // the last one logged, so writing some other option under an unchanged theme adds no entry:
    // Origami, Origami, Vintage is logged as Origami, Vintage.
    void setPlayerSpecificOptions(const pf::Value& newOptions) override {
        options = newOptions;
        const pf::Value& theme = options[GXPhotoPlayerSlideshowStyle];
        if (theme.isString() && (themes.empty() || themes.back() != theme.stringValue())) themes.push_back(theme.stringValue());
    }
    // Looks up the layer of the control shown now. After newVisuals this is another object, so a
    // pointer fetched earlier no longer refers to the current layer.
    RecordingOstrelLayer* layer() const { return dynamic_cast<RecordingOstrelLayer*>(shown->layer()); }
    // A new visual control, announced as the player does.
    void newVisuals() {
        // Each new layer writes to the same calls list, so the order of operations can be read
        // across a change of visuals.
        shown = pf::make<GXControl>(pf::Ref<PFLayer>(pf::make<RecordingOstrelLayer>(&calls)));
    }
    // The control is replaced before the notification goes out, so an observer that asks for
    // visuals() while handling it gets the new one.
    void announceNewVisuals() {
        newVisuals();
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXMediaPlayerVisualControlChanged, this);
    }

    int32_t state = 0;
    std::vector<int32_t> states, repeatModes;
    std::vector<std::string> themes, calls;
    pf::Value options = pf::Value::dictionary();
    pf::Ref<GXControl> shown;
};

// Installs itself as the shared settings facade for its lifetime and puts the previous one back
// when destroyed, so no test leaves its settings behind for the next.
class SlideshowSettings final : public KRXSettingsFacadeInterface {
public:
    SlideshowSettings() : _previous(shared()) { setShared(this); }
    ~SlideshowSettings() override { setShared(_previous); }
    // Stays at 720 even when GXOstrelMenuViewSizes runs at 1080, so the frames expected there
    // cannot come from this value.
    std::string resourceDisplayHeight() override { return "720"; }
    void setUISoundsEnabled(bool) override {}
    bool runningAnInternalBuild() override { return false; }
    std::string ostrelSlideshowStyle() override { return "Reflections"; }

private:
    KRXSettingsFacadeInterface* _previous;
};

// The member order matters: settings is constructed first and destroyed last, so the facade is in
// place for as long as the manager scope, player and view exist.
class GXOstrelMenuViewScreen : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        player = pf::make<SlideshowPlayer>();
        // The factory captures its own strong reference and not the fixture, and hands out the
        // same player on every request.
        pf::Ref<SlideshowPlayer> shared = player;
        scope.manager->registerPlayerClass<SlideshowPlayer>([shared] { return pf::Ref<GXMediaPlayer>(shared); });
        collection = GXPhotoMediaCollection::collectionWithCollectionInfo(pf::Value::dictionary());
        collection->setMediaAssets({pf::IRef<GXMediaAsset>(pf::make<PhotoAsset>())});
        view = GXOstrelMenuView::initWithMediaCollection(collection);
    }
    // Puts the view on screen, which activates it. Tests that need the state before activation
    // call the view first and show() afterwards.
    void show() {
        screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().runUntilIdle();
    }
    // Returns the duration of the shroud's opacity animation and fills in its end values. Without
    // such an animation it returns -1 and leaves from and to as they were.
    double shroudAnimation(double* from, double* to) {
        auto* fade = dynamic_cast<PFBasicAnimation*>(view->fadeThroughBlackShroudControl()->layer()->animationForKey("opacity"));
        if (!fade) return -1;
        *from = fade->fromValue().doubleValue();
        *to = fade->toValue().doubleValue();
        return fade->duration();
    }
    // Runs a switch that has begun to its end.
    void finishSwitch() {
        // The first idle run starts the fade to black and 0.25 seconds complete it. The next idle
        // run applies the theme and starts the fade back, and the last pair ends that fade and
        // clears the in-flight flag. If a request was waiting, its switch begins in the last idle
        // run, so it needs another call of this helper.
        ui().runUntilIdle();
        ui().advance(0.25);
        ui().runUntilIdle();
        ui().advance(0.25);
        ui().runUntilIdle();
    }

    SlideshowSettings settings;
    ManagerScope scope;
    pf::Ref<SlideshowPlayer> player;
    pf::Ref<GXPhotoMediaCollection> collection;
    pf::Ref<GXOstrelMenuView> view;
    pf::Ref<GXViewController> screen;
};

}  // namespace

// Looping is set before there is a player, so it has to be remembered and passed on at activation,
// where it arrives as repeat mode 1. The preview must be the first subview, behind the gradient
// and the menu, and must refuse focus so that the menu keeps it.
TEST_F(GXOstrelMenuViewScreen, ActivationPlaysTheCollectionBehindTheGradient) {
    view->setLoopPhotos(true);
    show();
    ASSERT_EQ(view->slideshowPhotoPlayer(), player.get());
    EXPECT_EQ(player->state, 3);
    EXPECT_EQ(player->repeatModes.back(), 1);
    for (const char* key : {GXPhotoPlayerUseForScreenSaver, GXPhotoPlayerDisableLoadingSpinnerKey,
                            kGXOstrelPhotoPlayerDisableAutoFacesKey, GXOstrelPhotoPlayerSuppressSaylineContent})
        EXPECT_TRUE(player->options[key].boolValue()) << key;
    ASSERT_FALSE(view->subviews().empty());
    EXPECT_EQ(view->subviews().front().get(), player->shown.get());
    EXPECT_FALSE(player->shown->acceptsFocus());
    EXPECT_DOUBLE_EQ(view->listBackgroundControl()->alpha(), 0.8);

    view->layoutIfNeeded();
    ASSERT_TRUE(view->slideshowPreview());
    EXPECT_EQ(view->slideshowPreview()->frame(), pf::Rect(0, 0, 1280, 720));

    screen->view()->removeFromSuperview();
    // Deactivation puts the player in state 0 and drops both player and preview. The fixture's own
    // reference keeps the player readable afterwards.
    view->controlWasDeactivated();
    EXPECT_EQ(player->state, 0);
    EXPECT_FALSE(view->slideshowPhotoPlayer());
    EXPECT_FALSE(view->slideshowPreview());
}

TEST_F(GXOstrelMenuViewScreen, AThemeSwitchFadesThroughBlackAndRestartsTheShow) {
    show();
    // Forgets the calls made during activation, so the comparisons below see the switch alone.
    player->calls.clear();
    EXPECT_TRUE(view->switchToThemeKey("Origami"));
    EXPECT_TRUE(view->themeSwitchInFlight());
    ui().runUntilIdle();
    EXPECT_EQ(player->calls, std::vector<std::string>{"pause"});
    double from = -1, to = -1;
    EXPECT_DOUBLE_EQ(shroudAnimation(&from, &to), 0.25);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 1);
    EXPECT_EQ(view->fadeThroughBlackShroudControl()->superview(), view.get());

    // 0.2 of the 0.25 seconds have passed, so the theme must not have been touched yet; the next
    // 0.05 complete the fade.
    ui().advance(0.2);
    EXPECT_EQ(player->calls.size(), 1u);  // still fading to black
    ui().advance(0.05);
    ui().runUntilIdle();
    EXPECT_EQ(player->calls, (std::vector<std::string>{"pause", "gotoBeginning", "warmupRenderer", "play"}));
    EXPECT_EQ(view->currentTheme(), "Origami");
    EXPECT_DOUBLE_EQ(shroudAnimation(&from, &to), 0.25);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 0);
    // The fade back is part of the switch. The flag falls only when that fade has ended and the
    // shroud has left the view.
    EXPECT_TRUE(view->themeSwitchInFlight());

    ui().advance(0.25);
    ui().runUntilIdle();
    EXPECT_FALSE(view->themeSwitchInFlight());
    EXPECT_FALSE(view->fadeThroughBlackShroudControl()->superview());
}

// The result tells whether the request was taken up at once: true for the first, false while a
// switch is in flight. Only one request can wait, so Vintage displaces Shrine and Shrine never
// reaches the player.
TEST_F(GXOstrelMenuViewScreen, RequestsDuringASwitchLeaveOnlyTheLastToApply) {
    show();
    EXPECT_TRUE(view->switchToThemeKey("Origami"));
    EXPECT_FALSE(view->switchToThemeKey("Shrine"));
    EXPECT_FALSE(view->switchToThemeKey("Vintage"));
    finishSwitch();  // the first switch, then the waiting one begins
    finishSwitch();
    EXPECT_EQ(player->themes, (std::vector<std::string>{"Origami", "Vintage"}));
    EXPECT_FALSE(view->themeSwitchInFlight());
}

// Without a player there is nothing to fade, so the theme is taken at once and kept in the view.
// Activation then writes it together with the time per slide and the fixed options, none of which
// may overwrite the others.
TEST_F(GXOstrelMenuViewScreen, AThemeSetBeforeActivationReachesTheNewPlayer) {
    EXPECT_TRUE(view->switchToThemeKey("Shrine"));
    view->setTimePerSlide(4.5);
    EXPECT_EQ(view->currentTheme(), "Shrine");
    EXPECT_TRUE(player->themes.empty());
    show();
    EXPECT_EQ(player->options[GXPhotoPlayerSlideshowStyle].stringValue(), "Shrine");
    EXPECT_DOUBLE_EQ(player->options[kGXPhotoPlayerSecondsPerSlideKey].doubleValue(), 4.5);
    EXPECT_TRUE(player->options[GXPhotoPlayerUseForScreenSaver].boolValue());
}

TEST_F(GXOstrelMenuViewScreen, ASwitchWaitsForTheRunningSlideTransitionOfMovingThemes) {
    show();
    view->switchToTransition("Dissolve");
    EXPECT_TRUE(view->switchToThemeKey("Classic"));
    finishSwitch();
    // Set after the switch to Classic has finished, so only the switch away from Classic meets a
    // running transition.
    player->layer()->inTransition = true;
    player->calls.clear();
    EXPECT_TRUE(view->switchToThemeKey("Origami"));
    ui().runUntilIdle();
    EXPECT_EQ(player->calls, std::vector<std::string>{"whenTransitionIsFinished"});
    ASSERT_TRUE(player->layer()->afterTransition);
    // Plays the part of the engine reporting the end of the transition. The pause is expected
    // within this call, without another idle run.
    player->layer()->afterTransition();
    EXPECT_EQ(player->calls.back(), "pause");
    finishSwitch();
    EXPECT_EQ(view->currentTheme(), "Origami");
    EXPECT_EQ(view->currentTransitions(), "Dissolve");
}

TEST_F(GXOstrelMenuViewScreen, AVisualsChangeDuringASwitchWaitsForTheFadeBackAndKeepsTheState) {
    show();
    // Kept only to compare identities: the view must go on showing this control through both fades
    // although the player already has another.
    GXControl* first = player->shown.get();
    EXPECT_TRUE(view->switchToThemeKey("Origami"));
    ui().runUntilIdle();
    player->announceNewVisuals();
    EXPECT_EQ(view->slideshowPreview(), first);
    ui().advance(0.25);
    ui().runUntilIdle();
    EXPECT_EQ(view->slideshowPreview(), first);
    // Cleared between the two fades, so that the log holds just the states set by the swap at the
    // end.
    player->states.clear();
    ui().advance(0.25);
    ui().runUntilIdle();
    EXPECT_EQ(view->slideshowPreview(), player->shown.get());
    EXPECT_EQ(player->states, (std::vector<int32_t>{1, 3}));  // paused while the preview is swapped, then as it was

    // Outside a switch the new visuals are taken at once.
    player->announceNewVisuals();
    EXPECT_EQ(view->slideshowPreview(), player->shown.get());
    EXPECT_EQ(player->state, 3);
}

TEST_F(GXOstrelMenuViewScreen, LeavingDuringASwitchEndsItSoTheNextVisitCanSwitchAgain) {
    show();
    EXPECT_TRUE(view->switchToThemeKey("Origami"));
    EXPECT_FALSE(view->switchToThemeKey("Shrine"));
    ui().runUntilIdle();
    ui().advance(0.1);  // half-way to black
    view->controlWasDeactivated();
    EXPECT_FALSE(view->themeSwitchInFlight());
    EXPECT_FALSE(view->fadeThroughBlackShroudControl()->superview());
    // Long enough for both fades of the abandoned switch, so a completion that was still pending
    // would show up here.
    ui().advance(0.5);
    ui().runUntilIdle();
    EXPECT_TRUE(player->themes.empty());  // the cut fade applied nothing
    EXPECT_EQ(view->currentTheme(), "Shrine");  // the last request waits for the next player

    // The waiting theme is written straight to the player on activation, with no fade. The full
    // switch to Vintage that follows shows that the in-flight flag was really reset.
    view->controlWasActivated();
    EXPECT_EQ(player->themes, std::vector<std::string>{"Shrine"});
    player->calls.clear();
    EXPECT_TRUE(view->switchToThemeKey("Vintage"));
    finishSwitch();
    EXPECT_EQ(player->themes, (std::vector<std::string>{"Shrine", "Vintage"}));
    EXPECT_EQ(player->calls, (std::vector<std::string>{"pause", "gotoBeginning", "warmupRenderer", "play"}));
}

TEST_F(GXOstrelMenuViewScreen, PlaybackAndOptionEdgeCases) {
    show();
    // Sets the field directly and so leaves no entry in states. Toggling takes 0 to 3, and then 3
    // to 1.
    player->state = 0;
    view->toggleSlideshowPlayback();
    EXPECT_EQ(player->state, 3);
    view->toggleSlideshowPlayback();
    EXPECT_EQ(player->state, 1);

    view->setMusicServerIDPlaylistIDPlaylistRef(pf::Value(), pf::Value(), pf::Value());
    // A reference into the player's options. The next call that sets options replaces what it
    // refers to, so it must not be read after that.
    const pf::Value& music = player->options[kGXPhotoPlayerMusicServerAndPlaylistKey];
    EXPECT_TRUE(music.isDictionary());
    EXPECT_EQ(music.count(), 0u);
    view->setMusicServerIDPlaylistIDPlaylistRef(pf::Value("server"), pf::Value(42), pf::Value());
    EXPECT_EQ(view->musicServerID().stringValue(), "server");
    EXPECT_EQ(view->playlistID().intValue(), 42);

    view->switchToTransition("Dissolve");
    view->switchToTransition("");
    EXPECT_EQ(view->currentTransitions(), "Dissolve");
}

// The registration is removed before show(), so activation finds no player. Playback and mute
// calls must then do nothing harmful, and a theme switch is recorded at once without going in
// flight.
TEST_F(GXOstrelMenuViewScreen, WithoutAPlayerTheViewIsAPlainMenu) {
    scope.manager->_resetForTesting();  // no player class takes photos
    show();
    EXPECT_FALSE(view->slideshowPhotoPlayer());
    view->toggleSlideshowPlayback();
    view->setMuted(true);
    EXPECT_TRUE(view->switchToThemeKey("Origami"));
    EXPECT_FALSE(view->themeSwitchInFlight());
    EXPECT_EQ(view->currentTheme(), "Origami");
}

class GXOstrelMenuViewSizes : public GXOstrelMenuViewScreen, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The size is chosen before the base SetUp, whose first act is ui(). Multiplying before
        // dividing keeps the integers exact: 720 * 16 / 9 is 1280 and 1080 * 16 / 9 is 1920,
        // whereas 16 / 9 alone would give 1.
        useSize(GetParam() * 16 / 9, GetParam());
        GXOstrelMenuViewScreen::SetUp();
    }
};

// The switch is left unfinished on purpose: the shroud is in the view only during a switch, and
// its frame is to be checked along with those of the preview and the background.
TEST_P(GXOstrelMenuViewSizes, TheSlideshowKeepsASixteenByNineFrameOfTheScreen) {
    int height = GetParam();
    show();
    view->switchToThemeKey("Origami");
    ui().runUntilIdle();
    view->setNeedsLayout();
    view->layoutIfNeeded();
    pf::Rect expected(0, 0, height * 16 / 9, height);
    ASSERT_TRUE(view->slideshowPreview());
    EXPECT_EQ(view->slideshowPreview()->frame(), expected);
    EXPECT_EQ(view->fadeThroughBlackShroudControl()->frame(), expected);
    EXPECT_EQ(view->listBackgroundControl()->frame(), expected);
}

INSTANTIATE_TEST_SUITE_P(BothSizes, GXOstrelMenuViewSizes, testing::Values(720, 1080));
