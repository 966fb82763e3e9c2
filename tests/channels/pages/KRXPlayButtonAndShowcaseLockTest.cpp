/*
 * Checks which way a button sends a play or select press, given its store offer and the network
 * state, and when a locked carousel advances by itself. For the button, one double stands in for
 * both shared playback interfaces and another for the selection handler, so their counters tell
 * whether a press led to a preview, the store's own playback, a selection or a refusal sound. For
 * the carousel, the test writes the lock's selected index by key and then reads whether the
 * carousel animates.
 */
#include "channels/pages/KRXFeedShowcaseLockingDelegate.h"
#include "channels/pages/KRXPlayButtonEnabledButtonControl.h"
#include "channels/pages/KRXStoreOfferPlaybackInterface.h"

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "platform/services/NetworkUtilities.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewDataSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The store catalog and the player manager, recording what the button asks of them.
class Store final : public KRXStoreOfferPlaybackInterface, public GXMediaPlayerManagerInterface {
public:
    // The previous shared pointers are read in the initialiser list, before the body replaces
    // them. The destructor puts them back, so neither interface is left pointing at a stack object
    // that is gone.
    Store() : previousStore(KRXStoreOfferPlaybackInterface::shared()), previousPlayers(GXMediaPlayerManagerInterface::shared()) {
        KRXStoreOfferPlaybackInterface::setShared(this);
        GXMediaPlayerManagerInterface::setShared(this);
    }
    ~Store() {
        KRXStoreOfferPlaybackInterface::setShared(previousStore);
        GXMediaPlayerManagerInterface::setShared(previousPlayers);
    }
    // Making the asset and presenting it are counted apart, so a preview that was built but not
    // shown would be noticed. The asset is a real object because the button needs something to
    // hand on.
    pf::IRef<GXMediaAsset> mediaAssetForStoreOffer(const pf::Value&) override {
        ++previewsMade;
        return pf::IRef<GXMediaAsset>(pf::make<GXBaseMediaAsset>(nullptr));
    }
    bool handleStoreOfferItemPlay(const pf::Value&) override {
        ++storePlays;
        return true;
    }
    // Both player getters return null, so the button finds nothing playing in any of the cases.
    pf::Ref<GXMediaPlayer> activePlayer() override { return nullptr; }
    pf::Ref<GXMediaPlayer> videoPlayer() override { return nullptr; }
    void presentMediaAsset(const pf::IRef<GXMediaAsset>&, const pf::Value&) override { ++presented; }
    void presentKRXMediaAsset(const pf::Ref<KRXDataItem>&, const pf::Value&) override {}

    int previewsMade = 0, storePlays = 0, presented = 0;
    KRXStoreOfferPlaybackInterface* previousStore;
    GXMediaPlayerManagerInterface* previousPlayers;
};

class Selections final : public pf::Object, public GXSelectionHandler {
public:
    // Returning true reports the selection as handled, and the button's own result is expected to
    // follow it.
    bool handleSelectionForControl(GXControl&) override {
        ++count;
        return true;
    }
    int count = 0;
};

class KRXPlayButtonEnabledButtonControlTest : public vtest::UIHarnessTest {
protected:
    // The availability override is global, so it is cleared even when a test stopped early at a
    // failed assertion.
    void TearDown() override {
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        vtest::UIHarnessTest::TearDown();
    }
    // Sends the button-down event straight to the control, so the result is the control's own
    // answer and not that of anything around it.
    static bool press(GXControl& control, int32_t action) {
        return control.gxEventAction(*GXEvent::eventWithActionValue(action, kGXEventValueButtonDown));
    }
};

// The action type is a pf::Value and not an int, so that a case can pass the string "0" and show
// that it is not taken for the number 0.
pf::Value offer(const char* mediaType, pf::Value actionType, bool preview) {
    pf::Value o = pf::Value::dictionary({{"type", pf::Value("dorvane-item-store-offer")}, {"mediaType", pf::Value(mediaType)},
                                         {"KRXMusicStoreItemActionType", actionType}});
    if (preview) o.setObjectForKey(pf::Value("https://127.0.0.1/preview.m4v"), "preview-url");
    return o;
}

}  // namespace

