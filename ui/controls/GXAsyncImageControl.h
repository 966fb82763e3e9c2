#pragma once

#include "platform/base/Geometry.h"
#include "ui/core/controls/GXControl.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

class GXAsyncTask;
class GXImageProxy;
class GXTextControl;
class GXWaitSpinnerControl;
class KRXImage;
namespace pf {
class AttributedString;
class Notification;
class Timer;
}

// Posted after an image is shown and after a load failed; object: the control.
inline constexpr const char* GXAsyncImageControlLoadedNotification =
    "GXAsyncImageControlLoadedNotification";

// One badge on the picture: centred (0), at the bottom-left (1) or the bottom-right corner (2).
class GXAsyncImageControlBadgeInfo final : public pf::Object {
public:
    int32_t position() const { return _position; }
    void setPosition(int32_t position) { _position = position; }
    GXControl* badge() const { return _badge.get(); }
    void setBadge(pf::Ref<GXControl> badge) { _badge = std::move(badge); }
    // Normalised.
    pf::Size inset() const { return _inset; }
    void setInset(pf::Size inset) { _inset = inset; }

private:
    ~GXAsyncImageControlBadgeInfo() override = default;
    int32_t _position = 0;
    pf::Ref<GXControl> _badge;
    pf::Size _inset;
};

// Artwork that may not be at hand yet: while active the control picks an image-size code from
// the size it needs, takes a cached variant or asks its proxy and waits for the image, crops or
// scales a larger picture on a worker, and meanwhile shows a placeholder, an alternate picture
// or, 1.5 s after activation, a spinner. It carries badges and a title over the picture.
class GXAsyncImageControl : public GXControl {
public:
    enum BadgePosition : int32_t { BadgeCenter = 0, BadgeBottomLeft = 1, BadgeBottomRight = 2 };
    using WillDisposeImageBlock = std::function<void(GXAsyncImageControl&, KRXImage&)>;
    static constexpr double kSpinnerDelay = 1.5;

    GXAsyncImageControl();
    static pf::Ref<GXAsyncImageControl> imageControlWithImageProxy(pf::IRef<GXImageProxy> proxy);
    static pf::Ref<GXAsyncImageControl> imageControlWithImage(pf::Ref<KRXImage> image);

    const pf::IRef<GXImageProxy>& imageProxy() const { return _imageProxy; }
    void setImageProxy(pf::IRef<GXImageProxy> proxy) { _imageProxy = std::move(proxy); }
    KRXImage* image() const { return _image.get(); }
    void setImage(pf::Ref<KRXImage> image) { _setImage(std::move(image)); }
    KRXImage* defaultImage() const { return _defaultImage.get(); }
    void setDefaultImage(pf::Ref<KRXImage> image);
    void setAltImageProxyAltSize(pf::IRef<GXImageProxy> proxy, uint32_t size);

    void setUseLoadingSpinner(bool use) { _useLoadingSpinner = use; }
    void setCropAndFill(bool crop) { _cropAndFill = crop; }
    bool cropAndFill() const { return _cropAndFill; }
    void setUseLoadFailureImage(bool use) { _useLoadFailureImage = use; }
    void setUseFadeInAnimation(bool use) { _useFadeInAnimation = use; }
    void setLoadImageOnActivation(bool load) { _loadOnActivation = load; }
    int imageContentMode() const { return _imageContentMode; }
    void setImageContentMode(int mode) { _imageContentMode = mode; }
    int defaultImageContentMode() const { return _defaultImageContentMode; }
    void setDefaultImageContentMode(int mode) { _defaultImageContentMode = mode; }
    // Normalised; zero means the control's own size.
    pf::Size preferredImageSize() const { return _preferredImageSizeNorm; }
    void setPreferredImageSize(pf::Size size) { _preferredImageSizeNorm = size; }
    int32_t maxTitleLines() const { return _maxTitleLines; }
    void setMaxTitleLines(int32_t lines) { _maxTitleLines = lines; }
    bool displaysTitleOnlyOnFocus() const { return _displaysTitleOnlyOnFocus; }
    void setDisplaysTitleOnlyOnFocus(bool b) { _displaysTitleOnlyOnFocus = b; }
    bool isTitleUnderImageBaseline() const { return _titleUnderImageBaseline; }
    void setTitleUnderImageBaseline(bool b) { _titleUnderImageBaseline = b; }
    void setWillDisposeImageBlock(WillDisposeImageBlock block) { _willDisposeImageBlock = std::move(block); }
    bool imageAlignsToBottom() const { return _imageAlignsToBottom; }
    void setImageAlignsToBottom(bool aligns);
    pf::Rect currentImageRect() const { return _currentImageRect; }
    void setCurrentImageRect(const pf::Rect& rect) { _currentImageRect = rect; }
    uint32_t requestedSize() const { return _requestedSize; }
    const std::optional<std::string>& imageID() const { return _imageID; }
    GXWaitSpinnerControl* spinner() const { return _spinner.get(); }
    GXTextControl* titleControl() const { return _titleControl.get(); }
    GXAsyncTask* imageProcessingTask() const { return _imageProcessingTask.get(); }
    // Whether it stands in for artwork it could not have: the load failed or named none.
    bool showsMissingArtwork() const { return _artworkIsMissing(); }

