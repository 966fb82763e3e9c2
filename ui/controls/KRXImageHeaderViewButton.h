#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <string>

// The image-header button of channel pages, in the small form the control library uses: a
// focusable title with an inner margin each side. Header-only, so the control library that
// shows it links no channel code.
class KRXImageHeaderViewButton : public GXControl {
public:
    KRXImageHeaderViewButton() : _titleControl(GXTextControl::textControl()) {
        addSubview(_titleControl);
        setAcceptsFocus(true);
    }

    void setTitle(const std::string& title) {
        _titleControl->setTextWithAttributes(title, GXTextAttributesForFontStyle(20, 0, nullptr, 2, 3));
        setNeedsLayout();
    }
    std::string title() const { return _titleControl->text(); }
    // A normalised width kept clear on each side of the title.
    void setPadding(double padding) {
        _padding = padding;
        setNeedsLayout();
    }
    double padding() const { return _padding; }

    pf::Size sizeThatFits(pf::Size) const override {
        pf::Size text = _titleControl->renderedSizeWithMaxSize({0, 0});
        return {text.width + 2 * KRXNormToWidth(_padding), text.height};
    }
    void layoutSubcontrols() override {
        pf::Size size = bounds().size;
        const double inset = KRXNormToWidth(_padding);
        _titleControl->setFrame({inset, 0, std::max(0.0, size.width - 2 * inset), size.height});
    }
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override { return title(); }

protected:
    ~KRXImageHeaderViewButton() override = default;

private:
    pf::Ref<GXTextControl> _titleControl;
    double _padding = 0;
};
