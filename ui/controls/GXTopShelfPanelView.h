#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXImageControl;
class GXTextControl;

// The panel a top shelf shows in place of its posters: a picture of the main bundle, a title and
// a line below it, laid out in the shelf's area. Subclasses place the picture.
class GXTopShelfPanelView : public GXControl {
public:
    explicit GXTopShelfPanelView(std::string imageName);
    void setTitle(const std::string& title);
    void setMessage(const std::string& message);
    GXImageControl* imageControl() const { return _imageControl.get(); }
    GXTextControl* titleControl() const { return _titleControl.get(); }
    GXTextControl* messageControl() const { return _messageControl.get(); }

    // Shows the picture once the panel is on screen.
    void controlWasActivated() override;
    void layoutSubviews() override;
    std::string accessibilityLabel() const override;

protected:
    ~GXTopShelfPanelView() override;
    // The picture's frame in the panel.
    virtual pf::Rect imageFrame() const = 0;

private:
    const std::string _imageName;
    pf::Ref<GXImageControl> _imageControl;
    pf::Ref<GXTextControl> _titleControl;
    pf::Ref<GXTextControl> _messageControl;
};
