#pragma once

#include "ui/core/controls/GXControl.h"

class GXImageControl;
class KRXImage;

// A scroll bar: one thumb picture moved along the bar, at the top for position 1, at the bottom
// for 0.
class GXVerticalScrollBarControl final : public GXControl {
public:
    GXVerticalScrollBarControl();

    float scrollPosition() const { return _position; }
    void setScrollPosition(float position);
    void setImage(pf::Ref<KRXImage> image);
    KRXImage* image() const;
    GXImageControl* thumb() const { return _image.get(); }

    void layoutSubcontrols() override;

private:
    ~GXVerticalScrollBarControl() override;

    pf::Ref<GXImageControl> _image;
    float _position = 0;
};
