/*
 * Shows one text through either of two child controls, a label or a marquee, and chooses between
 * them at layout time. The setters store their value and ask for layout; layoutSubcontrols then
 * measures the text, swaps the child if the other kind is needed, hands it the string and may fade
 * it in. At most one of the two children exists at a time.
 */
#include "ui/controls/GXAutoScrollingTextControl.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/text/AttributedStringDrawing.h"

#include <cmath>

GXAutoScrollingTextControl::~GXAutoScrollingTextControl() = default;

void GXAutoScrollingTextControl::setTextWithAttributes(const std::string& text,
                                                       const pf::Value& attributes) {
    setAttributedString(pf::AttributedString::withString(text, attributes));
}

// Equal content counts as no change, so setting the same words and attributes again causes neither
// a layout nor a fade. With crossfade on, the old child is dropped here so that layout has to
// create a new one, and creation is what starts the fade.
void GXAutoScrollingTextControl::setAttributedString(pf::Ref<pf::AttributedString> string) {
    if (string == _text) return;
    if (string && _text && string->isEqual(*_text)) return;
    _text = std::move(string);
    if (_crossfadeEnabled) removeCurrentSubcontrol();
    setNeedsLayout();
}

void GXAutoScrollingTextControl::setAutoScrollEnabled(bool enabled) {
    if (enabled == _autoScrollEnabled) return;
    _autoScrollEnabled = enabled;
    setNeedsLayout();
}

void GXAutoScrollingTextControl::setDisplaysText(bool displays) {
    if (displays == _displaysText) return;
    _displaysText = displays;
    if (displays)
        setAttributedString(_text);
    else
        removeCurrentSubcontrol();
    setNeedsLayout();
}

// The flag is used up by the next layout that gets past its size and display checks. It holds back
// the entry fade, but not a crossfade.
void GXAutoScrollingTextControl::setNeedsLayoutWithoutAnimations() {
    _skipsNextAnimations = true;
    setNeedsLayout();
}

// Looking at the marquee only when there is no label is enough, because layout removes the one
// before it creates the other.
void GXAutoScrollingTextControl::removeCurrentSubcontrol() {
    if (_textControl) {
        _textControl->removeFromSuperview();
        _textControl = nullptr;
    } else if (_scrollingTextControl) {
        _scrollingTextControl->removeFromSuperview();
        _scrollingTextControl = nullptr;
    }
}

void GXAutoScrollingTextControl::layoutSubcontrols() {
    pf::Size size = bounds().size;
    // Returning here leaves _skipsNextAnimations set, so the request still holds for the first
    // layout that really places a text.
    if ((size.width == 0 && size.height == 0) || !_displaysText) return;
    pf::Ref<pf::AttributedString> text = _text ? _text : pf::AttributedString::withString("");
    pf::Size natural = _text ? typographicBounds(*_text) : pf::Size{};

    pf::Ref<GXControl> subcontrol;
    bool created = false;
    bool removedOther = false;
    double textHeight = 0;
    // The unconstrained width decides: a text 320 wide scrolls in a control 300 wide, but stays a
    // label in one 320 wide.
    if (natural.width > size.width && _autoScrollEnabled) {
        if (_textControl) {
            _textControl->removeFromSuperview();
            _textControl = nullptr;
            removedOther = true;
        }
        if (!_scrollingTextControl) {
            _scrollingTextControl = pf::make<GXMarqueeTextControl>();
            _scrollingTextControl->setAutoScrolls(true);
            // The mask setting is read when the marquee is created; a later change waits for the
            // next marquee.
            _scrollingTextControl->setUseAlphaFadeMask(_useAlphaFadeMask);
            addSubview(_scrollingTextControl);
            created = true;
        }
        _scrollingTextControl->setAttributedString(text);
        textHeight = natural.height;
        subcontrol = _scrollingTextControl;
    } else {
        textHeight = typographicBoundsWithConstraint(*text, size).height;
        if (_scrollingTextControl) {
            _scrollingTextControl->removeFromSuperview();
            _scrollingTextControl = nullptr;
            removedOther = true;
        }
        if (!_textControl) {
            _textControl = GXTextControl::textControl();
            addSubview(_textControl);
            created = true;
        }
        _textControl->setAttributedString(text);
        subcontrol = _textControl;
    }

    // Changing between label and marquee does not count as an entry, so without crossfade the swap
    // happens with no fade.
    if (created && (_crossfadeEnabled || (!removedOther && _animateOnEnter && !_skipsNextAnimations))) {
        auto fadeIn = PFBasicAnimation::animationWithKeyPath("opacity");
        fadeIn->setFromValue(pf::Value(0.0));
        fadeIn->setToValue(pf::Value(1.0));
        fadeIn->setTimingFunction(pf::TimingFunction::easeInEaseOut());
        // With a delayed start the backwards fill holds opacity 0 until the fade begins; without
        // it the text would show for 0.3 s, vanish and then fade in.
        fadeIn->setFillMode(pf::FillMode::Backwards);
        fadeIn->setDuration(0.25);
        if (_animationUsesDelay) fadeIn->setBeginTime(pf::graphicsNow() + 0.3);
        subcontrol->addAnimationForKey(fadeIn, "opacity");
    }
    // The floor comes before the halving, so a spare height of 20.6 moves the frame by 10 and one
    // of 21 moves it by 10.5.
    subcontrol->setFrame({0, std::floor(size.height - textHeight) * 0.5, size.width, size.height});
    subcontrol->setNeedsDisplay();
    _skipsNextAnimations = false;
}

pf::Ref<pf::Object> GXAutoScrollingTextControl::preferredActionForKey(std::string_view key) {
    if (_crossfadeEnabled && key == "sublayers") return GXTextCrossfadeAction();
    return GXControl::preferredActionForKey(key);
}
