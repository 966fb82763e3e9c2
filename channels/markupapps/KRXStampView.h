#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/foundation/URL.h"
#include "ui/core/controls/GXControl.h"

class GXAsyncImageControl;
class GXTextControl;
namespace pf {
class AttributedString;
}

// The small picture of a banner's lockup with its title drawn over it, from a margin on the left
// and centred on the picture's height. It is as big as its picture, or, until that has loaded, the
// size it was told to expect.
class KRXStampView final : public GXControl {
public:
    KRXStampView();

    static pf::Value defaultTextAttributes();

    pf::AttributedString* text() const;
    void setText(pf::Ref<pf::AttributedString> text);
    GXImageProxy* imageProxy() const;
    void setImageProxy(pf::IRef<GXImageProxy> proxy);
    // Normalised.
    double textLeftMargin() const { return _textLeftMargin; }
    void setTextLeftMargin(double normalized);
    pf::Size preferredImageSize() const { return _preferredImageSize; }
    void setPreferredImageSize(pf::Size normalized);
    const pf::URL& imageURL() const { return _imageURL; }
    void setImageURL(pf::URL url) { _imageURL = std::move(url); }
    GXTextControl* textControl() const { return _textControl.get(); }
    GXAsyncImageControl* imageControl() const { return _imageControl.get(); }

    // The loaded picture's pixel size, else the expected size in points.
    pf::Size imageSize() const;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;

private:
    ~KRXStampView() override = default;

    double _textLeftMargin = 0;
    pf::Size _preferredImageSize;
    pf::URL _imageURL;
    pf::Ref<GXTextControl> _textControl;
    pf::Ref<GXAsyncImageControl> _imageControl;
};
