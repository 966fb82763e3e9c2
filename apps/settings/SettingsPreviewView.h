#pragma once

#include "platform/base/Geometry.h"
#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>

class GXAsyncImageControl;
class GXImageControl;
class GXImageProxy;
class GXProgressBarWidget;
class GXTextControl;
class KRXImage;
namespace pf {
class Notification;
}

// The pane beside a settings list: the product picture (or a screen's own), an optional overlay
// picture, an instruction text under it and a progress label with a bar. Pictures cross-fade on
// every change. Reflections are not drawn: their amounts are taken and ignored. Main thread.
class SettingsPreviewView : public GXControl {
public:
    // The picture of the box itself.
    static pf::IRef<GXImageProxy> defaultProductImageProxy();

    SettingsPreviewView();

    GXAsyncImageControl* image() const { return _image.get(); }
    void setImageProxy(pf::IRef<GXImageProxy> proxy) { setImageProxyWithOffsetScale(std::move(proxy), {0, 0}, {1, 1}); }
    // Offsets are in screen units, scales are factors of the picture's box.
    void setImageProxyWithOffsetScale(pf::IRef<GXImageProxy> proxy, pf::Point offset, pf::Size scale);
    pf::Point imageOffset() const { return _imageOffset; }
    pf::Size imageScale() const { return _imageScale; }
    void setImageWithOffsetScale(pf::Ref<KRXImage> image, pf::Point offset, pf::Size scale);
    // Offsets are fractions of the pane's width and height; none removes the overlay.
    void setOverlayImageWithOffsetScale(pf::Ref<KRXImage> image, pf::Point offset, pf::Size scale);
    GXImageControl* overlayControl() const { return _overlayControl.get(); }
    void setImageReflectionAmount(float amount) { (void)amount; }
    void setOverlayReflectionAmount(float amount) { (void)amount; }

    // None clears the text.
    void setInstructionTextWithAttributes(std::optional<std::string> text, const pf::Value& attributes);
    GXTextControl* instructionsLabel() const { return _instructionsLabel.get(); }
    void setProgressLabelWithAttributes(const std::string& text, const pf::Value& attributes);
    void setProgressPercentage(float percentage);
    GXProgressBarWidget* progress() const { return _progressBar.get(); }
    GXTextControl* progressLabel() const { return _progressLabel.get(); }
    bool isProgressHidden() const;
    // Label and bar together.
    void setProgressHidden(bool hidden);

    // Normalised lengths.
    double previewImageWidth() const { return _previewImageWidth; }
    void setPreviewImageWidth(double width);
    double previewImageOriginX() const { return _previewImageOriginX; }
    void setPreviewImageOriginX(double x);
    double instructionTextWidthIncreaseAmount() const { return _instructionTextWidthIncreaseAmount; }
    void setInstructionTextWidthIncreaseAmount(double amount);

    void layoutSubcontrols() override;
    void controlWasActivated() override;
    // The proposed size only when it exceeds the bounds both ways.
    pf::Size sizeThatFits(pf::Size proposed) const override;
    std::string accessibilityLabel() const override;

protected:
    ~SettingsPreviewView() override;

private:
    void _imageLoaded(pf::Notification* notification);
    void layOutAgainWhenActive();

    pf::Ref<GXAsyncImageControl> _image;
    pf::Ref<GXImageControl> _overlayControl;
    pf::Ref<GXTextControl> _progressLabel;
    pf::Ref<GXProgressBarWidget> _progressBar;
    pf::Point _imageOffset{0, 0};
    pf::Size _imageScale{1, 1};
    pf::Point _overlayOffset{0, 0};
    pf::Size _overlayScale{1, 1};
    double _previewImageWidth = 0;
    double _previewImageOriginX = 0;
    double _instructionTextWidthIncreaseAmount = 0;
    pf::Ref<GXTextControl> _instructionsLabel;
};
