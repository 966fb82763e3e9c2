#pragma once

#include "platform/base/Value.h"
#include "ui/controls/GXPanelControl.h"

#include <functional>

// Posted by the floating button panel after every change of what it shows; object: the panel.
inline constexpr const char* GXPlaybackFloatingButtonPanelStateChanged = "GXPlaybackFloatingButtonPanelStateChanged";

// The buttons a channel's page floats over its video for a while. The channel overlays supply
// the panel through the maker; without a maker the playback screen has no panel.
class GXPlaybackFloatingButtonPanelControl : public GXPanelControl {
public:
    using Maker = std::function<pf::Ref<GXPlaybackFloatingButtonPanelControl>()>;

    // Where the panel goes on a screen of that frame.
    virtual pf::Rect frameForFrame(const pf::Rect& frame) = 0;
    // The page's button sets (an array), or null.
    virtual void setButtonSets(const pf::Value& sets) = 0;
    virtual void hideButtons() = 0;
    virtual void playbackElapsedTimeChanged(double seconds) = 0;

    static Maker& maker() {
        static auto* slot = new Maker;
        return *slot;
    }
    static pf::Ref<GXPlaybackFloatingButtonPanelControl> make() {
        const Maker& m = maker();
        return m ? m() : nullptr;
    }
};
