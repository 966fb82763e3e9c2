#pragma once

#include "ui/controls/GXHorizontalSegmentedWidget.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <string>

// One button of a message pop-up: a focusable bar with a centred title. Kept header-only, as
// the control library builds it without linking the messages feature.
class GXMessageButton : public GXHorizontalSegmentedWidget {
public:
    GXMessageButton() { setAcceptsFocus(true); }
    static pf::Ref<GXMessageButton> control() { return pf::make<GXMessageButton>(); }

    void setTitle(const std::string& title) {
        // Word wrap would make a tall button of a long title; the title is cut at its end.
        pf::Value attributes = GXTextAttributesForFontStyle(20, 0, nullptr, 2, 3);
        setTextWithAttributes(&title, &attributes);
        setNeedsLayout();
    }

protected:
    ~GXMessageButton() override = default;
};
