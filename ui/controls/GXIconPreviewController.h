#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXImageControl;
class GXTextControl;
class KRXImage;

// The preview pane of a menu item that shows a large icon, optionally with a message and
// instructions below it. Despite its name a control.
class GXIconPreviewController : public GXControl {
public:
    GXIconPreviewController();

    // Neither text setter asks for a new layout: the pane is laid out with its menu.
    void setMessage(const std::string& message);
    void setInstructions(const std::string& instructions);
    void setImage(pf::Ref<KRXImage> image);
    void setIconHeightFactor(float factor);
    void setIconHorizontalPosition(float position);
    void setIconVerticalPosition(float position);
    void setMessageVerticalPosition(float position);

    GXTextControl* messageControl() const { return _message.get(); }
    GXTextControl* instructionControl() const { return _instruction.get(); }
    GXImageControl* imageControl() const { return _image.get(); }

    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~GXIconPreviewController() override;

private:
    pf::Ref<GXTextControl> _message;
    pf::Ref<GXTextControl> _instruction;
    pf::Ref<GXImageControl> _image;
    float _iconHeightFactor = 0;
    float _horizontalPosition = 0.5f;
    float _verticalPosition = 0.5f;
    float _messageVerticalPosition = 0.455f;
};
