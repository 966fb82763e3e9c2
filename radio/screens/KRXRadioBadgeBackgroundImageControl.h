#pragma once

#include "ui/core/controls/GXControl.h"

class KRXImage;

// The background of a price or album-offer badge: its picture drawn over the whole control, so
// that a stretchable picture grows with the badge's text.
class KRXRadioBadgeBackgroundImageControl final : public GXControl {
public:
    explicit KRXRadioBadgeBackgroundImageControl(pf::Ref<KRXImage> image);

    KRXImage* image() const { return _image.get(); }

    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

protected:
    ~KRXRadioBadgeBackgroundImageControl() override;

private:
    pf::Ref<KRXImage> _image;
};
