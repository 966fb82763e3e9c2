#pragma once

#include "channels/pages/KRXFeedVideoFloatingButtonsElement.h"
#include "channels/screens/GXPlaybackFloatingButtonControl.h"
#include "media/playback-ui/GXPlaybackFloatingButtonPanelControl.h"

#include <string>
#include <vector>

// The floating buttons of a channel's video: of the page's button sets it shows the one whose
// time window holds the playback time, up to three buttons stacked in the set's corner, and
// focuses the set's default button. Main thread.
class KRXFeedFloatingButtonPanelControl final : public GXPlaybackFloatingButtonPanelControl {
public:
    // The margin from the screen's edges, in the 1920 x 1080 design space.
    static constexpr double kDesignMargin = 85;

    KRXFeedFloatingButtonPanelControl();

    // Makes this the playback screen's panel.
    static void installMaker();

    const std::vector<pf::Ref<KRXFeedVideoFloatingButtonsElement>>& buttonSets() const { return _buttonSets; }
    // An array of button sets, or null; the current set is forgotten.
    void setButtonSets(const pf::Value& sets) override;
    KRXFeedVideoFloatingButtonsElement* currentButtonSet() const { return _currentButtonSet.get(); }
    void setCurrentButtonSet(pf::Ref<KRXFeedVideoFloatingButtonsElement> set) { _currentButtonSet = std::move(set); }
    GXPlaybackFloatingButtonControl* button1() const { return _buttons[0].get(); }
    GXPlaybackFloatingButtonControl* button2() const { return _buttons[1].get(); }
    GXPlaybackFloatingButtonControl* button3() const { return _buttons[2].get(); }

    void showButtons();
    void hideButtons() override;
    // The panel in the current set's corner of a parent of that size; the origin given is not used.
    pf::Rect frameForFrame(const pf::Rect& frame) override;
    void playbackElapsedTimeChanged(double seconds) override;
    void controlWasDeactivated() override;

    void _configureForFeedElement(pf::Ref<KRXFeedVideoFloatingButtonsElement> set);

private:
    ~KRXFeedFloatingButtonPanelControl() override;

    std::vector<pf::Ref<KRXFeedVideoFloatingButtonsElement>> _buttonSets;
    pf::Ref<KRXFeedVideoFloatingButtonsElement> _currentButtonSet;
    pf::Ref<GXPlaybackFloatingButtonControl> _buttons[3];
};
