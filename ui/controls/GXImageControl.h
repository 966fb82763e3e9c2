#pragma once

#include "platform/base/Geometry.h"
#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>

class GXImageProxy;
class KRXImage;
namespace pf {
class Notification;
}

// What a button needs of its image part.
class KRXButtonImageControl {
public:
    virtual KRXImage* image() const = 0;
    virtual void setImage(pf::Ref<KRXImage> image) = 0;
    virtual double aspectRatio() const = 0;

protected:
    ~KRXButtonImageControl() = default;
};

// One picture on screen: an image given directly, or the one its proxy holds while the control
// is active (a proxy-backed control lets go of its bitmap when it leaves the screen). In
// rendering mode the control draws the image scaled by its content mode; in contents mode the
// bitmap becomes the layer's contents and the compositor scales it.
class GXImageControl : public GXControl, public KRXButtonImageControl {
public:
    GXImageControl() = default;
    static pf::Ref<GXImageControl> imageControl();

    void setImage(pf::Ref<KRXImage> image) override;
    void setImageAsContents(pf::Ref<KRXImage> image);
    void setImageProxy(pf::IRef<GXImageProxy> proxy);
    void setImageProxyAsContents(pf::IRef<GXImageProxy> proxy);
    KRXImage* image() const override { return _image.get(); }
    const pf::IRef<GXImageProxy>& imageProxy() const { return _imageProxy; }
    pf::Size pixelBounds() const;
    double aspectRatio() const override;
    // The image's pixel size scaled down, without distortion, to fit within the box; an image
    // smaller than the box keeps its size. Rounded to whole points.
    pf::Size sizeThatReallyFitsMaintainingAspectRatio(pf::Size maximum) const;

    // Redraws at the control's size with fine interpolation instead of letting the compositor
    // scale the bitmap.
    void setAutomaticDownsample(bool downsample);
    bool automaticDownsample() const { return _autoDownsample; }
    // Waits for the image of that id to arrive; none stops waiting.
    void setArtworkIdentifier(std::optional<std::string> identifier);
    const std::optional<std::string>& artworkIdentifier() const { return _artworkIdentifier; }
    void setSizeIgnoresPixelBounds(bool ignores) { _sizeIgnoresPixelBounds = ignores; }
    bool sizeIgnoresPixelBounds() const { return _sizeIgnoresPixelBounds; }

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void windowMaxBoundsChanged() override;
    std::string accessibilityLabel() const override;
    std::vector<std::string> accessibilityTraitsList() const override { return {"Image"}; }
    void tintColorDidChange() override;
    // In contents mode the compositor shows the bitmap; only the tint still needs the pass.
    bool drawsContent() const override { return _renderingImage || _didSetPanoraTint; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

    // The layer's filters without the first one named "tint".
    pf::Value _existingFiltersWithoutTint() const;

protected:
    ~GXImageControl() override;

private:
    void _loadImage();
    void _unloadImage();
    void _imageUpdated(pf::Notification* notification);
    void showContents();

    pf::IRef<GXImageProxy> _imageProxy;
    pf::Ref<KRXImage> _image;
    bool _renderingImage = false;
    bool _autoDownsample = false;
    std::optional<std::string> _artworkIdentifier;
    bool _sizeIgnoresPixelBounds = false;
    bool _didSetPanoraTint = false;
};

// An image control that shows a focused, an unfocused or a disabled picture, dimmed while
// disabled, cross-fading on every swap.
class GXFocusableImageControl : public GXImageControl {
public:
    GXFocusableImageControl() = default;
    void setFocusedImage(pf::Ref<KRXImage> image);
    void setUnfocusedImage(pf::Ref<KRXImage> image);
    void setDisabledImage(pf::Ref<KRXImage> image);
    KRXImage* focusedImage() const { return _focusedImage.get(); }
    KRXImage* unfocusedImage() const { return _unfocusedImage.get(); }
    KRXImage* disabledImage() const { return _disabledImage.get(); }
    void setDisabled(bool disabled);
    bool disabled() const { return _disabled; }
    void setDimsWhenDisabled(bool dims);
    bool dimsWhenDisabled() const { return _dimsWhenDisabled; }

    void controlWasFocused() override;
    void controlWasUnfocused() override;
    pf::Ref<pf::Object> preferredActionForKey(std::string_view key) override;

protected:
    ~GXFocusableImageControl() override;

private:
    void _updateImage();
    void _updateDim();

    pf::Ref<KRXImage> _focusedImage;
    pf::Ref<KRXImage> _unfocusedImage;
    pf::Ref<KRXImage> _disabledImage;
    bool _dimsWhenDisabled = false;
    bool _disabled = false;
};

// Cap insets of a stretchable picture, in its pixels.
struct KRXEdgeInsets {
    float top = 0;
    float left = 0;
    float bottom = 0;
    float right = 0;
    bool operator==(const KRXEdgeInsets&) const = default;
};

// A stretchable picture: the compositor stretches the middle and keeps the corners, cut by the
// cap insets.
class KRXImageControl : public GXControl, public KRXButtonImageControl {
public:
    KRXImageControl() = default;
    KRXImage* image() const override { return _image.get(); }
    void setImage(pf::Ref<KRXImage> image) override;
    double aspectRatio() const override;
    const KRXEdgeInsets& capInsets() const { return _capInsets; }
    void setCapInsets(const KRXEdgeInsets& insets);

protected:
    ~KRXImageControl() override;

private:
    void _updateContentsCenter();

    pf::Ref<KRXImage> _image;
    KRXEdgeInsets _capInsets;
};

// The main menu's picture: fixed in size, unfocusable, standing centred on the bottom edge.
class GXMainMenuImageControl : public GXControl {
public:
    GXMainMenuImageControl() = default;
    bool acceptsFocus() const override { return false; }
    void setImageProxy(pf::IRef<GXImageProxy> proxy);
    GXImageControl* content() const { return _content.get(); }
    void layoutSubcontrols() override;

protected:
    ~GXMainMenuImageControl() override;

private:
    pf::Ref<GXImageControl> _content;
};
