/*
 * Exercises a menu row that can carry a volume slider, the provider that turns a speaker manager's
 * list into such rows, and the box that shows a connection's status. A fake manager takes the
 * place of the shared one for as long as it lives, and the provider's rows reflect its list,
 * selection and playing state. Tests therefore fill in the fake first and build a new provider
 * after each change. Key presses go straight to a row as events, and results are read back from
 * its controls, frames and accessibility values.
 */
#include "media/player/KRXMelviraManagerInterface.h"
#include "platform/media/AudioRouteController.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "receiver/KRXMelviraConnectionControl.h"
#include "receiver/KRXMelviraSpeakerRows.h"
#include "receiver/KRXSliderMenuItemView.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXAutoScrollingTextControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXControlMediator.h"

#include <gtest/gtest.h>

namespace {

// The speaker manager as the rows see it: a fixed list, one of them selected.
class Speakers final : public KRXMelviraManagerInterface {
public:
    // The old shared manager is read in the initializer, before the body replaces it, and the
    // destructor puts it back. Instances that overlap must end in reverse order, or the wrong
    // manager is restored.
    Speakers() : _previous(shared()) { setShared(this); }
    ~Speakers() override { setShared(_previous); }
    std::vector<pf::Value> pickableSpeakers() const override { return speakers; }
    // Selection goes by UID alone, so the display name of a route plays no part in it.
    bool speakerIsSelected(const pf::Value& route) const override {
        return route[pf::kAudioRouteUIDKey].stringValue() == selected;
    }
    bool isActivelyUsingAlternateSpeakers() const override { return playing; }
    // A fixed value away from both ends, so a slider that later reads 0.25 is known to have taken
    // it from here.
    float volume() const override { return 0.25f; }
    KRXMelviraVolumeSlider* onScreenVolumeSlider() const override { return slider; }
    void setOnScreenVolumeSlider(KRXMelviraVolumeSlider* s) override { slider = s; }

    std::vector<pf::Value> speakers;
    std::string selected;
    bool playing = false;
    // A plain pointer that owns nothing, good only while the row it points at is alive.
    KRXMelviraVolumeSlider* slider = nullptr;

private:
    KRXMelviraManagerInterface* _previous;
};

// Builds one entry of the manager's list. The box flag selects the default route type and leaves
// the others "wireless"; the password flag is what later shows up as a lock on the row.
pf::Value route(const char* uid, const char* name, bool box = false, bool password = false) {
    return pf::Value::dictionary({{pf::kAudioRouteUIDKey, uid},
                                  {pf::kAudioRouteNameKey, name},
                                  {pf::kAudioRouteTypeKey, box ? pf::kAudioRouteTypeDefault : "wireless"},
                                  {pf::kAudioRoutePortHasPasswordKey, password}});
}

// Returns the row's own answer: true when it consumed the event, false when the event is left for
// whatever contains the row.
bool press(KRXSliderMenuItemView& row, int32_t action, int32_t value = kGXEventValueButtonDown) {
    auto event = GXEvent::eventWithActionValue(action, value);
    return row.gxEventAction(*event);
}

class KRXSliderMenuItemViewTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { ui(); }
    // The height comes from the row's own measurement at 600 wide, so the frame is already valid
    // when a test asks for a layout.
    pf::Ref<KRXSliderMenuItemView> row(const char* text = "Kitchen") {
        auto made = pf::make<KRXSliderMenuItemView>();
        made->setText(std::string(text));
        made->setFrame({0, 0, 600, made->sizeThatFits({600, 0}).height});
        return made;
    }
};

