#pragma once

#include "channels/markupapps/KRXAppViewController.h"
#include "platform/base/Object.h"
#include "ui/core/controls/GXControl.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class GXImageControl;
class GXURLImageProxy;
class KRXNavigationBar;
class LKViewElement;
namespace pf {
class Notification;
class Timer;
}

// The home screen of a markup application: a background picture over the whole screen, a menu
// bar near the bottom and an optional banner along the top. Frames from the bottom-left corner.
// Main thread.
class KRXMainTemplateView final : public GXControl {
public:
    KRXMainTemplateView();

    GXControl* menuBar() const { return _menuBar.get(); }
    void setMenuBar(pf::Ref<GXControl> menuBar);
    // A new picture cross-dissolves over the one shown; it always stays rearmost.
    GXImageControl* backgroundImage() const { return _backgroundImage.get(); }
    void setBackgroundImage(pf::Ref<GXImageControl> image);
    GXControl* bannerView() const { return _bannerView.get(); }
    void setBannerView(pf::Ref<GXControl> banner);

    void layoutSubcontrols() override;

private:
    ~KRXMainTemplateView() override;

    pf::Ref<GXControl> _menuBar;
    pf::Ref<GXImageControl> _backgroundImage;
    pf::Ref<GXControl> _bannerView;
};

// The template screen of a main template. It fetches the background pictures one at a time,
// shows the first as soon as it arrives (which ends the load) and then rotates through those it
// has, one every display interval; a picture that cannot be had leaves the rotation. Main thread.
class KRXMainTemplateController final : public pf::Object, public KRXAppViewController {
public:
    KRXMainTemplateController();

    void updateWithViewElement(const pf::Ref<LKViewElement>& element);

    pf::Ref<GXControl> view() override;
    pf::Ref<pf::Object> backgroundAudio() override { return _audioElement; }
    void loadWithCompletion(std::function<void()> completion) override;
    KRXAppDocumentController* parentController() const override;
    void setParentController(KRXAppDocumentController* controller) override;
    void viewWasActivated() override;
    void viewWasDeactivated() override;

    const pf::Ref<KRXMainTemplateView>& outlineView() const { return _outlineView; }
    const std::vector<pf::Ref<GXURLImageProxy>>& imageProxies() const { return _imageProxies; }
    double displayInterval() const { return _displayInterval; }
    size_t displayImageIndex() const { return _displayImageIndex; }
    bool isLoadPending() const { return bool(_loadCompletionBlock); }
    // The pending rotation timer, or none.
    pf::Ref<pf::Timer> displayIntervalTimer() const;

    void _fetchNext();
    void _imageUpdated(pf::Notification* notification);
    void _imageUnavailable(pf::Notification* notification);
    void _updateBackgroundImageWithIndex(size_t index);
    void _displayIntervalTimerFired();

private:
    ~KRXMainTemplateController() override;
    void scheduleRotation();
    void finishLoad();
    bool showFirstAvailableWhileLoading();
    bool shouldFetchOn() const;

    pf::Weak<KRXAppDocumentController> _parentController;
    pf::Ref<pf::Object> _audioElement;
    pf::Ref<KRXMainTemplateView> _outlineView;
    pf::Ref<pf::Object> _menuBarControl;
    pf::Ref<pf::Object> _bannerControl;
    std::vector<pf::Ref<GXURLImageProxy>> _imageProxies;
    size_t _indexOfFetchedImage = kNotFound;
    std::optional<std::string> _imageIDOfFetchedImage;
    size_t _displayImageIndex = 0;
    std::function<void()> _loadCompletionBlock;
    double _displayInterval = 10.0;
    pf::Weak<pf::Timer> _displayIntervalTimer;

    static constexpr size_t kNotFound = 2147483647;
};
