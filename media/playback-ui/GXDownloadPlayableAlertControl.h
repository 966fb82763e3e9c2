#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>

class GXEvent;
class GXImageProxy;
class GXMediaAsset;
class GXMessageButton;
class GXReflectedImageControl;
class GXTextControl;
class KRXImage;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// The identifier the alert is posted and dismissed under.
inline constexpr const char* kGXDownloadPlayableAlertIdentifier = "GXDownloadPlayableAlertControl";

// The pop-up that offers a title the box has been loading once it can play: its artwork with a
// reflection, "ready to play" with the title, that Menu leaves it for later, and a Play button
// that starts it full screen without the resume menu. It waits for the artwork (at most 10 s)
// and until nothing else is in the way: another dialog, a video playing, or the box busy with
// the user; while it waits it retries every 5 s. Main thread.
class GXDownloadPlayableAlertControl final : public GXControl {
public:
    GXDownloadPlayableAlertControl();
    static pf::Ref<GXDownloadPlayableAlertControl> control();

    // Makes an alert and starts posting it for the asset.
    static void postPlayableAlertForAsset(const pf::IRef<GXMediaAsset>& asset);

    void controlWasActivated() override;
    // Swallows every event; after the first 1.5 s active, Play dismisses and plays, Menu
    // dismisses.
    bool gxEventAction(GXEvent& event) override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;
    pf::KeyValueArray<GXControl> accessibilityControls() const override;

    void _postPlayableAlertForAsset(const pf::IRef<GXMediaAsset>& asset);
    // Entries ("frame", "view") of the artwork, the title, the directions and the button for a
    // content of height size.height, in screen points.
    pf::Value _computeFramesForSize(pf::Size size) const;
    bool _dialogShouldBePosted() const;

    const pf::IRef<GXMediaAsset>& asset() const { return _asset; }
    GXReflectedImageControl* imageControl() const { return _imageControl.get(); }
    GXTextControl* titleControl() const { return _titleControl.get(); }
    GXTextControl* directionsControl() const { return _directionsControl.get(); }
    GXMessageButton* playButton() const { return _playButton.get(); }
    bool isWaitingForArtwork() const { return _imageLoadTimeout != nullptr; }
    // The retry timer the waiting alerts share, and the alert it retries; null while none waits.
    static pf::Timer* retryTimer();
    static GXDownloadPlayableAlertControl* waitingControl();
    // Tests: no alert waits.
    static void _resetForTesting();

private:
    ~GXDownloadPlayableAlertControl() override;

    void _setAsset(const pf::IRef<GXMediaAsset>& asset);
    void _setImage(pf::Ref<KRXImage> image);
    void _imageUpdated(pf::Notification* notification);
    void _imageNotAvailable(pf::Notification* notification);
    void _attemptPost();
    void _postIfReady(pf::Timer* timer);
    void _post();
    void _playAsset();

    pf::Ref<GXReflectedImageControl> _imageControl;
    pf::Ref<GXTextControl> _titleControl;
    pf::Ref<GXTextControl> _directionsControl;
    pf::Ref<GXMessageButton> _playButton;
    pf::IRef<GXImageProxy> _imageProxy;
    std::optional<std::string> _imageID;
    pf::IRef<GXMediaAsset> _asset;
    // Monotonic seconds of the activation; 0 before.
    double _activationTime = 0;
    bool _didAttemptPost = false;
    pf::Ref<pf::Timer> _imageLoadTimeout;
};