TEST_F(KRXSliderMenuItemViewTest, LeftAndRightMoveTheVolumeInSixteenthsOnlyWithTheSlider) {
    auto kitchen = row();
    std::vector<float> told;
    kitchen->setSliderValueChangedBlock([&](float value) { told.push_back(value); });
    EXPECT_FALSE(press(*kitchen, kGXRemoteRightButton));  // no slider: the list's
    EXPECT_TRUE(told.empty());

    kitchen->setShowSlider(true);
    // Sixteen steps of 0.0625 are enough to reach 1.0 from any start. Odd passes send a repeat and
    // even ones a button down, so a held key has to move the volume just as a fresh press does.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(press(*kitchen, kGXRemoteRightButton, i % 2 ? kGXEventValueRepeat : kGXEventValueButtonDown));
    EXPECT_FLOAT_EQ(kitchen->sliderValue(), 1.0f);
    EXPECT_TRUE(press(*kitchen, kGXRemoteRightButton));  // at the top: consumed, unchanged
    EXPECT_FLOAT_EQ(kitchen->sliderValue(), 1.0f);
    // Sixteen moves plus the press at the top: the block is called even when the value stays at
    // 1.0. The press made before the slider was shown added nothing.
    EXPECT_EQ(told.size(), 17u);
    struct Case {
        int32_t action, value;
        bool handled;
        float after;
    };
    // The cases share one row, so each starts from the value the last one left. Only the first
    // moves it, 1.0 - 0.0625 = 0.9375. Releases and ease-outs of left and right are consumed
    // without a step, while up is refused even with the slider showing.
    for (const Case& c : {Case{kGXRemoteLeftButton, kGXEventValueButtonDown, true, 0.9375f},
                          Case{kGXRemoteLeftButton, kGXEventValueEaseOut, true, 0.9375f},
                          Case{kGXRemoteRightButton, kGXEventValueEaseOut, true, 0.9375f},
                          Case{kGXRemoteLeftButton, kGXEventValueButtonUp, true, 0.9375f},
                          Case{kGXRemoteUpButton, kGXEventValueButtonDown, false, 0.9375f}}) {
        EXPECT_EQ(press(*kitchen, c.action, c.value), c.handled) << c.action << " " << c.value;
        EXPECT_FLOAT_EQ(kitchen->sliderValue(), c.after) << c.action << " " << c.value;
    }
    // From 0.9375, fifteen presses reach 0; the remaining five check that the value stops there.
    for (int i = 0; i < 20; ++i) press(*kitchen, kGXRemoteLeftButton);
    EXPECT_FLOAT_EQ(kitchen->sliderValue(), 0.0f);
}

// Internal builds paint the row blue when the shell's preference asks; others never do.
TEST_F(KRXSliderMenuItemViewTest, OnlyInternalBuildsWithThePreferenceTintTheRow) {
    // The preference stays on for both passes of the loop, so only the build flag differs between
    // them. Each pass makes a new row after setting the flag.
    KRXPreferences::preferencesForDomain("com.zelto.dorvane")->setBoolForKey(true, "NewUIColorMenuItems");
    for (bool internal : {false, true}) {
        KRXDevice::setInternalBuildOverrideForTesting(internal);
        EXPECT_EQ(row()->backgroundColor() != nullptr, internal) << internal;
    }
    KRXPreferences::preferencesForDomain("com.zelto.dorvane")->setBoolForKey(false, "NewUIColorMenuItems");
    // The override still says internal here, so it is the preference alone that removes the tint.
    EXPECT_EQ(row()->backgroundColor(), nullptr);
    KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
}

