#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <string>

class GXImageControl;
class GXMessageButton;
class GXTextControl;
class KRXImage;

// One page of a server message: its picture in a column on the left, its title and text beside
// it and, in the pop-up style (0), an OK button below them; the grid's pages (style 1) have no
// button and a narrower gap.
class GXMessagePopupContentControl final : public GXControl {
public:
    GXMessagePopupContentControl();
    static pf::Ref<GXMessagePopupContentControl> control() { return pf::make<GXMessagePopupContentControl>(); }

    std::string title() const;
    void setTitle(const std::string& title);
    std::string text() const;
    void setText(const std::string& text);
    KRXImage* image() const;
    void setImage(pf::Ref<KRXImage> image);
    int32_t style() const { return _style; }
    void setStyle(int32_t style);

    GXTextControl* titleControl() const { return _titleControl.get(); }
    GXTextControl* textControl() const { return _textControl.get(); }
    GXImageControl* imageControl() const { return _imageControl.get(); }
    GXMessageButton* button() const { return _button.get(); }

    // Entries {"frame", "view"}: the image, title, text and image column, then the button.
    pf::Value _computeFramesForSize(pf::Size size) const;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;

    std::string accessibilityLabel() const override;
    pf::KeyValueArray<GXControl> accessibilityControls() const override;

private:
    ~GXMessagePopupContentControl() override;

    pf::Ref<GXTextControl> _titleControl;
    pf::Ref<GXTextControl> _textControl;
    pf::Ref<GXImageControl> _imageControl;
    pf::Ref<GXMessageButton> _button;
    int32_t _style = 0;
};
