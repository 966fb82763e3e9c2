#pragma once

#include "platform/base/Geometry.h"
#include "platform/services/KRXImage.h"
#include "ui/core/controls/GXControl.h"

#include <string>
#include <vector>

class GXTextControl;
namespace pf {
class AttributedString;
}

// Looks of a button; each decides which parts exist, how they stack and where they go.
inline constexpr int32_t GXButtonStylePlain = 0;
inline constexpr int32_t GXButtonStyleAction = 1;
inline constexpr int32_t GXButtonStyleActionWrapped = 2;
inline constexpr int32_t GXButtonStyleActionCaption = 3;
inline constexpr int32_t GXButtonStyleDialog = 4;
inline constexpr int32_t GXButtonStyleDashedAction = 5;
inline constexpr int32_t GXButtonStyleActionSubtitleAbove = 6;

// Names of the parts a button is built from; they key the stacking order and the opacities.
inline constexpr const char* kGXButtonImageName = "Button Image";
inline constexpr const char* kGXButtonBadgeName = "Button Badge";
inline constexpr const char* kGXButtonTitleName = "Button Title";
inline constexpr const char* kGXButtonSubtitleName = "Button Subtitle";
inline constexpr const char* kGXButtonOverlayName = "Button Overlay";
inline constexpr const char* kGXButtonBackgroundName = "Button Background";
inline constexpr const char* kGXButtonBottomBackgroundName = "Bottom Button Background";

// Makes changes of the control's `key` ("contents") cross-fade in 0.25 s, eased in and out.
void GXAddFadeActionForKey(GXControl& control, const std::string& key);

// The push button: a focusable tile made of up to seven named parts (image, badge, title,
// subtitle line, overlay, background, bottom background) that come into being when their content
// is set. Select and Play reach its selection handler through the base event handling.
class GXButtonControl : public GXControl {
public:
    GXButtonControl();

    // Factories; T lets a subclass get instances of itself.
    template <class T = GXButtonControl>
    static pf::Ref<T> actionButtonWithImageSubtitleBadge(pf::Ref<KRXImage> image,
                                                         const std::string* subtitle,
                                                         pf::Ref<KRXImage> badge) {
        auto button = pf::make<T>();
        button->setButtonStyle(GXButtonStyleAction);
        button->setImage(std::move(image));
        button->setBadgeImage(std::move(badge));
        button->setNonAttributedSubtitle(subtitle);
        return button;
    }
    template <class T = GXButtonControl>
    static pf::Ref<T> actionButtonWithTitleSubtitleBadge(const std::string* title,
                                                         const std::string* subtitle,
                                                         pf::Ref<KRXImage> badge) {
        auto button = pf::make<T>();
        button->setButtonStyle(GXButtonStyleAction);
        button->setBadgeImage(std::move(badge));
        button->setNonAttributedTitle(title);
        button->setNonAttributedSubtitle(subtitle);
        return button;
    }
    template <class T = GXButtonControl>
    static pf::Ref<T> actionButtonWithImageSubtitleBadgeText(pf::Ref<KRXImage> image,
                                                             const std::string* subtitle,
                                                             const std::string* badgeText) {
        auto button = pf::make<T>();
        button->setButtonStyle(GXButtonStyleAction);
        button->setImage(std::move(image));
        button->setNonAttributedSubtitle(subtitle);
        button->setNonAttributedBadgeText(badgeText);
        return button;
    }
    template <class T = GXButtonControl>
    static pf::Ref<T> actionButtonWithTitleSubtitleBadgeText(const std::string* title,
                                                             const std::string* subtitle,
                                                             const std::string* badgeText) {
        auto button = pf::make<T>();
        button->setButtonStyle(GXButtonStyleAction);
        button->setNonAttributedTitle(title);
        button->setNonAttributedSubtitle(subtitle);
        button->setNonAttributedBadgeText(badgeText);
        return button;
    }
    template <class T = GXButtonControl>
    static pf::Ref<T> dialogButtonWithTitle(const std::string* title) {
        auto button = pf::make<T>();
        button->setButtonStyle(GXButtonStyleDialog);
        button->setNonAttributedTitle(title);
        return button;
    }
    template <class T = GXButtonControl>
    static pf::Ref<T> dashedActionButtonWithTitleSubtitleSelectable(const std::string* title,
                                                                    const std::string* subtitle,
                                                                    bool selectable) {
        auto button = pf::make<T>();
        button->setButtonStyle(GXButtonStyleDashedAction);
        button->setNonAttributedTitle(title);
        button->setNonAttributedSubtitle(subtitle);
        button->setAcceptsFocus(selectable);
        return button;
    }

    int32_t buttonStyle() const { return _style; }
    void setButtonStyle(int32_t style);