TEST_F(KRXSliderMenuItemViewTest, TheRowIsLaidOutAndReadAsItsPartsAndIsReusedPlain) {
    auto kitchen = row();
    EXPECT_EQ(kitchen->sizeThatFits({600, 0}), (pf::Size{600, 52}));
    kitchen->addAccessoryOfType(kKRXSliderAccessorySpeaker);
    kitchen->addAccessoryOfType(kKRXSliderAccessoryCheck);
    // The frames read below come from this call, so it has to follow the accessories. The parts
    // start at 6, 37 and 65 from the left, and the text runs to 5 short of the right edge: 600 - 5
    // - 65 = 530 wide.
    kitchen->layoutSubcontrols();
    EXPECT_EQ(kitchen->leadingImageItem()->frame().origin.x, 6);
    EXPECT_EQ(kitchen->leftAccessory()->frame().origin.x, 37);
    EXPECT_EQ(kitchen->textControl()->frame().origin.x, 65);
    EXPECT_EQ(kitchen->textControl()->frame().size.width, 600 - 5 - 65);
    EXPECT_TRUE(kitchen->hasAccessoryOfType(kKRXSliderAccessoryCheck));
    EXPECT_FALSE(kitchen->hasAccessoryOfType(kKRXSliderAccessoryLock));
    EXPECT_EQ(kitchen->accessibilityTraitsList(), (std::vector<std::string>{"Button", "Selected"}));

    kitchen->setShowSlider(true);
    kitchen->setSliderValue(0.5f);
    EXPECT_EQ(kitchen->accessibilityTraitsList(), (std::vector<std::string>{"Button", "Selected", "Adjustable"}));
    const std::string label = kitchen->accessibilityLabel();
    // The label is searched for its parts instead of being compared whole, so their order and the
    // words between them are free to change.
    EXPECT_NE(label.find("Kitchen"), std::string::npos) << label;
    EXPECT_NE(label.find("volumeSliderLevel"), std::string::npos) << label;

    // A dimmed row cannot be chosen; undimmed it can again.
    kitchen->setDimmed(true);
    EXPECT_FALSE(kitchen->acceptsFocus());
    kitchen->setDimmed(false);
    EXPECT_TRUE(kitchen->acceptsFocus());

    // With the speaker and check added earlier, the row now holds four accessories as well as text
    // and a slider, which gives reuse something of each to clear.
    kitchen->addAccessoryOfType(kKRXSliderAccessorySpinner);
    kitchen->addAccessoryOfType(kKRXSliderAccessoryLock);
    kitchen->prepareForReuse();
    EXPECT_EQ(kitchen->text(), "");
    EXPECT_FALSE(kitchen->showSlider());
    EXPECT_EQ(kitchen->spinner(), nullptr);
    for (int32_t type : {0, 1, 2, 3, 4}) EXPECT_FALSE(kitchen->hasAccessoryOfType(type)) << type;
    EXPECT_EQ(kitchen->accessibilityTraitsList(), std::vector<std::string>{"Button"});
}

TEST_F(KRXSliderMenuItemViewTest, TheProviderListsTheSpeakersUnderTheDividerWithTheSelectedOneChecked) {
    Speakers speakers;
    int64_t selection = -1;
    // With no speakers there is no divider either, and the selection is left as the caller set it
    // instead of being written with a row number.
    EXPECT_EQ(KRXMelviraSpeakerRowsProvider(nullptr, std::string("MelviraSpeakersDividerLabel"), &selection, false)->dataCount(), 0);
    EXPECT_EQ(selection, -1);

    speakers.speakers = {route("BoxOutput", "Den TV", true), route("bedroom", "bedroom"), route("kitchen", "Kitchen", false, true)};
    speakers.selected = "BoxOutput";
    // The controls are plain pointers reached through the provider's mediators, so the list is
    // taken again each time the provider is replaced.
    auto rowsOf = [](GXMediatorProvider& provider) {
        std::vector<GXControl*> rows;
        for (const auto& mediator : provider.activeMediators()) rows.push_back(mediator->control());
        return rows;
    };
    auto provider = KRXMelviraSpeakerRowsProvider(nullptr, std::string("MelviraSpeakersDividerLabel"), &selection, true);
    auto rows = rowsOf(*provider);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(selection, 1);  // the divider counts
    ASSERT_TRUE(dynamic_cast<GXHorizontalDividerControl*>(rows[0]));
    EXPECT_EQ(dynamic_cast<GXHorizontalDividerControl*>(rows[0])->label(), "MelviraSpeakersDividerLabel");
    struct Expected {
        const char* name;
        const char* text;
        std::vector<int32_t> accessories;
        bool dimmed;
    };
    // Each row follows from its route: the box gets the TV picture, the selected UID the check,
    // and the password flag the lock. The last column holds for a provider built with true as its
    // final argument.
    const Expected expected[] = {{"BoxOutput", "Den TV", {kKRXSliderAccessoryTV, kKRXSliderAccessoryCheck}, false},
                                 {"bedroom", "bedroom", {kKRXSliderAccessorySpeaker}, true},
                                 {"kitchen", "Kitchen", {kKRXSliderAccessorySpeaker, kKRXSliderAccessoryLock}, true}};
    for (size_t i = 0; i < 3; ++i) {
        auto* speaker = dynamic_cast<KRXSliderMenuItemView*>(rows[i + 1]);
        ASSERT_TRUE(speaker) << i;
        EXPECT_EQ(speaker->name(), expected[i].name);
        EXPECT_EQ(speaker->identifier(), kKRXMelviraSetSpeakerIdentifier);
        EXPECT_EQ(speaker->text(), expected[i].text);
        EXPECT_EQ(speaker->dimmed(), expected[i].dimmed) << i;
        // Every type is compared both ways, so an accessory too many fails just as a missing one
        // does.
        for (int32_t type : {0, 1, 2, 3})
            EXPECT_EQ(speaker->hasAccessoryOfType(type),
                      std::find(expected[i].accessories.begin(), expected[i].accessories.end(), type) !=
                          expected[i].accessories.end())
                << i << " " << type;
        EXPECT_FALSE(speaker->showSlider());  // nothing plays through a speaker
    }

    // A speaker in use shows the volume on its row, which the player manager can move.
    speakers.selected = "kitchen";
    speakers.playing = true;
    // The slider needs this setting as well as a speaker in use: switching it off further down,
    // with nothing else changed in the fake, takes the slider away again.
    KRXSettingsFacade::sharedInstance()->setMusicVolumeControlEnabled(true);
    provider = KRXMelviraSpeakerRowsProvider(nullptr, std::nullopt, &selection, false);
    rows = rowsOf(*provider);
    ASSERT_EQ(rows.size(), 3u);
    // Without a divider label the rows start at the first speaker, so the kitchen's place in the
    // list, 2, is also its row.
    EXPECT_EQ(selection, 2);
    auto* kitchen = dynamic_cast<KRXSliderMenuItemView*>(rows[2]);
    ASSERT_TRUE(kitchen);
    EXPECT_TRUE(kitchen->showSlider());
    EXPECT_FLOAT_EQ(kitchen->sliderValue(), 0.25f);
    // The row has registered itself with the manager as the slider on screen, so a value set
    // through the manager's pointer reaches the row itself.
    EXPECT_EQ(speakers.slider, kitchen);
    speakers.slider->setValue(0.5f);
    EXPECT_FLOAT_EQ(kitchen->sliderValue(), 0.5f);
    KRXSettingsFacade::sharedInstance()->setMusicVolumeControlEnabled(false);
    // The selection pointer is optional; null is passed when the caller has no use for the row
    // number.
    provider = KRXMelviraSpeakerRowsProvider(nullptr, std::nullopt, nullptr, false);
    rows = rowsOf(*provider);
    EXPECT_FALSE(dynamic_cast<KRXSliderMenuItemView*>(rows[2])->showSlider());
}

