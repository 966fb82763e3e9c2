#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

// One row of a menu: a text with its attributes, margins and a dimmed state. What happens when
// it is chosen is its selection handler's business.
class GXMenuItem : public GXControl {
public:
    GXMenuItem();
    static pf::Ref<GXMenuItem> control();

    const std::string& text() const { return _text; }
    const pf::Value& textAttributes() const { return _textAttributes; }
    void setText(std::string text);
    void setTextWithAttributes(std::string text, pf::Value attributes);
    // The item's attributes for a line of centred text.
    pf::Value centeredTextAttributes() const;

    float leftMargin() const { return _leftMargin; }
    void setLeftMargin(float margin) { _leftMargin = margin; }
    float rightMargin() const { return _rightMargin; }
    void setRightMargin(float margin) { _rightMargin = margin; }
    bool isDimmed() const { return _dimmed; }
    void setDimmed(bool dimmed) { _dimmed = dimmed; }

protected:
    ~GXMenuItem() override;

private:

    std::string _text;
    pf::Value _textAttributes;
    float _leftMargin = 0;
    float _rightMargin = 0;
    bool _dimmed = false;
};
