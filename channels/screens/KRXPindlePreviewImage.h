#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/foundation/GXReady.h"

#include <optional>
#include <string>

class GXAsyncImageControl;
class GXImageProxy;
class KRXImage;
namespace pf {
class Notification;
}

// Up to three caption lines laid over a banner picture, each ending near the right edge: a
// headline and two quieter lines under it, all with a dark shadow so that they read on any picture.
class KRXPindlePreviewImageOverLay : public GXControl {
public:
    KRXPindlePreviewImageOverLay();

    const std::optional<std::string>& text1() const { return _text1; }
    void setText1(std::optional<std::string> text);
    const std::optional<std::string>& text2() const { return _text2; }
    void setText2(std::optional<std::string> text);
    const std::optional<std::string>& text3() const { return _text3; }
    void setText3(std::optional<std::string> text);

    // Where the pass draws each line: zero rectangles for lines not set.
    struct Placement {
        pf::Rect text1, text2, text3;
    };
    Placement placement() const;

    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

protected:
    ~KRXPindlePreviewImageOverLay() override;

private:
    std::optional<std::string> _text1, _text2, _text3;
};

// A banner picture of a game preview with a small logo and caption lines over it. It is worth
// showing only once its picture has loaded: it becomes ready then, once, and announces it; a load
// that ends without a picture leaves it not ready for good.
class KRXPindlePreviewImage : public GXControl, public GXReady {
public:
    KRXPindlePreviewImage();

    KRXImage* image() const;
    void setImage(pf::Ref<KRXImage> image);
    pf::IRef<GXImageProxy> imageProxy() const;
    void setImageProxy(pf::IRef<GXImageProxy> proxy);
    KRXImage* logoImage() const;
    void setLogoImage(pf::Ref<KRXImage> image);
    pf::IRef<GXImageProxy> logoImageProxy() const;
    void setLogoImageProxy(pf::IRef<GXImageProxy> proxy);
    const std::optional<std::string>& text1() const;
    void setText1(std::optional<std::string> text);
    const std::optional<std::string>& text2() const;
    void setText2(std::optional<std::string> text);
    const std::optional<std::string>& text3() const;
    void setText3(std::optional<std::string> text);

    GXAsyncImageControl* imageControl() const { return _imageControl.get(); }
    GXAsyncImageControl* logoControl() const { return _logoControl.get(); }
    KRXPindlePreviewImageOverLay* overlay() const { return _overlay.get(); }

    void getReady() override;
    bool isReady() const override { return _ready; }

    void layoutSubcontrols() override;

protected:
    ~KRXPindlePreviewImage() override;

private:
    void _replaceImageControl(pf::Ref<GXAsyncImageControl> control, bool observe);
    void _replaceLogoControl(pf::Ref<GXAsyncImageControl> control);
    void _stopObservingImageControl();
    void _imageReady(pf::Notification* notification);
    void _becomeReady();

    pf::Ref<GXAsyncImageControl> _imageControl;
    pf::Ref<GXAsyncImageControl> _logoControl;
    pf::Ref<KRXPindlePreviewImageOverLay> _overlay;
    bool _observing = false;
    bool _ready = false;
};
