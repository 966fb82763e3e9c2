/*
 * Declares a screen that is data source and delegate for its own list and is also the receiver a
 * photo chooser can hand an image to. The list callbacks supply rows and react to focus and
 * selection, while the private handlers take notifications about the image load and the background
 * preference. The pending image ID, the proxy, the spinner and the observing flag are the state
 * these steps share.
 */
#pragma once

#include "photos/KRXBackgroundPhotoReceiver.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <optional>
#include <string>

// These types are only named here, so code that uses what menuView() or preview() returns must
// include their own headers.
class GXImageProxy;
class GXMediaMenuView;
class KRXImage;
class SettingsOlventCRDModePreviewView;
namespace pf {
class Notification;
}

// The conference-room display settings: the mode on or off, a look at the card, its custom
// message and its background photo (none, or one picked through the single-photo chooser and
// copied into the cache folder). Main thread.
class SettingsOlventCRDModeController : public GXViewController,
                                        public GXListViewDataSource,
                                        public GXListViewDelegate,
                                        public KRXBackgroundPhotoReceiver {
public:
    static constexpr const char* kClassName = "SettingsOlventCRDModeController";
    static constexpr const char* kLabel = "CRDModeController";
    static constexpr const char* kSpinnerLabel = "photoloading";
    static constexpr const char* kHistoryClient = "com.zelto.vimmera.OlventCRDMode";
    static constexpr const char* kHistoryBehavior = "com.zelto.vimmera.OlventCRDMode.message";

    static void registerScreen();
    // Registers the message's typing history, once per process.
    static void initialize();
    SettingsOlventCRDModeController();

    // Hands out a plain pointer that does not keep the view alive; hold a pf::Ref to keep it
    // beyond the controller's life.
    GXMediaMenuView* menuView() const { return _menuView.get(); }
    SettingsOlventCRDModePreviewView* preview() const { return _preview.get(); }
    // Refers to the member itself, so the value changes with the controller and ends with it; copy
    // it to keep it.
    const std::optional<std::string>& pendingImageID() const { return _pendingImageID; }

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    // The path comes as a pointer and can be null, so it has to be checked before its section or
    // row is read.
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

    // The photo the single-photo chooser hands back.
    void selectedBackgroundImageProxy(pf::IRef<GXImageProxy> proxy) override;

protected:
    // Protected, so outside code can neither delete the controller directly nor place it on the
    // stack.
    ~SettingsOlventCRDModeController() override;

private:
    void _enterCustomMessage();
    void _imageLoadSucceeded(pf::Notification* notification);
    void _imageLoadFailed(pf::Notification* notification);
    void _successfullySelectedImage(const pf::Ref<KRXImage>& image);
    void _CRDBackgroundPreferenceChanged(pf::Notification* notification);
    void _stopObservingImage();
    void _removeSpinner();
    void _forgetPendingImage();
    void _reload();

    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsOlventCRDModePreviewView> _preview;
    std::optional<std::string> _pendingImageID;
    pf::IRef<GXImageProxy> _backgroundImageProxy;
    // Weak, so this member does not keep the spinner alive; take a strong reference and check it
    // before use.
    pf::Weak<GXController> _spinner;
    bool _observingImage = false;
};
