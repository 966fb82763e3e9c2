#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXListControlInterface.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

class GXAsyncImageControl;
class GXDisplayInfoLoader;
class GXImageProxy;
class GXMarqueeTextControl;
class GXWaitSpinnerControl;
class KRXImage;
class KRXProgressBarView;
class KRXRoundProgressView;
class PFColor;
namespace pf {
class AttributedString;
}

// The row of every menu list: a main text with optional detailed and extra-detailed lines under
// it, a right-justified text, a thumbnail or large icon at the left, accessories (arrow, check
// marks, played-state dots, badges, spinner, progress), an ordinal column and a dimmed state.
// Texts and icons are painted into the row's own backing store in one pass; only the thumbnail
// (in its flip container), the spinner, the progress views and a scrolling copy of a focused
// main text too wide for the row are child controls, so long lists keep few layers. Every
// change asks for a redisplay (or a layout) rather than moving sublayers. Main thread.
class GXMenuItem : public GXControl, public GXListRowDisplayInfoLoading {
public:
    GXMenuItem();
    static pf::Ref<GXMenuItem> control();

    // Texts. A missing string clears the text; missing attributes pick the defaults below.
    std::string text() const;
    pf::AttributedString* attributedText() const { return _text.get(); }
    // The main text's attributes (those of its first character); null without a text.
    pf::Value textAttributes() const;
    void setText(std::optional<std::string> text);
    void setTextWithAttributes(std::optional<std::string> text, pf::Value attributes);
    void setAttributedText(pf::Ref<pf::AttributedString> text);
    bool usingDefaultTextAttributes() const { return _usingDefaultTextAttributes; }
    std::string detailedText() const;
    pf::AttributedString* detailedAttributedText() const { return _detailedText.get(); }
    void setDetailedText(std::optional<std::string> text);
    void setDetailedTextWithAttributes(std::optional<std::string> text, pf::Value attributes);
    void setDetailedAttributedText(pf::Ref<pf::AttributedString> text);
    std::string extraDetailedText() const;
    void setExtraDetailedText(std::optional<std::string> text);
    void setExtraDetailedTextWithAttributes(std::optional<std::string> text, pf::Value attributes);
    std::string rightJustifiedText() const;
    pf::AttributedString* rightJustifiedAttributedText() const { return _rightJustifiedText.get(); }
    void setRightJustifiedText(std::optional<std::string> text);
    void setRightJustifiedTextWithAttributes(std::optional<std::string> text, pf::Value attributes);
    void setRightJustifiedAttributedText(pf::Ref<pf::AttributedString> text);
    // The theme's menu-item attributes, centred.
    pf::Value centeredTextAttributes() const;
    static pf::Value centeredDetailedTextAttributes();
    // The row's own main-text attributes for two-line rows (24 points), shared by every row.
    static const pf::Value& _textAttributes();
    // Internal builds only, with "NewUIColorMenuItems" set: rows paint their content blue to show
    // their layout. Every kind of row asks this.
    static bool showsLayoutAid();

    // What the screen reader says for the row's text; the main text unless set.
    std::string accessibilityText() const;
    void setAccessibilityText(std::optional<std::string> text) { _accessibilityText = std::move(text); }
    bool isRightJustifiedTextDimmingDisabled() const { return _rightJustifiedTextDimmingDisabled; }
    void setRightJustifiedTextDimmingDisabled(bool disabled) { _rightJustifiedTextDimmingDisabled = disabled; }
    bool preferTextScroller() const { return _preferTextScroller; }
    void setPreferTextScroller(bool prefer) { _preferTextScroller = prefer; }

