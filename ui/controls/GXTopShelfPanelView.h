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
    // White text without shadow: a panel's title (style 0, 40 points, truncated at the end) and
    // its message (style 1, 20 points, wrapped by word); other shelf panels share them.
    static pf::Value titleAttributes();
    static pf::Value messageAttributes();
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
    static pf::Value textAttributes(int fontStyle, float size, int lineBreakMode);

    const std::string _imageName;
    pf::Ref<GXImageControl> _imageControl;
    pf::Ref<GXTextControl> _titleControl;
    pf::Ref<GXTextControl> _messageControl;
};
