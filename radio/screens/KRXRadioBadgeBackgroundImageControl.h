#pragma once

#include "ui/core/controls/GXControl.h"

class KRXImage;

// The background of a price or album-offer badge: its picture drawn over the whole control. With
// cap insets (in the picture's pixels) the corners keep their size and only the middle stretches,
// so the badge's rounded ends stay round however long its text.
class KRXRadioBadgeBackgroundImageControl final : public GXControl {
public:
    explicit KRXRadioBadgeBackgroundImageControl(pf::Ref<KRXImage> image);

    KRXImage* image() const { return _image.get(); }
    const pf::EdgeInsets& capInsets() const { return _capInsets; }
    void setCapInsets(const pf::EdgeInsets& insets);

    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

protected:
    ~KRXRadioBadgeBackgroundImageControl() override;

private:
    pf::Ref<KRXImage> _image;
    pf::EdgeInsets _capInsets;
};
