#pragma once

#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>

class GXImageControl;
class GXImageProxy;
class GXMarqueeTextControl;
class GXTextControl;
class KRXImage;
namespace pf {
class Notification;
}

// A rich list row built from child controls: a thumbnail at the left, a one-line title on top
// with a subtitle under it, a left and a middle text on the bottom line, an optional control at
// the bottom right and a small picture at the top right. The thumbnail's picture is let go while
// the row is off screen and set again from its proxy when it comes back or the image arrives.
class GXComboMenuItemLayer : public GXControl {
public:
    GXComboMenuItemLayer();
    static float defaultRowHeight();

    std::string title() const;
    void setTitle(std::optional<std::string> title);
    std::string subtitle() const;
    void setSubtitle(std::optional<std::string> subtitle);
    void setLeftText(std::optional<std::string> text);
    void setMiddleText(std::optional<std::string> text);
    void setThumbnailImageProxy(pf::IRef<GXImageProxy> proxy);
    const pf::IRef<GXImageProxy>& imageProxy() const { return _imageProxy; }
    float thumbnailPaddingFactor() const { return _thumbnailPaddingFactor; }
    void setThumbnailPaddingFactor(float factor);
    // Width over height; 0 takes the picture's own ratio.
    float thumbnailLayerAspectRatio() const { return _thumbnailLayerAspect; }
    void setThumbnailLayerAspectRatio(float ratio);
    GXControl* bottomRightControl() const { return _bottomRightControl.get(); }
    void setBottomRightControl(pf::Ref<GXControl> control);
    void setTopRightImage(pf::Ref<KRXImage> image);
    bool dimmed() const { return _dimmed; }
    void setDimmed(bool dimmed);

    GXImageControl* thumbnailLayer() const { return _thumbnailLayer.get(); }
    GXMarqueeTextControl* titleLayer() const { return _titleLayer.get(); }
    GXTextControl* subtitleLayer() const { return _subtitleLayer.get(); }
    GXTextControl* leftTextLayer() const { return _leftTextLayer.get(); }
    GXTextControl* middleTextLayer() const { return _middleTextLayer.get(); }
    GXImageControl* topRightImageLayer() const { return _topRightImageLayer.get(); }
    GXControl* background() const { return _background.get(); }

    void layoutSubcontrols() override;
    pf::Rect focusCursorFrame() const override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;

    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;
    std::string axSelectedItemText() const;

protected:
    ~GXComboMenuItemLayer() override;

private:
    pf::Ref<GXTextControl> setSecondaryText(pf::Ref<GXTextControl> control, const std::optional<std::string>& text);
    void _resolveFocusedDimming();
    void _setThumbnail();
    void imageUpdated(pf::Notification* notification);

    pf::Ref<GXControl> _background;
    pf::Ref<GXImageControl> _thumbnailLayer;
    pf::IRef<GXImageProxy> _imageProxy;
    pf::Ref<GXMarqueeTextControl> _titleLayer;
    pf::Ref<GXTextControl> _subtitleLayer;
    pf::Ref<GXTextControl> _leftTextLayer;
    pf::Ref<GXTextControl> _middleTextLayer;
    pf::Ref<GXControl> _bottomRightControl;
    pf::Ref<GXImageControl> _topRightImageLayer;
    float _thumbnailPaddingFactor = 0.1f;
    float _thumbnailLayerAspect = 0;
    bool _dimmed = false;
};
