#pragma once

#include "platform/base/Geometry.h"
#include "ui/core/controls/GXControl.h"

#include <vector>

class GXFadeMaskLayer;
class GXMarqueeTextControl;
class KRXBindingAdaptor;
namespace pf {
class AttributedString;
class Timer;
}

// Asked by a marquee before every scroll and told after each one has run to its end.
class GXMarqueeScrollingDelegate {
public:
    // True holds the marquee back.
    virtual bool shouldControlWaitToScroll(GXMarqueeTextControl& control) = 0;
    virtual void controlDidFinishingScrolling(GXMarqueeTextControl& control) = 0;

protected:
    ~GXMarqueeScrollingDelegate() = default;
};

// One scroll of a plane whose text measures (tw, th): the plane is moved from x = S back to 0
// (S is one text width plus the pursuit gap), speeding up and slowing down at 18 points/s² and
// gliding at 45 points/s in between when the distance allows. The left fade goes when the plane
// has moved by tw.
struct GXMarqueeMotion {
    double distance = 0;          // S
    double duration = 0;          // seconds
    double maskRemovalTime = 0;   // seconds from the start of the scroll
    std::vector<double> xValues;  // added to the plane's resting x
    std::vector<double> keyTimes;

    static GXMarqueeMotion forNaturalSize(pf::Size naturalSize);
};

// The 0.5 s fade of a text's "sublayers" change when cross-fading is on.
pf::Ref<pf::Object> GXTextCrossfadeAction();

// The strip that carries a marquee's text: drawn once, or twice with the pursuit gap between
// the copies for an endless loop.
class GXScrollingTextPlane : public GXControl {
public:
    GXScrollingTextPlane();

    void setAttributedString(pf::Ref<pf::AttributedString> string);
    pf::AttributedString* attributedString() const { return _string.get(); }
    float pursuitGap() const { return _pursuitGap; }
    void setPursuitGap(float gap);
    void setTileSize(pf::Size size);
    pf::Size naturalTextSize() const;

    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

protected:
    ~GXScrollingTextPlane() override;

private:
    pf::Ref<pf::AttributedString> _string;
    float _pursuitGap = 0;
    mutable pf::Size _cachedNaturalTextSize;
};

// A one-line text that scrolls sideways, on its own in a loop while active when it is wider
// than its room, with faded edges and an optional cross-fade between texts.
class GXMarqueeTextControl : public GXControl {
public:
    static constexpr const char* kAnimationKey = "marqueeAnimation";
    static constexpr double kScrollDelay = 1.5;

    GXMarqueeTextControl();

    void setTextWithAttributes(const std::string& text, const pf::Value& attributes);
    void setAttributedString(pf::Ref<pf::AttributedString> string);
    pf::AttributedString* attributedString() const;

    pf::Size pixelBounds() const;
    float maxScrollPosition() const;
    pf::Size renderedSize() const;
    pf::Size sizeThatFits(pf::Size proposed) const override;

    bool autoScrolls() const { return _autoScrolls; }
    void setAutoScrolls(bool autoScrolls);
    float scrollPosition() const { return _scrollPosition; }
    void setScrollPosition(float position);
    bool needsScrollingInBounds(const pf::Rect& rect);

    bool crossfadeEnabled() const { return _crossfadeEnabled; }
    void setCrossfadeEnabled(bool enabled) { _crossfadeEnabled = enabled; }
    bool useAlphaFadeMask() const { return _useAlphaFadeMask; }
    void setUseAlphaFadeMask(bool use) { _useAlphaFadeMask = use; }
    pf::IRef<GXMarqueeScrollingDelegate> scrollingDelegate() const {
        return _scrollingDelegate.strongRef();
    }
    void setScrollingDelegate(pf::IWeak<GXMarqueeScrollingDelegate> delegate) {
        _scrollingDelegate = std::move(delegate);
    }

    GXScrollingTextPlane* plane() const { return _plane.get(); }
    GXFadeMaskLayer* fadeMask() const { return _mask.get(); }
    GXControl* leftFade() const { return _leftFade.get(); }
    GXControl* rightFade() const { return _rightFade.get(); }
    bool hasScrollTimer() const { return bool(_scrollTimer); }

    void layoutSubcontrols() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    pf::Ref<pf::Object> preferredActionForKey(std::string_view key) override;
    std::string accessibilityLabel() const override;

    // The alpha of the text while the dimmed binding's value is YES.
    static constexpr double kDimmedAlpha = 0.8;
    static const std::string& DimmedBinding();
    static const std::string& HiddenBinding();
    void bindDimmedBindingToObjectWithKeyPath(pf::Object& object, const std::string& keyPath,
                                              const pf::Value& options = {});
    void bindHiddenBindingToObjectWithKeyPath(pf::Object& object, const std::string& keyPath,
                                              const pf::Value& options = {});
    void updateBoundDimmed();
    void updateBoundHidden();
    // Stops following the binding of that name; the state it set stays.
    void unbind(const std::string& name);

    void _beginScroll();
    void _scrollDidStart(pf::Animation& animation);
    void _scrollDidStopFinished(pf::Animation& animation, bool finished);
    void _removeFadeMask();

protected:
    ~GXMarqueeTextControl() override;

private:
    void _resetScrollTimer();
    void _updateEdgeMaskingIfScrollingNeeded(bool needsScrolling);
    void _leftAlignCenteredText();
    void _createFadePictures(float rightAlpha);
    void _clearScrollTimer();
    void _clearFadeMaskTimer();
    KRXBindingAdaptor& bindingAdaptor();

    pf::Ref<GXScrollingTextPlane> _plane;
    pf::Ref<GXControl> _leftFade;
    pf::Ref<GXControl> _rightFade;
    pf::Ref<GXFadeMaskLayer> _mask;
    pf::Ref<pf::Timer> _scrollTimer;
    pf::Ref<pf::Timer> _fadeMaskTimer;
    float _maskRemovalTime = 0;
    float _scrollPosition = 0;
    bool _autoScrolls = false;
    bool _crossfadeEnabled = false;
    bool _crossfading = false;
    bool _useAlphaFadeMask = true;
    pf::IWeak<GXMarqueeScrollingDelegate> _scrollingDelegate;
    pf::Ref<KRXBindingAdaptor> _bindingAdaptor;
};
