#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>

class KRXRelatedPlaybackViewController;

// What the related-playback overlay tells the playback screen.
class KRXRelatedPlaybackViewControllerDelegate {
public:
    virtual void didPrepareRelatedPlaybackForRelatedPlaybackViewController(KRXRelatedPlaybackViewController& controller) = 0;
    virtual void relatedPlaybackNotAvailableForRelatedPlaybackViewController(KRXRelatedPlaybackViewController&) {}
    virtual void relatedPlaybackDidEndForRelatedPlaybackViewController(KRXRelatedPlaybackViewController&) {}

protected:
    ~KRXRelatedPlaybackViewControllerDelegate() = default;
};

// The overlay offered near the end of a video: what to watch next, with the video shrunk into
// it. Owned by the playback screen, which asks it to prepare once the item's up-next time has
// passed and shows the view it answers. The channel pages supply the overlay itself.
class KRXRelatedPlaybackViewController : public pf::Object {
public:
    // 0 none, 1 being prepared, 2 available, 3 not available.
    enum : int32_t { kViewNone = 0, kViewBeingPrepared = 1, kViewAvailable = 2, kViewNotAvailable = 3 };

    virtual int32_t viewAvailability() const = 0;
    // The overlay's view holding the player's picture.
    virtual pf::Ref<GXControl> viewWithPlayerView(const pf::Ref<GXControl>& playerView) = 0;
    // Whether the overlay is on screen and running.
    virtual bool active() const = 0;
    virtual void prepareRelatedPlayback() = 0;

    pf::IRef<KRXRelatedPlaybackViewControllerDelegate> delegate() const { return _delegate.strongRef(); }
    void setDelegate(pf::IWeak<KRXRelatedPlaybackViewControllerDelegate> delegate) { _delegate = std::move(delegate); }

private:
    pf::IWeak<KRXRelatedPlaybackViewControllerDelegate> _delegate;
};
