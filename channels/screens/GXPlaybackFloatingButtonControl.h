#pragma once

#include "ui/controls/KRXThreePartHorizontalStretchView.h"

#include <string>
#include <vector>

class KRXFeedElement;

// One button floating over a channel's playing video: a stretched pill with the element's title,
// whose own pictures show the focus (the focus cursor stays hidden on it). Main thread.
class GXPlaybackFloatingButtonControl final : public KRXThreePartHorizontalStretchView {
public:
    // In the 1920 x 1080 design space.
    static constexpr double kDesignWidth = 368, kDesignHeight = 75, kDesignPadding = 18;

    GXPlaybackFloatingButtonControl();

    const pf::Ref<KRXFeedElement>& feedElement() const { return _feedElement; }
    // A different element (by its contents) only: the title follows.
    void setFeedElement(pf::Ref<KRXFeedElement> element);

    void controlWasFocused() override;
    void controlWasUnfocused() override;
    bool isAccessibilityElement() const override { return true; }
    std::vector<std::string> accessibilityTraitsList() const override { return {"Button"}; }
    // Always the design size on this screen, whatever is offered.
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;

    void _adjustTitleAttributesForFocus();
    void _configureImagesForFocused(bool focused);

private:
    ~GXPlaybackFloatingButtonControl() override;

    pf::Ref<KRXFeedElement> _feedElement;
};
