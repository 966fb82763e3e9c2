#pragma once

#include "platform/base/Geometry.h"
#include "ui/core/controls/GXControl.h"

#include <string>

class GXImageControl;
class GXImageProxy;
class GXMediaShelfView;
class GXPosterControl;
class GXTextControl;
class KRXImage;
namespace pf {
class AttributedString;
class Notification;
}

// The large picture header of a scrolling channel page: a wide uber image with an optional
// gradient mask over its foot, a title (text or image) and a subtitle at the upper left, a
// decorator image at the upper right. While the user moves through a shelf whose identifier ends
// with `uberImageSourceID`, it shows the focused poster's own pictures and texts instead of its
// defaults, cross-fading between them.
class KRXDynamicImageHeaderView : public GXControl {
public:
    KRXDynamicImageHeaderView();

    bool sizesToFill() const { return _sizesToFill; }
    void setSizesToFill(bool fill) { _sizesToFill = fill; }
    bool shouldDisplayGradient() const { return _shouldDisplayGradient; }
    void setShouldDisplayGradient(bool display);
    KRXImage* initialUberImage() const { return _initialUberImage.get(); }
    void setInitialUberImage(pf::Ref<KRXImage> image);
    void setInitialUberImageProxyPixelBoundsAlignmentRectInsets(pf::IRef<GXImageProxy> proxy, pf::Size pixelBounds,
                                                                const pf::EdgeInsets& insets);
    GXTextControl* titleView() const { return _titleView.get(); }
    void setTitleView(pf::Ref<GXTextControl> view);
    GXTextControl* subtitleView() const { return _subtitleView.get(); }
    void setSubtitleView(pf::Ref<GXTextControl> view);
    GXImageControl* titleImageView() const { return _titleImageView.get(); }
    void setTitleImageView(pf::Ref<GXImageControl> view);
    GXImageControl* decoratorImageView() const { return _decoratorImageView.get(); }
    void setDecoratorImageView(pf::Ref<GXImageControl> view);
    GXImageControl* uberImageView() const { return _uberImageView.get(); }
    GXImageControl* uberImageViewMask() const { return _uberImageViewMask.get(); }
    // A normalised width.
    double preferredWidth() const { return _preferredWidth; }
    void setPreferredWidth(double width) { _preferredWidth = width; }
    const std::string& uberImageSourceID() const { return _uberImageSourceID; }
    void setUberImageSourceID(const std::string& sourceID);
    double uberImageCrossfadeDuration() const { return _uberImageCrossfadeDuration; }
    void setUberImageCrossfadeDuration(double seconds) { _uberImageCrossfadeDuration = seconds; }
    double gradientVerticalOffset() const { return _gradientVerticalOffset; }
    void setGradientVerticalOffset(double offset) { _gradientVerticalOffset = offset; }
    // Normalised lengths.
    const pf::EdgeInsets& padding() const { return _padding; }
    void setPadding(const pf::EdgeInsets& padding) { _padding = padding; }
    pf::AttributedString* defaultTitle() const { return _defaultTitle.get(); }
    pf::AttributedString* defaultSubtitle() const { return _defaultSubtitle.get(); }
    KRXImage* overrideUberImage() const { return _overrideUberImage.get(); }
    KRXImage* overrideTitleImage() const { return _overrideTitleImage.get(); }
    KRXImage* overrideDecoratorImage() const { return _overrideDecoratorImage.get(); }

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;

    // Answers whether the shelf gave a poster to follow.
    bool _setOverrideDataFromShelfForEarlyFocus(GXControl* candidate, bool earlyFocus);

protected:
    ~KRXDynamicImageHeaderView() override;

private:
    void loadInitialImage();
    void cancelInitialImageLoad();
    void initialImageUpdated(pf::Notification* notification);
    void takeInitialImage(pf::Ref<KRXImage> image);
    void setInitialImageInternal(pf::Ref<KRXImage> image);
    void takePoster(GXPosterControl& poster);
    void clearOverrides();
    void removeOverrideObservers();
    void overrideImageUpdated(pf::Notification* notification);
    void overrideImageNotAvailable(pf::Notification* notification);
    bool overrideIsComplete() const;
    void showOverrideOrDefaults();
    void showDefaults();
    void searchEarlyFocus();
    void _switchToUberImageDecoratorImageTitleImageTitleSubtitle(KRXImage* uber, KRXImage* decorator, KRXImage* titleImage,
                                                                 pf::AttributedString* title, pf::AttributedString* subtitle);
    void replaceTextView(pf::Ref<GXTextControl>& slot, pf::Ref<GXTextControl> view, pf::Ref<pf::AttributedString>& defaultText);
    pf::Value titleAttributes() const;
    pf::Value subtitleAttributes() const;

    bool _sizesToFill = false;
    bool _shouldDisplayGradient = false;
    pf::Ref<KRXImage> _initialUberImage;
    pf::Ref<GXTextControl> _titleView;
    pf::Ref<GXTextControl> _subtitleView;
    double _preferredWidth = 0;
    std::string _uberImageSourceID;
    double _uberImageCrossfadeDuration = 0.25;
    double _gradientVerticalOffset = 0;
    pf::Ref<GXImageControl> _uberImageView;
    pf::Ref<GXImageControl> _uberImageViewMask;
    pf::IRef<GXImageProxy> _initialUberImageProxy;
    pf::Ref<pf::Object> _imageNotificationToken;
    pf::Ref<pf::AttributedString> _defaultTitle;
    pf::Ref<pf::AttributedString> _defaultSubtitle;
    pf::Ref<GXImageControl> _titleImageView;
    pf::Ref<GXImageControl> _decoratorImageView;
    pf::Ref<KRXImage> _overrideUberImage;
    pf::IRef<GXImageProxy> _overrideUberImageProxy;
    pf::Ref<KRXImage> _overrideTitleImage;
    pf::IRef<GXImageProxy> _overrideTitleImageProxy;
    pf::Ref<KRXImage> _overrideDecoratorImage;
    pf::IRef<GXImageProxy> _overrideDecoratorImageProxy;
    pf::Ref<pf::AttributedString> _overrideTitle;
    pf::Ref<pf::AttributedString> _overrideSubtitle;
    pf::Ref<pf::Object> _overrideUberImageUpdatedNotificationToken;
    pf::Ref<pf::Object> _overrideUberImageNotAvailableNotificationToken;
    pf::Ref<pf::Object> _focusChangeNotificationToken;
    pf::Size _initialUberImageProxyPixelBounds;
    pf::EdgeInsets _padding;
    pf::EdgeInsets _initialUberImageProxyInsets;
};
