#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>
#include <vector>

class GXImageControl;
class GXTextControl;
class KRXImage;
namespace pf {
class AttributedString;
}

// The flat text button of photo headers and of markup documents' banners, optionally with an
// icon left of its text: Slideshow, use as screen saver, save or remove a search and the like.
// Its text and icon are dimmed while it is not focused. Selecting it runs the selection handler
// its owner sets.
class GXPhotoBrowserBannerButton : public GXControl {
public:
    GXPhotoBrowserBannerButton();

    // The attributes setText() uses: 18 point light, white, left, truncated at the tail.
    static pf::Value defaultTextAttributes();
    static pf::Ref<GXPhotoBrowserBannerButton> button();
    static pf::Ref<GXPhotoBrowserBannerButton> slideshowButton();
    static pf::Ref<GXPhotoBrowserBannerButton> saveSearchButton();
    static pf::Ref<GXPhotoBrowserBannerButton> removeSavedSearchButton();

    void setText(const std::string& text);
    void setAttributedText(pf::Ref<pf::AttributedString> text);
    std::string text() const;
    KRXImage* focusedImage() const { return _focusedImage.get(); }
    void setFocusedImage(pf::Ref<KRXImage> image);
    KRXImage* unFocusedImage() const { return _unFocusedImage.get(); }
    void setUnFocusedImage(pf::Ref<KRXImage> image);

    GXTextControl* textControl() const { return _textControl.get(); }
    GXImageControl* imageControl() const { return _imageControl.get(); }
    GXControl* focusControl() const { return _focusControl.get(); }

    void controlWasFocused() override;
    void controlWasUnfocused() override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override { return text(); }
    std::vector<std::string> accessibilityTraitsList() const override { return {"Button"}; }

protected:
    ~GXPhotoBrowserBannerButton() override;

private:
    static pf::Ref<GXPhotoBrowserBannerButton> _buttonWithTextKey(const std::string& key);
    void _updateContents();
    bool _hasImage() const;

    pf::Ref<GXControl> _focusControl;
    pf::Ref<GXImageControl> _imageControl;
    pf::Ref<KRXImage> _focusedImage;
    pf::Ref<KRXImage> _unFocusedImage;
    pf::Ref<GXTextControl> _textControl;
};

// Lets markup documents' banners make these buttons.
void GXInstallPhotoBrowserBannerButtonMaker();
