#pragma once

#include "media/playback-ui/KRXRelatedPlaybackViewInterface.h"
#include "ui/controls/GXMultiPartWidgetLayer.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>

class GXBlueGlowSelectionLozengeLayer;
class GXBlueGlowSelectionLozengeLayerBacking;
class GXCursorControl;
class GXListView;
class GXScrollControl;
namespace pf {
class Notification;
}

// The focusable glowing frame about the shrunken video of the up-next view.
class KRXRelatedPlaybackPlayerGlow final : public GXMultiPartWidgetLayer {
public:
    KRXRelatedPlaybackPlayerGlow();
    // The tile inside the glow.
    pf::Rect focusCursorFrame() const override;
    bool isAccessibilityElement() const override { return true; }
    bool accessibilityOutputsRange() const override { return false; }

private:
    ~KRXRelatedPlaybackPlayerGlow() override;
};

// The full-screen up-next view over a video near its end: the playing video shrinks into a tile
// at the upper left with a glow about it, the caller's options list comes up under it and the
// related video slides in on the right; dismissed, the tile grows back to full screen. Remote
// presses do nothing while it animates or is hidden. Main thread.
class KRXRelatedPlaybackView final : public GXControl, public KRXRelatedPlaybackViewInterface {
public:
    // 0 not presented, 1 dismissed, 2 animating, 3 presented.
    enum : int32_t { kStateNotPresented = 0, kStateDismissed = 1, kStateAnimating = 2, kStatePresented = 3 };
    static constexpr const char* kTransitionAnimationKey = "RelatedPlaybackTransition";

    KRXRelatedPlaybackView();

    GXControl* playerView() const { return _playerView.get(); }
    void setPlayerView(pf::Ref<GXControl> view) override;
    GXControl* relatedPlayerView() const { return _relatedPlayerView.get(); }
    void setRelatedPlayerView(pf::Ref<GXControl> view);
    GXListView* optionsView() const { return _optionsView.get(); }
    void setOptionsView(pf::Ref<GXListView> view);
    GXScrollControl* optionsScrollView() const { return _optionsScrollView.get(); }
    GXControl* actingOptionsView() const;
    GXBlueGlowSelectionLozengeLayer* optionsViewCursor() const { return _optionsViewCursor.get(); }
    GXBlueGlowSelectionLozengeLayerBacking* optionsViewBackingCursor() const { return _optionsViewBackingCursor.get(); }
    GXCursorControl* cursor() const { return _cursor.get(); }
    KRXRelatedPlaybackPlayerGlow* playerGlow() const { return _playerGlow.get(); }
    pf::IRef<KRXRelatedPlaybackViewDelegate> delegate() const { return _delegate.strongRef(); }
    void setDelegate(pf::IWeak<KRXRelatedPlaybackViewDelegate> delegate) override { _delegate = std::move(delegate); }
    int32_t state() const { return _state; }
    void setState(int32_t state);
    double transitionAnimationDuration() const { return _transitionAnimationDuration; }
    void setTransitionAnimationDuration(double seconds) { _transitionAnimationDuration = seconds; }

    // KRXRelatedPlaybackViewInterface
    GXControl& relatedPlaybackControl() override { return *this; }
    bool isVisible() const override { return _isVisibleForState(_state); }
    void setVisibilityHandler(VisibilityHandler handler) override { _visibilityHandler = std::move(handler); }
    bool isPlayerFocused() const override;
    void transitionBackWithAnimation(bool animated) override;

    pf::Value valueForKey(const std::string& key) const override;
    void layoutSubcontrols() override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void controlWasActivated() override;
    bool gxEventAction(GXEvent& event) override;

    void _setPresentationAnimationsTowardsPresentation(bool towardsPresentation);
    void _focusChanged(pf::Notification* notification);
    static bool _isVisibleForState(int32_t state) { return state == kStateAnimating || state == kStatePresented; }

private:
    ~KRXRelatedPlaybackView() override;

    void _setUpOptionsView();
    void _removePlayerView();
    void _setBackingOpaque(bool opaque);

    pf::Ref<GXControl> _playerView;
    pf::Ref<GXControl> _relatedPlayerView;
    pf::Ref<GXListView> _optionsView;
    pf::Ref<GXScrollControl> _optionsScrollView;
    pf::Ref<GXBlueGlowSelectionLozengeLayer> _optionsViewCursor;
    pf::Ref<GXBlueGlowSelectionLozengeLayerBacking> _optionsViewBackingCursor;
    pf::Ref<GXCursorControl> _cursor;
    pf::Ref<KRXRelatedPlaybackPlayerGlow> _playerGlow;
    pf::IWeak<KRXRelatedPlaybackViewDelegate> _delegate;
    VisibilityHandler _visibilityHandler;
    int32_t _state = kStateNotPresented;
    double _transitionAnimationDuration = 1.0;
};
