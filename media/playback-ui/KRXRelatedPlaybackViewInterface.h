#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXControl.h"

#include <functional>

class GXEvent;

// What the up-next view tells whoever drives it: a remote press it received while shown, with
// whether its own controls handled it; the delegate may change that answer.
class KRXRelatedPlaybackViewDelegate {
public:
    virtual void relatedPlaybackViewDidReceiveEventWasHandled(GXControl& view, GXEvent& event, bool& handled) = 0;

protected:
    ~KRXRelatedPlaybackViewDelegate() = default;
};

// The up-next view as the overlay's controller sees it. The view itself is built by the channel
// pages, which the playback engine may not include; the controller reaches it only through this.
class KRXRelatedPlaybackViewInterface {
public:
    using VisibilityHandler = std::function<void(bool visible)>;

    virtual GXControl& relatedPlaybackControl() = 0;
    // The playing video's view, lent for as long as the view is shown.
    virtual void setPlayerView(pf::Ref<GXControl> playerView) = 0;
    virtual void setDelegate(pf::IWeak<KRXRelatedPlaybackViewDelegate> delegate) = 0;
    // Shown: being animated in or out, or presented.
    virtual bool isVisible() const = 0;
    // Called after every change of isVisible().
    virtual void setVisibilityHandler(VisibilityHandler handler) = 0;
    // Whether the focus is on the shrunken video.
    virtual bool isPlayerFocused() const = 0;
    virtual void transitionBackWithAnimation(bool animated) = 0;

protected:
    ~KRXRelatedPlaybackViewInterface() = default;
};
