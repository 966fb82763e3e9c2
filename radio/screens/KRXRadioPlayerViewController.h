#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "radio/service/KRXRadioPlayer.h"
#include "radio/service/KRXRadioPlayerVideoView.h"
#include "ui/controls/GXImageControl.h"
#include "ui/widgets/KRXRoundProgressView.h"
#include "ui/controllers/GXViewController.h"

#include <optional>
#include <string>

namespace pf {
class Notification;
}

// The full-screen view of a headless radio player that plays something with a picture (an ad
// played from the history): the video of a music-video item, else the item's ad image, on
// black, with a round progress in the top-right corner. Play/pause and select pause and resume
// the player; popping the screen stops it. Main thread.
class KRXRadioPlayerViewController final : public GXViewController {
public:
    KRXRadioPlayerViewController() = default;

    KRXRadioPlayer* player() const { return _player.get(); }
    void setPlayer(pf::Ref<KRXRadioPlayer> player);
    KRXRadioPlayerVideoView* videoView() const { return _videoView.get(); }
    GXImageControl* imageView() const { return _imageView.get(); }
    KRXRoundProgressView* progressView() const { return _progressView.get(); }
    // The image awaited from the image manager; none once it came, failed or was never awaited.
    const std::optional<std::string>& imageID() const { return _imageID; }
    const pf::IRef<GXImageProxy>& imageProxy() const { return _imageProxy; }

    void wasPushed() override;
    void wasPopped() override;
    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;

private:
    ~KRXRadioPlayerViewController() override;

    void _bindProgressViewToPlayerIfNeeded();
    static bool _isEventTogglePlayPause(const GXEvent& event);
    bool _isRelevantImageLoadingNotification(const pf::Notification* notification) const;
    void _imageUpdated(pf::Notification* notification);
    void _imageUnavailable(pf::Notification* notification);
    void _stopListeningForImageLoading();

    pf::Ref<KRXRadioPlayer> _player;
    pf::Ref<KRXRadioPlayerVideoView> _videoView;
    pf::Ref<GXImageControl> _imageView;
    pf::IRef<GXImageProxy> _imageProxy;
    std::optional<std::string> _imageID;
    pf::Ref<KRXRoundProgressView> _progressView;
    pf::Ref<KRXBindingAdaptor> _progressBinding;
};
