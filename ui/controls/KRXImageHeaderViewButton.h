#pragma once

#include "platform/base/Value.h"
#include "ui/controls/KRXThreePartHorizontalStretchView.h"

#include <string>

namespace pf {
class AttributedString;
}

// The action button of image headers and banners: a pill of three pictures behind its title,
// which swaps to the focused pictures (cross-fading) and the focused text colours on focus.
class KRXImageHeaderViewButton : public KRXThreePartHorizontalStretchView {
public:
    KRXImageHeaderViewButton();

    // The theme's unfocused button attributes; focus re-applies the title with its own.
    void setTitle(const std::string& title);
    void setTitleWithAttributes(const std::string& title, const pf::Value& attributes);
    // Empty (null) without a title.
    std::string title() const;
    pf::AttributedString* titleWithAttributes() const;

    void controlWasFocused() override;
    void controlWasUnfocused() override;
    bool isAccessibilityElement() const override { return true; }
    std::vector<std::string> accessibilityTraitsList() const override { return {"Button"}; }
    std::string accessibilityLabel() const override;

protected:
    ~KRXImageHeaderViewButton() override;

private:
    void _configureImagesForFocused(bool focused);
};
