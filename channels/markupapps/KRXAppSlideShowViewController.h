#pragma once

#include "channels/markupapps/KRXAppViewController.h"
#include "platform/base/Object.h"

#include <string>
#include <vector>

class GXMediaPlayer;
class KRXAppPhotoAsset;
class LKViewElement;
namespace pf {
class Notification;
}

// The template screen of a slideshow element: no view of its own; the element's images, as
// photo assets, go to the box's photo player, which shows them full screen, and the player's
// stop takes the whole document off the stack. Main thread.
class KRXAppSlideShowViewController final : public pf::Object, public KRXAppViewController {
public:
    KRXAppSlideShowViewController();

    void updateWithViewElement(const pf::Ref<LKViewElement>& element);

    const std::string& transition() const { return _transition; }
    double transitionInterval() const { return _transitionInterval; }
    const std::vector<pf::Ref<KRXAppPhotoAsset>>& photoAssets() const { return _photoAssets; }
    pf::Ref<GXMediaPlayer> player() const;

    // KRXAppViewController
    pf::Ref<GXControl> view() override { return nullptr; }
    pf::Ref<pf::Object> backgroundAudio() override { return _audioElement; }
    void loadWithCompletion(std::function<void()> completion) override;
    KRXAppDocumentController* parentController() const override;
    void setParentController(KRXAppDocumentController* controller) override;

private:
    ~KRXAppSlideShowViewController() override;

    void _initiateSlideshow();
    void _playerStateChanged(pf::Notification* notification);

    pf::Weak<KRXAppDocumentController> _parentController;
    pf::Ref<pf::Object> _audioElement;
    std::string _transition = "Dissolve";
    double _transitionInterval = 3.0;
    std::vector<pf::Ref<KRXAppPhotoAsset>> _photoAssets;
    pf::Ref<GXMediaPlayer> _player;
};
