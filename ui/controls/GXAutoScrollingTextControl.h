/*
 * Holds a text and the switches that decide how it is shown, while the child controls themselves
 * are created and placed in layoutSubcontrols. The setters defined in the .cpp ask for layout when
 * something changes; the inline ones just store a flag for later use.
 */
#pragma once

#include "ui/core/controls/GXControl.h"

class GXMarqueeTextControl;
class GXTextControl;
namespace pf {
class AttributedString;
}

// A text shown by a plain label while it fits and by a marquee once it is too wide (when
// automatic scrolling is on); nothing shows until it is told to display its text.
class GXAutoScrollingTextControl : public GXControl {
public:
    GXAutoScrollingTextControl() = default;

    void setTextWithAttributes(const std::string& text, const pf::Value& attributes);
    void setAttributedString(pf::Ref<pf::AttributedString> string);
    pf::AttributedString* attributedString() const { return _text.get(); }

    bool autoScrollEnabled() const { return _autoScrollEnabled; }
    void setAutoScrollEnabled(bool enabled);
    bool displaysText() const { return _displaysText; }
    void setDisplaysText(bool displays);
    void setNeedsLayoutWithoutAnimations();

    bool crossfadeEnabled() const { return _crossfadeEnabled; }
    // Does not touch the text on show; the next text change is the first to drop its child and
    // fade in a new one.
    void setCrossfadeEnabled(bool enabled) { _crossfadeEnabled = enabled; }
    bool animationUsesDelay() const { return _animationUsesDelay; }
    void setAnimationUsesDelay(bool delay) { _animationUsesDelay = delay; }
    bool useAlphaFadeMask() const { return _useAlphaFadeMask; }
    void setUseAlphaFadeMask(bool use) { _useAlphaFadeMask = use; }
    bool animateOnEnter() const { return _animateOnEnter; }
    void setAnimateOnEnter(bool animate) { _animateOnEnter = animate; }
    bool skipsNextAnimations() const { return _skipsNextAnimations; }
    void setSkipsNextAnimations(bool skips) { _skipsNextAnimations = skips; }

    // Null while the label is in use, before the first layout and while the text is hidden.
    GXMarqueeTextControl* scrollingTextControl() const { return _scrollingTextControl.get(); }
    GXTextControl* textControl() const { return _textControl.get(); }

    void layoutSubcontrols() override;
    pf::Ref<pf::Object> preferredActionForKey(std::string_view key) override;

protected:
    ~GXAutoScrollingTextControl() override;

private:
    void removeCurrentSubcontrol();

    // May be null, which is laid out as an empty label.
    pf::Ref<pf::AttributedString> _text;
    pf::Ref<GXMarqueeTextControl> _scrollingTextControl;
    pf::Ref<GXTextControl> _textControl;
    bool _crossfadeEnabled = false;
    bool _autoScrollEnabled = false;
    // While false, layout returns at once and creates no child, even if a text is set.
    bool _displaysText = false;
    bool _useAlphaFadeMask = true;
    bool _animationUsesDelay = false;
    bool _animateOnEnter = true;
    // Cleared at the end of a completed layout, so it covers one layout and not a longer period.
    bool _skipsNextAnimations = false;
};