    // The thumbnail. The image control and its flip container come and go together.
    void setImage(pf::Ref<KRXImage> image);
    KRXImage* image() const;
    void setImageProxy(pf::IRef<GXImageProxy> proxy) { setImageProxyShouldCropAndFill(std::move(proxy), true); }
    void setImageProxyShouldCropAndFill(pf::IRef<GXImageProxy> proxy, bool cropAndFill);
    pf::IRef<GXImageProxy> imageProxy() const;
    void setDefaultImage(pf::Ref<KRXImage> image);
    void setDefaultImageContentMode(int mode);
    int defaultImageContentMode() const;
    void setImageShouldCropAndFill(bool cropAndFill);
    float imageAspectRatio() const { return _imageAspectRatio; }
    void setImageAspectRatio(float ratio) { _imageAspectRatio = ratio; }
    GXDisplayInfoLoader* displayInfoLoader() const { return _displayInfoLoader.get(); }
    void setDisplayInfoLoader(pf::IRef<GXDisplayInfoLoader> loader);
    PFColor* iconTintColor() const { return _iconTintColor.get(); }
    void setIconTintColor(pf::Ref<PFColor> color);
    // Kept for callers of the old row; the row's background is its layer's.
    void setMenuItemBackgroundColor(pf::Ref<PFColor> color) { (void)color; }
    PFColor* menuItemBackgroundColor() const { return backgroundColor(); }

    // Accessories.
    void addAccessoryOfType(int32_t type);
    void removeAccessoryOfType(int32_t type);
    void removeAllAccessories();
    // Whether the type is present and has an image (so never for spinner, progress or reserved).
    bool hasAccessoryOfType(int32_t type) const;
    const std::set<int32_t>& accessories() const { return _accessories; }
    void setProgress(float progress) { setProgressRemoveOnCompletion(progress, true); }
    void setProgressRemoveOnCompletion(float progress, bool remove);
    bool dimmed() const { return _dimmed; }
    bool isDimmed() const { return _dimmed; }
    void setDimmed(bool dimmed);
    bool disableAccessoryHighlighting() const { return _disableAccessoryHighlighting; }
    void setDisableAccessoryHighlighting(bool disable);

    // Layout switches and metrics (screen points).
    float forcedHeight() const { return _forcedHeight; }
    void setForcedHeight(float height);
    float forcedContentHeight() const { return _forcedContentHeight; }
    void setForcedContentHeight(float height);
    bool forceMenuArrowLayout() const { return _forceMenuArrowLayout; }
    void setForceMenuArrowLayout(bool force);
    bool forceBlueDotLayout() const { return _forceBlueDotLayout; }
    void setForceBlueDotLayout(bool force);
    bool forceCenteredIconLayout() const { return _forceCenteredIconLayout; }
    void setForceCenteredIconLayout(bool force);
    bool dotsTrailImage() const { return _dotsTrailImage; }
    void setDotsTrailImage(bool trails);
    bool iconsTrailText() const { return _iconsTrailText; }
    void setIconsTrailText(bool trails);
    bool forceOrdinalLayout() const { return _forceOrdinalLayout; }
    void setForceOrdinalLayoutOrdinalLargestOrdinal(bool force, std::optional<int64_t> ordinal,
                                                    std::optional<int64_t> largestOrdinal);
    std::optional<int64_t> ordinal() const { return _ordinal; }
    int32_t largestOrdinal() const { return _largestOrdinal; }
    float leftMargin() const { return _leftMargin; }
    void setLeftMargin(float margin);
    float rightMargin() const { return _rightMargin; }
    void setRightMargin(float margin);
    float imageInset() const { return _imageInset; }
    void setImageInset(float inset);
    float imageHeight() const { return _imageHeight; }
    void setImageHeight(float height);
    float textPadding() const { return _textPadding; }
    void setTextPadding(float padding);
    // Whether the content height has been resolved (it is, once, for rows taller than one line).
    bool colorSet() const { return _colorSet; }

    // Loading of the thumbnail and the display information. The list's load monitor calls them
    // too: it cancels them when a scroll starts and loads the rows around the selection.
    void loadDisplayInfo() override;
    void cancelLoadDisplayInfo() override;

    // The child controls, while they exist.
    GXMarqueeTextControl* scrollingTextControl() const { return _scrollingTextControl.get(); }
    GXAsyncImageControl* imageControl() const { return _imageControl.get(); }
    GXControl* flipContainer() const { return _flipContainer.get(); }
    GXWaitSpinnerControl* spinner() const { return _spinner.get(); }
    KRXRoundProgressView* progressAccessory() const { return _progressAccessory.get(); }
    KRXProgressBarView* progressBar() const { return _progressBar.get(); }