    void loadImage();
    void addActivationDelay(double seconds);
    void cancelImageLoading();

    void setBadgeControlBadgePositionBadgeInset(pf::Ref<GXControl> badge, int32_t position,
                                                pf::Size inset);
    GXControl* badgeAtPosition(int32_t position) const;
    float focusedBadgeOpacity() const { return _badgeFocusedOpacity; }
    void setFocusedBadgeOpacity(float opacity);
    float unfocusedBadgeOpacity() const { return _badgeUnfocusedOpacity; }
    void setUnfocusedBadgeOpacity(float opacity);
    void setTitleInsetWidthOffsetHeight(pf::Ref<pf::AttributedString> title, float insetWidth,
                                        float offsetHeight);

    pf::Rect focusCursorFrame() const override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void windowMaxBoundsChanged() override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    void layoutSubcontrols() override;
    bool isAccessibilityElement() const override { return true; }
    std::vector<std::string> accessibilityTraitsList() const override { return {"Image"}; }
    std::string accessibilityLabel() const override;
    // The title's and the badges' labels.
    std::string accessibilitySecondaryLabel() const;

    // The size code for a preferred size: 8 beyond 600 points, 1 up to 100, 2 up to 300, else 4.
    static uint32_t imageSizeCodeForSize(pf::Size size);
    static std::string _badgeKeyForBadgePosition(int32_t position);

protected:
    ~GXAsyncImageControl() override;

private:
    void _performActivation();
    void _performDeactivation();
    void _enableSpinner();
    void _enableFadeInAnimation();
    void _fetchPreferredSizeImage();
    void _fetchCachedThumbnailImage();
    pf::Size _preferredImageSize() const;
    pf::Ref<KRXImage> _imageOfSize(uint32_t size);
    pf::Ref<KRXImage> _getImageFromImageManagerNamedWithSize(const std::string& imageID, pf::Size size) const;
    void _checkImageSize(pf::Ref<KRXImage> image);
    void _startImageProcessingTaskForImage(pf::Ref<KRXImage> image);
    void _imageTaskComplete(pf::Notification* notification);
    void _imageUpdated(pf::Notification* notification);
    void _imageUnavailable(pf::Notification* notification);
    void _setImage(pf::Ref<KRXImage> image);
    void _disposeImage(KRXImage* image);
    void _updateContents();
    void _updateImageRect();
    void _updateTitleVisibilityByAnimating(bool animating);
    void _stopObservingImages();
    bool altImageAvailable() const;
    // The title's initials on its gradient, at the control's size, once the item is known to
    // have no artwork (its load failed, or it names none); null without a title.
    pf::Ref<KRXImage> _artworkForMissingImage();
    std::string _titleForMissingImage() const;
    bool _artworkIsMissing() const;
    pf::Ref<KRXImage> altImage() const;

    pf::IRef<GXImageProxy> _imageProxy;
    pf::Ref<GXWaitSpinnerControl> _spinner;
    pf::Ref<KRXImage> _image;
    pf::Ref<KRXImage> _defaultImage;
    uint32_t _altImageProxySize = 0;
    pf::IRef<GXImageProxy> _altImageProxy;
    pf::Ref<GXAsyncTask> _imageProcessingTask;
    std::optional<std::string> _imageID;
    bool _cropAndFill = false;
    bool _useLoadingSpinner = false;
    bool _loadFailure = false;
    bool _imageLoadRequested = false;
    bool _useLoadFailureImage = false;
    bool _loadOnActivation = true;
    bool _okToLoadImage = false;
    bool _useFadeInAnimation = false;
    uint32_t _requestedSize = 0;
    pf::Value _badges = pf::Value::dictionary();
    float _badgeUnfocusedOpacity = 1.0f;
    float _badgeFocusedOpacity = 1.0f;
    pf::Ref<GXTextControl> _titleControl;
    float _titleInsetWidth = 0;
    float _titleOffsetHeight = 0;
    double _activationDelayDuration = 0;
    pf::Ref<pf::Timer> _activationDelayTimer;
    bool _imageAlignsToBottom = false;
    bool _displaysTitleOnlyOnFocus = false;
    bool _titleUnderImageBaseline = false;
    int _imageContentMode = 1;
    int _defaultImageContentMode = 1;
    WillDisposeImageBlock _willDisposeImageBlock;
    int32_t _maxTitleLines = 0;
    pf::Size _preferredImageSizeNorm;
    pf::Rect _currentImageRect;
    bool _observingImages = false;
    pf::Ref<KRXImage> _initialsArtwork;
    std::string _initialsTitle;
    pf::Size _initialsSize;
    mutable std::mutex _lock;
};