class KRXSliderMenuItemViewAt1080Test : public KRXSliderMenuItemViewTest {
protected:
    // The size has to be chosen before the UI is brought up, so this replaces the parent's SetUp
    // instead of calling it first.
    void SetUp() override {
        useSize(1920, 1080);
        ui();
    }
};

TEST_F(KRXSliderMenuItemViewAt1080Test, TheRowScalesWithTheScreen) {
    auto kitchen = pf::make<KRXSliderMenuItemView>();
    // 78 is 1.5 times the 52 the row measures in the other fixture, while the width is returned as
    // offered.
    EXPECT_EQ(kitchen->sizeThatFits({900, 0}), (pf::Size{900, 78}));
}

}  // namespace

namespace {

TEST_F(KRXSliderMenuItemViewTest, TheConnectionBoxWidensWithItsStatus) {
    auto box = pf::make<KRXMelviraConnectionControl>();
    box->setStatus("Connecting");
    // No room is offered, yet the answer is the size the content needs, which is what lets the two
    // widths be compared.
    pf::Size small = box->sizeThatFits({0, 0});
    box->setFrame({0, 0, small.width, small.height});
    box->layoutSubcontrols();
    EXPECT_EQ(box->status(), "Connecting");
    EXPECT_EQ(box->background()->frame(), (pf::Rect{0, 0, small.width, small.height}));
    EXPECT_DOUBLE_EQ(box->background()->layer()->cornerRadius(), small.height / 5);
    EXPECT_LT(box->spinner()->frame().origin.x, box->statusText()->frame().origin.x);
    EXPECT_TRUE(box->spinner()->spins());

    box->setStatus("Connecting to the kitchen speaker");
    pf::Size wide = box->sizeThatFits({0, 0});
    EXPECT_GT(wide.width, small.width);
    // The box's frame is still the small one, so the background can only get the wide width from
    // the new status, not from the frame.
    box->layoutSubcontrols();
    EXPECT_EQ(box->background()->frame().size.width, wide.width);
}

}  // namespace