    // Texts: a null pointer or null string removes the part.
    pf::Ref<pf::AttributedString> title() const;
    void setTitle(pf::Ref<pf::AttributedString> title);
    void setNonAttributedTitle(const std::string* title);
    void setNonAttributedTitle(const std::string& title) { setNonAttributedTitle(&title); }
    pf::AttributedString* subtitle() const { return _subtitle.get(); }
    void setSubtitle(pf::Ref<pf::AttributedString> subtitle);
    void setNonAttributedSubtitle(const std::string* subtitle);
    pf::AttributedString* badgeText() const { return _badgeText.get(); }
    void setBadgeText(pf::Ref<pf::AttributedString> badgeText);
    void setNonAttributedBadgeText(const std::string* badgeText);

    // Images.
    KRXImage* image() const;
    void setImage(pf::Ref<KRXImage> image);
    KRXImage* highlightedImage() const { return _highlightedImage.get(); }
    void setHighlightedImage(pf::Ref<KRXImage> image);
    KRXImage* badgeImage() const;
    void setBadgeImage(pf::Ref<KRXImage> image);
    KRXImage* overayImage() const;
    void setOverlayImage(pf::Ref<KRXImage> image);

    void setButtonEnabled(bool enabled);
    pf::Size inset() const { return _inset; }
    void setInset(pf::Size inset);
    bool centerImage() const { return _centerImage; }
    void setCenterImage(bool center) { _centerImage = center; }

    // The parts, for subclasses and tests; null while absent. The image parts are the controls
    // _imageControlWithImage made (each a KRXButtonImageControl).
    GXControl* imageControl() const { return _imageControl.get(); }
    GXControl* badgeControl() const { return _badgeControl.get(); }
    GXTextControl* titleControl() const { return _titleControl.get(); }
    GXTextControl* subtitleControl() const { return _subtitleControl.get(); }
    GXControl* overlayImageControl() const { return _overlayImageControl.get(); }
    GXControl* backgroundImageControl() const { return _backgroundImageControl.get(); }
    GXControl* bottomBackgroundImageControl() const {
        return _bottomBackgroundImageControl.get();
    }

    void layoutSubcontrols() override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    void controlWasActivated() override;

    bool isAccessibilityElement() const override { return true; }
    std::vector<std::string> accessibilityTraitsList() const override { return {"Button"}; }
    std::string accessibilityLabel() const override;

protected:
    ~GXButtonControl() override;

    void _setControlOrderArray(std::vector<std::string> order);
    void _addSortedControl(GXControl& control);
    // Hooks through which a subclass gives the action button its own look. The first makes every
    // image part: a control that is a KRXButtonImageControl (a GXImageControl unless overridden).
    virtual pf::Ref<GXControl> _imageControlWithImage(pf::Ref<KRXImage> image);
    void _setBackgroundHighlightImage(pf::Ref<KRXImage> image);
    void _setBottomBackgroundHighlightImage(pf::Ref<KRXImage> image);
    void _updateBackgroundDialogImages();
    void _updateImageLayer();
    void _focusWasChanged();
    // Negative when the part has no entry in this style.
    double _nonFocusedOpacityForControlNamed(const std::string& name) const;
    void _updateFocusOpacityOfControl(GXControl& control);
    void _updateAllFocusOpacities();
    void _addFadeAnimationToLayerForKey(GXControl& control, const std::string& key);
    void _addOpacityFadeAnimationIfNeededToControl(GXControl& control);
    pf::Value _attributesForSubtitle() const;
    pf::Value _attributesForTitle() const;
    void _updateSubtitleControl();
    virtual pf::Ref<KRXImage> _actionButtonSheenImage();
    virtual pf::Ref<KRXImage> _actionButtonBackgroundImage();
    virtual void _layoutActionSublayers();
    void _layoutDialogSublayers();
    void _layoutDashedSublayers();

private:
    // Makes, refreshes or removes one image part.
    void setImagePart(pf::Ref<GXControl>& part, const char* name, pf::Ref<KRXImage> image,
                      int contentMode);
    void removePart(pf::Ref<GXControl> part);
    bool isActionStyle() const;

    int32_t _style = GXButtonStylePlain;
    pf::Ref<GXControl> _imageControl;
    pf::Ref<GXControl> _badgeControl;
    pf::Ref<GXTextControl> _titleControl;
    pf::Ref<GXTextControl> _subtitleControl;
    pf::Ref<GXControl> _overlayImageControl;
    pf::Ref<GXControl> _backgroundImageControl;
    pf::Ref<GXControl> _bottomBackgroundImageControl;
    pf::Ref<KRXImage> _image;
    pf::Ref<KRXImage> _highlightedImage;
    std::vector<std::string> _subcontrolOrder;
    bool _subcontrolsNeedSorting = false;
    bool _buttonEnabled = true;
    pf::Size _inset;
    float _imageYOffset = 0;
    bool _centerImage = false;
    pf::Ref<pf::AttributedString> _badgeText;
    pf::Ref<pf::AttributedString> _subtitle;
};