TEST_F(KRXPlayButtonEnabledButtonControlTest, PlayFollowsTheOfferAndTheNetwork) {
    (void)ui();
    // "handled" is the result of the press itself; the counters that follow say what the press set
    // off. In the rows where it is false, all of them must stay at zero, since the button left the
    // event to others.
    struct Case {
        const char* what;
        bool internet;
        pf::Value offer;
        bool handled;
        int previews, presented, storePlays, selections, refusals;
    };
    // The key is set to false, yet its row expects the press to be swallowed with one refusal
    // sound and no preview. The presence of the key decides, not its value; the same offer without
    // the key presents its preview.
    pf::Value ignoring = offer("movie", pf::Value(0), true);
    ignoring.setObjectForKey(pf::Value(false), "ignorePlayEvents");
    const Case cases[] = {
        {"network down", false, offer("movie", pf::Value(0), true), false, 0, 0, 0, 0, 0},
        {"ignorePlayEvents", true, ignoring, true, 0, 0, 0, 0, 1},
        {"movie preview, type 0", true, offer("movie", pf::Value(0), true), true, 1, 1, 0, 0, 0},
        {"movie preview, type 1", true, offer("movie", pf::Value(1), true), true, 1, 1, 0, 0, 0},
        {"type 0 without preview", true, offer("movie", pf::Value(0), false), false, 0, 0, 0, 0, 0},
        {"type 2 falls back", true, offer("movie", pf::Value(2), true), false, 0, 0, 0, 0, 0},
        {"type 4 is the store's play", true, offer("movie", pf::Value(4), true), true, 0, 0, 1, 0, 0},
        {"a type that is no number", true, offer("movie", pf::Value("0"), true), false, 0, 0, 0, 0, 0},
        {"episodes select", true, offer("tv-episode", pf::Value(0), true), true, 0, 0, 0, 1, 0},
        {"podcast episodes select", true, offer("podcast-episode", pf::Value(0), false), true, 0, 0, 0, 1, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        pf::NetworkUtilities::setAvailabilityForTesting(test.internet, test.internet);
        // A new store for each case starts the counters at zero and is removed as the shared
        // instance at the end of the pass.
        Store store;
        auto selections = pf::make<Selections>();
        auto button = pf::make<KRXPlayButtonEnabledButtonControl>();
        button->setObject(test.offer);
        button->setSelectionHandler(pf::IRef<GXSelectionHandler>(selections));
        // The harness keeps sounds from earlier cases, so only those played after this point are
        // counted. If 3 were recorded before, counting starts at the fourth.
        const size_t soundsBefore = ui().soundsPlayed().size();
        EXPECT_EQ(press(*button, kGXRemotePlay), test.handled);
        EXPECT_EQ(store.previewsMade, test.previews);
        EXPECT_EQ(store.presented, test.presented);
        EXPECT_EQ(store.storePlays, test.storePlays);
        EXPECT_EQ(selections->count, test.selections);
        auto sounds = ui().soundsPlayed();
        EXPECT_EQ(std::count(sounds.begin() + long(soundsBefore), sounds.end(), 17), test.refusals);
    }
}

TEST_F(KRXPlayButtonEnabledButtonControlTest, SelectStillWorksUnlessTheNetworkIsDown) {
    (void)ui();
    pf::Value ignoring = offer("movie", pf::Value(0), true);
    // The key is present here as well, but it concerns play presses: select must still reach the
    // handler.
    ignoring.setObjectForKey(pf::Value(true), "ignorePlayEvents");
    for (bool internet : {true, false}) {
        SCOPED_TRACE(internet);
        pf::NetworkUtilities::setAvailabilityForTesting(internet, internet);
        auto selections = pf::make<Selections>();
        auto button = pf::make<KRXPlayButtonEnabledButtonControl>();
        button->setObject(ignoring);
        button->setSelectionHandler(pf::IRef<GXSelectionHandler>(selections));
        button->controlWasActivated();
        // With the network up the press is handled and gives one selection; with it down the press
        // is left unhandled and the handler is not called, so both expectations follow the same
        // flag.
        EXPECT_EQ(press(*button, kGXRemoteSelectButton), internet);
        EXPECT_EQ(selections->count, internet ? 1 : 0);
    }
}

namespace {

// Five items give the locking index 2 neighbours on both sides, so the test can step up to it and
// past it.
class Items final : public pf::Object, public KRXCarouselViewDataSource {
public:
    uint32_t numberOfItemsForCarouselView(KRXCarouselView&) override { return 5; }
    pf::Ref<GXControl> carouselViewItemAtIndex(KRXCarouselView&, uint32_t) override { return GXControl::control(); }
};

}  // namespace

class KRXFeedShowcaseLockingDelegateTest : public vtest::UIHarnessTest {};

// Locked at 2 from 0: it advances by itself until it shows item 2, then stops; item 3 starts it again.
TEST_F(KRXFeedShowcaseLockingDelegateTest, AutoAdvanceStopsOnTheLockingItem) {
    (void)ui();
    auto items = pf::make<Items>();
    auto shownLocked = pf::make<KRXCarouselView>();
    shownLocked->setDataSource(items);
    // The locking index equals the item shown at the start, so the animation must be off right
    // after the initialiser, without waiting for a change of selection.
    auto atZero = KRXFeedShowcaseLockingDelegate::initWithShocaseCarouselViewLockingAtIndex(*shownLocked, 0);
    EXPECT_FALSE(shownLocked->autoAnimates()) << "locked on the item it shows";

    auto carousel = pf::make<KRXCarouselView>();
    carousel->setDataSource(items);
    auto lock = KRXFeedShowcaseLockingDelegate::initWithShocaseCarouselViewLockingAtIndex(*carousel, 2);
    EXPECT_EQ(lock->selectedIndex(), 0);
    EXPECT_TRUE(carousel->autoAnimates());
    struct Step { int32_t index; bool animates; };
    for (const Step& step : {Step{1, true}, Step{2, false}, Step{3, true}}) {
        // What the carousel's binding writes on each new selection.
        lock->setValueForKey(pf::Value(int64_t(step.index)), "selectedIndex");
        EXPECT_EQ(lock->selectedIndex(), step.index);
        // The test writes to the lock and not to the carousel, so a change in animation can come
        // only from the lock comparing the new index with 2.
        EXPECT_EQ(carousel->autoAnimates(), step.animates) << step.index;
    }
    EXPECT_EQ(lock->carouselView(), carousel);
    EXPECT_EQ(lock->lockingIndex(), 2);
}
