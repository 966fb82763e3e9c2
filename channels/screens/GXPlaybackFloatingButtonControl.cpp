/*
 * Draws a floating button whose pictures and title attributes follow the focus. The constructor
 * sets up the unfocused look, and focus changes then swap the three pictures and restyle the
 * title. A new feed element only changes the title's text. Sizes are kept in the 1920 x 1080
 * design space and converted to the screen's points when measuring and laying out.
 */
#include "channels/screens/GXPlaybackFloatingButtonControl.h"

#include "channels/pages/KRXFeedVideoFloatingButtonElement.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <cmath>

GXPlaybackFloatingButtonControl::GXPlaybackFloatingButtonControl() {
    // Picture changes cross-fade.
    for (GXImageControl* part : {leftImageView(), centerImageView(), rightImageView()})
        if (part) GXAddFadeActionForKey(*part, "contents");
    setAcceptsFocus(true);
    setAvoidsCursor(true);
    // The padding is stored normalised; layoutSubcontrols() turns it back into points.
    setPadding(KRXNormFromWidth(kDesignPadding, kKRXReferenceResolution1080));
    _configureImagesForFocused(false);
    // This first call also creates the title control, before any element is set.
    _adjustTitleAttributesForFocus();
}

GXPlaybackFloatingButtonControl::~GXPlaybackFloatingButtonControl() = default;

void GXPlaybackFloatingButtonControl::setFeedElement(pf::Ref<KRXFeedElement> element) {
    // Two nulls count as the same element. An equal element is dropped and the old object stays;
    // going to or from null always passes on to the update.
    if (element == _feedElement || (element && _feedElement && element->isEqual(*_feedElement))) return;
    _feedElement = std::move(element);
    _adjustTitleAttributesForFocus();
}

// The pictures are told the new state, while the title attributes ask isFocused(), so both calls
// are needed for the two to agree.
void GXPlaybackFloatingButtonControl::controlWasFocused() {
    KRXThreePartHorizontalStretchView::controlWasFocused();
    _configureImagesForFocused(true);
    _adjustTitleAttributesForFocus();
}

void GXPlaybackFloatingButtonControl::controlWasUnfocused() {
    KRXThreePartHorizontalStretchView::controlWasUnfocused();
    _configureImagesForFocused(false);
    _adjustTitleAttributesForFocus();
}

void GXPlaybackFloatingButtonControl::_configureImagesForFocused(bool focused) {
    // The picture name is built from state and part: the focused middle piece is
    // "FloatingButton-Selected-Tile".
    const std::string state = focused ? "FloatingButton-Selected-" : "FloatingButton-Normal-";
    const std::pair<GXImageControl*, const char*> parts[] = {
        {leftImageView(), "Left"}, {centerImageView(), "Tile"}, {rightImageView(), "Right"}};
    for (const auto& [view, part] : parts)
        if (view) view->setImageProxyAsContents(KRXResourceImageProxy::imageProxyWithImageNameImageType(state + part, "png"));
}

// Creates the title on first use and reuses it afterwards. Text and attributes are set together,
// so this serves both a change of focus and a change of element.
void GXPlaybackFloatingButtonControl::_adjustTitleAttributesForFocus() {
    pf::Ref<GXThemeInfo> theme = GXThemeInfo::sharedTheme();
    pf::Value attributes = isFocused() ? theme->floatingButtonFocusedAttributes() : theme->floatingButtonUnfocusedAttributes();
    auto* title = dynamic_cast<GXTextControl*>(contentView());
    if (!title) {
        auto made = pf::make<GXTextControl>();
        made->setAdjustsFontSizeToFitWidth(true);
        made->setVerticallyCenterAdjustedText(true);
        made->setMinimumScaleFactor(0.35f);
        setContentView(made);
        // `made` ends with this block, so the raw pointer relies on the content view holding the
        // control.
        title = made.get();
    }
    // No element, an element of another type or one without a title gives an empty text, which
    // clears the previous title.
    auto* button = dynamic_cast<KRXFeedVideoFloatingButtonElement*>(_feedElement.get());
    title->setTextWithAttributes(button && button->title() ? *button->title() : std::string(), attributes);
    title->setNeedsLayout();
}

// On a 1280 x 720 screen, 368 x 75 becomes 245.33 x 50, rounded up to 246 x 50.
pf::Size GXPlaybackFloatingButtonControl::sizeThatFits(pf::Size) const {
    return {std::ceil(KRXNormToWidth(KRXNormFromWidth(kDesignWidth, kKRXReferenceResolution1080))),
            std::ceil(KRXNormToHeight(KRXNormFromHeight(kDesignHeight, kKRXReferenceResolution1080)))};
}

void GXPlaybackFloatingButtonControl::layoutSubcontrols() {
    KRXThreePartHorizontalStretchView::layoutSubcontrols();
    auto* title = dynamic_cast<GXTextControl*>(contentView());
    if (!title) return;
    const pf::Size size = bounds().size;
    const double inset = KRXNormToWidth(padding());
    // The title gets what is left between the two insets: 368 - 2 * 18 = 332 at full design size.
    // A button narrower than its insets gives zero, not a negative width.
    const double width = std::max(0.0, size.width - 2 * inset);
    const pf::Size measured = title->renderedSizeWithMaxSizeMaxLinesMinWidth({width, size.height}, 1, width);
    const pf::Rect titleBounds{{0, 0}, measured};
    title->setBounds(titleBounds);
    // Centring an odd size would put its edges between pixels, so the centre is aligned first.
    title->setCenter(GXPixelAlignedPosition({size.width / 2, size.height / 2}, titleBounds, title->anchorPoint()));
}
