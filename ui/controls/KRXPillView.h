#pragma once

#include "ui/controls/KRXThreePartHorizontalStretchView.h"

#include <cstdint>
#include <string>

class GXTextControl;
class PFColor;

// The pill a channel page puts on a corner of a poster's artwork: a title on a stretchable
// background in one of twelve colour styles. The poster reads its corner and size.
class KRXPillView : public KRXThreePartHorizontalStretchView {
public:
    static constexpr int32_t kPositionTopLeft = 0;
    static constexpr int32_t kPositionTopRight = 1;
    static constexpr int32_t kPositionBottomLeft = 2;
    static constexpr int32_t kPositionBottomRight = 3;

    KRXPillView();

    int32_t color() const { return _color; }
    // Styles 0 to 11; any other value is the red style.
    void setColor(int32_t color);
    virtual int32_t position() const { return _position; }
    void setPosition(int32_t position);
    const std::string& title() const { return _title; }
    void setTitle(const std::string& title);
    PFColor* titleColor() const { return _titleColor.get(); }
    // Null is white.
    void setTitleColor(pf::Ref<PFColor> color);
    GXTextControl* textControl() const { return _textControl.get(); }

    // The name of a colour style's pictures ("badge_<name>_left" and so on).
    static const char* styleNameForColor(int32_t color);

protected:
    ~KRXPillView() override;

private:
    void updateText();

    int32_t _color = -1;
    int32_t _position = kPositionTopLeft;
    std::string _title;
    pf::Ref<PFColor> _titleColor;
    pf::Ref<GXTextControl> _textControl;
};
