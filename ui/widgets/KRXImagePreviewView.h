#pragma once

#include "ui/core/controls/GXControl.h"

class GXAsyncImageControl;
class GXImageProxy;
class GXReflectionControl;
class GXTextControl;
namespace pf {
class Notification;
}

// A preview pane: an asynchronously loaded picture centred in it, a reflection under the picture
// and an instruction text below.
class KRXImagePreviewView : public GXControl {
public:
    KRXImagePreviewView();

    GXAsyncImageControl* image() const { return _image.get(); }
    GXTextControl* instructionsLabel() const { return _instructionsLabel.get(); }
    GXReflectionControl* reflection() const { return _reflection.get(); }
    pf::Point imageOffset() const { return _imageOffset; }
    pf::Size imageScale() const { return _imageScale; }
    // Normalised.
    double textWidth() const { return _textWidth; }
    void setTextWidth(double width) { _textWidth = width; }
    double textYOffset() const { return _textYOffset; }
    void setTextYOffset(double offset) { _textYOffset = offset; }
    // The reflection is kept at no height.
    float reflectionAmount() const { return 0; }
    void setReflectionAmount(float) {}

    void setImageProxy(pf::IRef<GXImageProxy> proxy);
    void setImageProxyWithOffsetScale(pf::IRef<GXImageProxy> proxy, pf::Point offset, pf::Size scale);
    void setInstructionTextWithAttributes(const std::string& text, const pf::Value& attributes);

    std::string accessibilityLabel() const override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;

protected:
    ~KRXImagePreviewView() override;

private:
    void _imageLoaded(pf::Notification* notification);

    pf::Ref<GXAsyncImageControl> _image;
    pf::Ref<GXTextControl> _instructionsLabel;
    double _textWidth = 0;
    double _textYOffset = 0;
    pf::Ref<GXReflectionControl> _reflection;
    pf::Point _imageOffset;
    pf::Size _imageScale;
};
