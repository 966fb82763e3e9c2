#pragma once

#include "platform/foundation/KeyValueObserver.h"
#include "ui/core/controls/GXControl.h"

class GXImageControl;
class GXTextControl;
class KRXImage;
namespace pf {
class AttributedString;
}

// An icon beside a text, on the left or the right, centred against each other with a gap; it
// sizes itself to its content and makes its two children on first use. It watches its own
// properties and lays itself out again when they change.
class KRXImageAndTextControl : public GXControl, public pf::KeyValueObserver {
public:
    KRXImageAndTextControl() : KRXImageAndTextControl(nullptr, nullptr) {}
    KRXImageAndTextControl(pf::Ref<KRXImage> image, pf::Ref<pf::AttributedString> text);

    bool imageOnLeft() const { return _imageOnLeft; }
    void setImageOnLeft(bool left);
    KRXImage* image() const { return _image.get(); }
    void setImage(pf::Ref<KRXImage> image);
    pf::AttributedString* text() const { return _text.get(); }
    void setText(pf::Ref<pf::AttributedString> text);
    float preferredImageHeight() const { return _preferredImageHeight; }
    void setPreferredImageHeight(float height);
    float gapBetweenImageAndText() const { return _gapBetweenImageAndText; }
    void setGapBetweenImageAndText(float gap);
    GXImageControl* imageControl() const { return _imageControl.get(); }
    GXTextControl* textControl() const { return _textControl.get(); }
    PFColor* imageTintColor() const { return _imageTintColor.get(); }
    void setImageTintColor(pf::Ref<PFColor> color) { _imageTintColor = std::move(color); }
    float imageAlpha() const { return _imageAlpha; }
    void setImageAlpha(float alpha) { _imageAlpha = alpha; }

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, pf::Object* object,
                                                     const pf::Value& change, void* context) override;

protected:
    ~KRXImageAndTextControl() override;

private:
    void _imageDidChange();
    void _textDidChange();
    pf::Size imageSize() const;

    bool _imageOnLeft = true;
    pf::Ref<KRXImage> _image;
    pf::Ref<pf::AttributedString> _text;
    float _preferredImageHeight = 0;
    float _gapBetweenImageAndText = 0;
    pf::Ref<GXImageControl> _imageControl;
    pf::Ref<GXTextControl> _textControl;
    pf::Ref<PFColor> _imageTintColor;
    float _imageAlpha = 1.0f;
};
