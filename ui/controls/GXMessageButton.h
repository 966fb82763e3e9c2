#pragma once

#include "platform/graphics/Animation.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXHorizontalSegmentedWidget.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXImageLoaderInterface.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <algorithm>
#include <cmath>
#include <string>

// One button of a message pop-up: a focusable bar with a centred title, drawn with the
// "selected-…" caps while focused and the "unselected-…" ones otherwise. Its height is its left
// cap's. Kept header-only, as the control library builds it without linking the messages feature.
class GXMessageButton : public GXHorizontalSegmentedWidget {
public:
    GXMessageButton() {
        _setupAssetsAndAttributes();
        setAcceptsFocus(true);
        setIsAccessibilityElement(true);
        setAnimationDuration(0.25f);
    }
    static pf::Ref<GXMessageButton> control() { return pf::make<GXMessageButton>(); }

    const std::string& title() const { return _title; }
    void setTitle(const std::string& title) {
        _title = title;
        _hasTitle = true;
        _updateTextForCurrentFocusState();
    }

    void controlWasFocused() override {
        GXHorizontalSegmentedWidget::controlWasFocused();
        _showCaps();
        _updateTextForCurrentFocusState();
    }
    void controlWasUnfocused() override {
        _showCaps();
        _updateTextForCurrentFocusState();
        GXHorizontalSegmentedWidget::controlWasUnfocused();
    }
    // The caps come in the screen's size: a new size loads them again.
    void windowMaxBoundsChanged() override {
        GXHorizontalSegmentedWidget::windowMaxBoundsChanged();
        _setupAssetsAndAttributes();
    }
    float verticalTextDisplacementFactor() const override { return 1.0f; }
    std::vector<std::string> accessibilityTraitsList() const override { return {"Button"}; }
    // The caps cross-fade when the focus moves.
    pf::Value additionalActions() const override {
        pf::Value actions = GXHorizontalSegmentedWidget::additionalActions();
        auto fade = PFBasicAnimation::animationWithKeyPath("contents");
        fade->setTimingFunction(pf::TimingFunction::easeInEaseOut());
        fade->setFillMode(pf::FillMode::Backwards);
        fade->setDuration(animationDuration());
        actions.setObjectForKey(pf::Value(pf::Ref<pf::Object>(fade)), "contents");
        return actions;
    }
    // The caps' size, at least 397 points of a 1080-line screen wide so that a short title
    // still makes a button a person sees.
    pf::Size sizeThatFits(pf::Size proposed) const override {
        pf::Size size = GXHorizontalSegmentedWidget::sizeThatFits(proposed);
        size.width = std::max(size.width, std::floor(KRXNormToWidth(KRXNormFromWidth(397, kKRXReferenceResolution1080))));
        return size;
    }

protected:
    ~GXMessageButton() override = default;

private:
    static pf::Ref<KRXImage> _cap(const char* name) {
        GXImageLoaderInterface* loader = GXImageLoaderInterface::shared();
        return loader ? KRXImage::imageWithCGImageRefPreserveAlpha(loader->imageFromPrimaryBundle(name, "png"), true)
                      : nullptr;
    }

    void _setupAssetsAndAttributes() {
        // Word wrap would make a tall button of a long title; the title is cut at its end.
        _selectedAttributes = GXTextAttributesForFontStyle(20, 0, GXColorWhite(), 2, 3);
        auto grey = GXCreateColorRGBA(0.7f, 0.7f, 0.7f, 1);
        _unselectedAttributes = GXTextAttributesForFontStyle(20, 0, grey.get(), 2, 3);
        _selected = {_cap("selected-left-cap"), _cap("selected-center"), _cap("selected-right-cap")};
        _unselected = {_cap("unselected-left-cap"), _cap("unselected-center"), _cap("unselected-right-cap")};
        _showCaps();
        _updateTextForCurrentFocusState();
    }

    void _showCaps() {
        const Caps& caps = isFocused() ? _selected : _unselected;
        setLeftImageCenterImageRightImage(caps.left, caps.center, caps.right);
    }

    void _updateTextForCurrentFocusState() {
        if (!_hasTitle) return;
        setTextWithAttributes(&_title, isFocused() ? &_selectedAttributes : &_unselectedAttributes);
        setNeedsLayout();
    }

    struct Caps {
        pf::Ref<KRXImage> left, center, right;
    };
    std::string _title;
    bool _hasTitle = false;
    pf::Value _selectedAttributes, _unselectedAttributes;
    Caps _selected, _unselected;
};