    // Geometry and drawing.
    pf::Size sizeThatFits(pf::Size proposed) const override;
    pf::Size _sizeThatFits(pf::Size proposed) const;
    pf::Rect focusCursorFrame() const override;
    pf::Rect _contentFrameForBounds(const pf::Rect& bounds) const;
    void _updateColorAndContentHeight();
    pf::Rect _imageFrame();
    pf::Rect _progressFrame() const;
    void layoutSubcontrols() override;
    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

    // Accessory images (highlighted while focused, not dimmed and highlighting allowed).
    pf::Ref<KRXImage> _accessoryOfType(int32_t type, float* offset = nullptr) const;
    pf::Ref<KRXImage> _firstAccessoryFromAccessories(const int32_t* types, size_t count,
                                                     float* offset) const;
    pf::Ref<KRXImage> _rightJustifiedIconWithRightOffset(float* offset) const;
    pf::Ref<KRXImage> _largeLeftImage() const;
    std::vector<int32_t> _ordinalTypes() const;
    pf::Ref<KRXImage> _ordinalImage() const;
    std::vector<int32_t> _upperRightImageTypes() const;
    std::vector<pf::Ref<KRXImage>> _upperRightImages() const;
    pf::Ref<pf::AttributedString> _ordinalString() const;
    float _largestOrdinalWidth() const;
    static pf::Ref<KRXImage> _imageWithName(const std::string& name);

    // Life in the tree.
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    void scrollingCompleted() override;

    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;
    std::string accessibilitySecondaryLabel() const override;
    bool accessibilityAnnouncesSecondaryLabelChanges() const override { return true; }
    std::string accessibilityValue() const override { return accessibilitySecondaryLabel(); }
    std::vector<std::string> accessibilityTraitsList() const override;

    std::string description() const override;

protected:
    ~GXMenuItem() override;

private:
    void makeImageControl(bool loadOnActivation, bool cropAndFill);
    void removeImageControl();
    void replaceImageControlWithProgress();
    void restoreImageControlFromProgress();
    void flipContainerTo(GXControl* shown, GXControl* hidden);
    void fadeOutThenRemove(GXControl& view, int32_t type);
    void _layoutProgressAccessoryInFlipContainer(GXControl& view);
    bool mainTextIsCentered() const;
    bool highlighted() const;
    void drawPass(pf::GraphicsContext* context);

    pf::Ref<PFColor> _iconTintColor;
    pf::Ref<pf::AttributedString> _text;
    pf::Ref<pf::AttributedString> _detailedText;
    pf::Ref<pf::AttributedString> _extraDetailText;
    pf::Ref<pf::AttributedString> _rightJustifiedText;
    pf::Ref<GXMarqueeTextControl> _scrollingTextControl;
    pf::Ref<GXAsyncImageControl> _imageControl;
    pf::Ref<GXWaitSpinnerControl> _spinner;
    pf::Ref<KRXRoundProgressView> _progressAccessory;
    pf::Ref<KRXProgressBarView> _progressBar;
    pf::Ref<GXControl> _flipContainer;
    pf::IRef<GXDisplayInfoLoader> _displayInfoLoader;
    std::set<int32_t> _accessories;
    bool _dimmed = false;
    bool _disableAccessoryHighlighting = false;
    bool _forceOrdinalLayout = false;
    bool _dotsTrailImage = false;
    bool _forceBlueDotLayout = false;
    bool _forceCenteredIconLayout = false;
    bool _forceMenuArrowLayout = false;
    bool _usingDefaultTextAttributes = false;
    bool _iconsTrailText = false;
    float _forcedHeight = 0;
    float _forcedContentHeight = 0;
    std::optional<int64_t> _ordinal;
    int32_t _largestOrdinal = 0;
    float _imageInset = 0;
    float _imageHeight = 0;
    float _textPadding = 0;
    float _leftMargin = 0;
    float _rightMargin = 0;
    float _imageAspectRatio = 0;
    bool _colorSet = false;
    bool _rightJustifiedTextDimmingDisabled = false;
    bool _preferTextScroller = false;
    std::optional<std::string> _accessibilityText;
};
