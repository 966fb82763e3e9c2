// The header makers of channel screens (plain, metadata, banner, image and dynamic image
// headers) and the dividers between sections.

#include "channels/pages/KRXDynamicImageHeaderView.h"
#include "channels/pages/KRXFeedActionButtonElement.h"
#include "channels/pages/KRXFeedBannerHeaderElement.h"
#include "channels/pages/KRXFeedDividerElement.h"
#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedImageHeaderWithButtonsElement.h"
#include "channels/pages/KRXFeedMediaBadgesElement.h"
#include "channels/pages/KRXFeedMetadataTitleHeaderElement.h"
#include "channels/screens/KRXBannerView.h"
#include "channels/screens/KRXFeedControlConfiguring.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXFeedMakerValues.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXOverlayPanelControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXImageHeaderView.h"
#include "ui/controls/KRXImageHeaderViewButton.h"
#include "ui/core/foundation/GXValueTransformer.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXMetadataTitleControl.h"

#include <optional>
#include <string>

namespace {

using F = KRXFeedControlFactory;

// Makes the headers and dividers of a page from typed elements or raw dictionaries; a kind that
// does not support one of the two forms returns null or a blank control for it. Lengths are
// written in units of the 1080 reference layout and normalised by the two functions here. Both
// plain and buttoned image headers start from imageHeader, and the divider makers first reduce
// their source to a DividerData. Some makers also read the factory's current template name, so it
// has to be set before they are called.
double layoutWidth(double width) { return KRXNormFromWidth(width, kKRXReferenceResolution1080); }
double layoutHeight(double height) { return KRXNormFromHeight(height, kKRXReferenceResolution1080); }

pf::Ref<PFColor> white(double alpha) { return PFColor::colorWithRGBA(1, 1, 1, alpha); }

// Shadow entries replace attributes of the same key. A null shadow adds nothing, which lets
// callers pass an empty value when no picture lies behind the text.
pf::Value withShadow(pf::Value attributes, const pf::Value& shadow) {
    if (shadow.isDictionary())
        for (const auto& key : shadow.allKeys()) attributes.setObjectForKey(shadow[key], key);
    return attributes;
}

// A missing string becomes an empty text control, not a null one, so callers that want no view at
// all test the string first. shrinksTo is a scale, not a size: 0.35 on a 72 title allows it to go
// down to about 25.
pf::Ref<GXTextControl> text(const std::optional<std::string>& string, const pf::Value& attributes,
                            std::optional<float> shrinksTo = std::nullopt) {
    auto control = GXTextControl::textControl();
    control->setTextWithAttributes(string.value_or(""), attributes);
    if (shrinksTo) {
        control->setAdjustsFontSizeToFitWidth(true);
        control->setMinimumScaleFactor(*shrinksTo);
    }
    return control;
}

// An element without a label leaves the control's own accessibility label alone; it is not
// cleared.
void labelFromElement(GXControl& control, const KRXFeedElement& element) {
    if (element.accessibilityLabel()) control.setAccessibilityLabel(*element.accessibilityLabel());
}

// The configurer is an optional shared hook. When none is set, the control stays as it was built
// and gets nothing further from the page.
void configure(GXControl& control, KRXFeedElement& element) {
    if (KRXFeedControlConfiguring* configuring = KRXFeedControlConfiguring::shared())
        configuring->configureControlWithFeedElement(control, element);
}

// A header button per button element: its title and label, its handlers from the page.
pf::Ref<KRXImageHeaderViewButton> headerButton(KRXFeedElement& element, double minimumWidth) {
    auto button = pf::make<KRXImageHeaderViewButton>();
    button->setPadding(layoutWidth(18));
    // Zero means no minimum is set and the button keeps its own sizing. The image header passes 0,
    // the banner 220.
    if (minimumWidth > 0) button->setMinimumWidth(layoutWidth(minimumWidth));
    // Only an action button element supplies a title. Other kinds still become a button, with
    // their label and configuration but no title set here.
    if (auto* action = dynamic_cast<KRXFeedActionButtonElement*>(&element)) button->setTitle(action->title().value_or(""));
    labelFromElement(*button, element);
    configure(*button, element);
    return button;
}

// A page without a button list gives an empty vector, and otherwise the buttons keep the page's
// order. The entries are dereferenced unchecked, so the list must not hold null elements.
std::vector<pf::Ref<KRXImageHeaderViewButton>> headerButtons(
    const std::optional<std::vector<pf::Ref<KRXFeedElement>>>& elements, double minimumWidth) {
    std::vector<pf::Ref<KRXImageHeaderViewButton>> buttons;
    if (elements)
        for (const auto& element : *elements) buttons.push_back(headerButton(*element, minimumWidth));
    return buttons;
}

pf::Ref<KRXImage> imageOf(const pf::Ref<KRXFeedImageElement>& image) {
    return imageForImageSpec(KRXFeedImageURLSpec(image));
}

// The picture with the margins its element gives, which do not count for its shape.
pf::Ref<KRXImage> insetImageOf(const pf::Ref<KRXFeedImageElement>& image) {
    pf::Ref<KRXImage> picture = imageOf(image);
    // The picture can be null when none could be made from the spec, so it is tested before the
    // insets are applied, and null is passed on.
    return picture ? picture->imageWithAlignmentRectInsets(image->insets()) : nullptr;
}

// Returns null for an element that is not a header. The buttoned maker relies on the result being
// a KRXImageHeaderView and on the text panel, if there is one, being its last overlay.
pf::Ref<GXControl> imageHeader(KRXFeedElement& element) {
    auto* header = dynamic_cast<KRXFeedHeaderElement*>(&element);
    if (!header) return nullptr;
    auto view = pf::make<KRXImageHeaderView>();
    labelFromElement(*view, element);
    if (header->image()) view->setImage(insetImageOf(header->image()));
    // The whole text panel hangs on the title: a page with a subtitle but no title shows the
    // picture alone.
    if (header->title()) {
        const std::string alignment = header->titleAlignment().value_or("center");
        auto panel = pf::make<GXOverlayPanelControl>();
        panel->setPanelMode(1);
        panel->addSubview(F::textOverlayForImageHeaderAlignment(*header->title(), true, alignment));
        if (header->subtitle())
            panel->addSubview(F::textOverlayForImageHeaderAlignment(*header->subtitle(), false, alignment));
        // The panel is placed as a fraction of the free width: 0 is left, 1 is right, and anything
        // else sits in the middle at 0.5, in line with the "center" default above.
        panel->setNonAxisAlignment(alignment == "left" ? 0.0f : alignment == "right" ? 1.0f : 0.5f);
        // The panel holds nothing but text, so it is kept out of focus movement.
        panel->setAcceptsFocus(false);
        const pf::Size margins = KRXNormFromSize(
            {KRXNormToWidth(layoutWidth(130)), KRXNormToWidth(layoutWidth(75))}, kKRXReferenceResolution1080);
        view->addOverlay(KRXImageHeaderViewOverlay::overlayWithControlMargins(panel, margins));
    }
    const std::optional<std::string>& templateName = F::currentTemplateName();
    // A template name that is not set compares unequal to both strings, so the gradient is then
    // left as the view has it.
    if (templateName == "itemDetailWithImageHeader" || templateName == "itemCollectionWithImageHeader")
        view->setShouldDisplayGradient(true);
    return view;
}

// How a divider reads its page.
struct DividerData {
    std::optional<std::string> title, alignment;
};

// An element of another kind leaves both fields unset. The makers then still return a divider,
// with an empty label and the default offset.
DividerData dividerData(KRXFeedElement& element) {
    DividerData data;
    if (auto* divider = dynamic_cast<KRXFeedDividerElement*>(&element)) {
        data.title = divider->title();
        data.alignment = divider->alignment();
    }
    return data;
}

DividerData dividerData(const pf::Value& dictionary) {
    return {KRXFeedStringForKey(dictionary, "title"), KRXFeedStringForKey(dictionary, "alignment")};
}

// The common start of the divider kinds. Only "left" and "right" move the label, to 0 and 1;
// "center", an unknown word or no alignment keeps the control's own offset.
pf::Ref<GXHorizontalDividerControl> divider(const DividerData& data) {
    auto control = pf::make<GXHorizontalDividerControl>();
    if (data.alignment == "left") control->setStartOffsetText(0.0f);
    if (data.alignment == "right") control->setStartOffsetText(1.0f);
    return control;
}

// Only the label is seen, since the line is switched off. The horizontal kind below keeps the line
// and the control's own text attributes.
pf::Ref<GXControl> textDivider(const DividerData& data) {
    auto control = divider(data);
    control->setDrawsLine(false);
    control->setLabelWithAttributes(data.title.value_or(""),
                                    GXTextAttributesForFontStyle(23, 2, GXColorDividerGray(), 0, 3));
    control->setHeightStyle(1);
    return control;
}

pf::Ref<GXControl> horizontalDivider(const DividerData& data) {
    auto control = divider(data);
    control->setLabel(data.title.value_or(""));
    return control;
}

// Inset from both sides of the interface, in a holder as wide as the interface.
pf::Ref<GXControl> collectionDivider(const DividerData& data, float fontSize, float inset) {
    auto control = divider(data);
    control->setLabelWithAttributes(data.title.value_or(""), GXTextAttributesForFontStyle(fontSize, 0, nullptr, 0, 3));
    const double width = GXWindow::interfaceFrame().size.width;
    const double x = GXScaleWidthToScreen(inset);
    const double height = GXScaleHeightToScreen(46);
    // The inset is taken off twice, once for each side: on an interface 1280 wide with a scaled
    // inset of 64, the divider starts at 64 and is 1152 wide.
    control->setFrame({x, 0, width - 2 * x, height});
    auto holder = GXControl::control();
    // The holder spans the full interface width, so whatever lays out the returned control sees a
    // full-width row and the inset stays inside it.
    holder->setFrame({0, 0, width, height});
    holder->addSubview(control);
    return holder;
}

// Where the icon goes: by offset when there is no title (or the page centres it), else at an edge.
void placeIcon(GXHeaderControl& header, pf::Ref<KRXImage> icon, bool titled, int32_t position) {
    // The position argument counts only in the titled case; here the icon is placed with zero
    // offset and the argument is ignored.
    if (!titled)
        header.setIconHorizontalOffsetKerningFactor(std::move(icon), 0, 0);
    else
        header.setIconPositionEdgeSpace(std::move(icon), position, 0);
}

}  // namespace

pf::Ref<GXControl> F::textOverlayForImageHeaderAlignment(const std::string& string, bool title,
                                                         const std::string& alignment) {
    // The codes do not run from left to right: left is 0, center is 2, and 1 serves right and any
    // other word.
    const int32_t code = alignment == "left" ? 0 : alignment == "center" ? 2 : 1;
    return text(string, GXTextAttributesForFontStyle(title ? 26 : 20, title ? 2 : 0, white(title ? 0.9 : 0.75).get(),
                                                     code, 0));
}

pf::Ref<GXControl> F::textOverlayForDynamicImageHeaderAlignment(const std::string& string, bool title,
                                                                const std::string& alignment) {
    const PFColor* colour = white(title ? 1.0 : 0.5).get();
    const float size = title ? 72 : 27;
    const int style = title ? 2 : 0;
    // Only left-aligned text may shrink, to half its size at the least: 72 to 36 for a title, 27
    // to 13.5 otherwise. Other alignments keep the full size.
    if (alignment == "left")
        return text(string, GXTextAttributesForFontStyle(size, style, colour, 0, title ? 1 : 3), 0.5f);
    return text(string, GXTextAttributesForFontStyle(size, style, colour, alignment == "center" ? 2 : 1, 0));
}

// Never returns null: an element that is not a header gives an empty header control, where the
// banner and image makers would return null.
pf::Ref<GXControl> F::_simpleHeader(KRXFeedElement& element) {
    auto header = pf::make<GXHeaderControl>();
    if (auto* page = dynamic_cast<KRXFeedHeaderElement*>(&element)) {
        // The setters take pointers, and null stands for no title, which is kept distinct from an
        // empty one.
        header->setTitle(page->title() ? &*page->title() : nullptr);
        header->setSubtitle(page->subtitle() ? &*page->subtitle() : nullptr);
        if (page->image()) {
            pf::Ref<KRXImage> icon = imageOf(page->image());
            if (icon && element.accessibilityLabel()) icon->setAccessibilityLabel(*element.accessibilityLabel());
            // A centred page counts as untitled here, which sends the icon down the offset path
            // even when there is a title. With a title, "left" gives position 1, and "right" or no
            // alignment gives 2.
            const bool titled = page->title() && page->horizontalAlignment() != "center";
            placeIcon(*header, icon, titled, page->horizontalAlignment() == "left" ? 1 : 2);
        }
    }
    if (currentTemplateName() == "listWithPreview") header->setTitleShinksToFit(true);
    return header;
}
pf::Ref<GXControl> F::_simpleHeader(const pf::Value& dictionary) {
    auto header = pf::make<GXHeaderControl>();
    // Both strings are held in locals because the setters below are given pointers into them.
    const std::optional<std::string> title = KRXFeedStringForKey(dictionary, "title");
    const std::optional<std::string> subtitle = KRXFeedStringForKey(dictionary, "subtitle");
    header->setTitle(title ? &*title : nullptr);
    header->setSubtitle(subtitle ? &*subtitle : nullptr);
    if (!dictionary["image"].isNull()) {
        pf::Ref<KRXImage> icon = imageForImageSpec(dictionary["image"]);
        if (auto label = KRXFeedStringForKey(dictionary, "accessibility-label"); icon && label)
            icon->setAccessibilityLabel(*label);
        // No alignment is read from a dictionary, so an icon beside a title is put at position 2
        // every time.
        placeIcon(*header, icon, bool(title), 2);
    }
    if (currentTemplateName() == "listWithPreview") header->setTitleShinksToFit(true);
    return header;
}

// Only page dictionaries still use the old image header.
pf::Ref<GXControl> F::_imageHeaderDeprecated(KRXFeedElement&) { return nullptr; }
pf::Ref<GXControl> F::_imageHeaderDeprecated(const pf::Value& dictionary) {
    auto header = pf::make<GXHeaderControl>();
    // The icon is placed as for an untitled header whatever the page says, and the label goes on
    // the header itself, not on the icon as in the simple header.
    header->setIconHorizontalOffsetKerningFactor(imageForImageSpec(dictionary["image"]), 0, 0);
    if (auto label = KRXFeedStringForKey(dictionary, "accessibility-label")) header->setAccessibilityLabel(*label);
    return header;
}

pf::Ref<GXControl> F::_metadataTitleHeader(KRXFeedElement& element) {
    auto control = pf::make<GXMetadataTitleControl>();
    if (auto* header = dynamic_cast<KRXFeedMetadataTitleHeaderElement*>(&element)) {
        // Missing texts are set as empty strings, so every field gets a definite value. The right
        // image is the exception and is set only when the page has one.
        control->setTitle(header->title().value_or(""));
        control->setTitleSubtext(header->subtitle().value_or(""));
        control->setRating(header->rating().value_or(""));
        control->setRatingSnapsToTitle(true);
        if (header->image()) control->setRightImage(imageOf(header->image()));
    }
    return control;
}
// Gives a blank control and reads nothing from the dictionary, so a caller cannot tell this
// unsupported form by a null result.
pf::Ref<GXControl> F::_metadataTitleHeader(const pf::Value&) { return pf::make<GXMetadataTitleControl>(); }

pf::Ref<GXControl> F::_bannerHeader(KRXFeedElement& element) {
    auto* page = dynamic_cast<KRXFeedBannerHeaderElement*>(&element);
    if (!page) return nullptr;
    auto banner = pf::make<KRXBannerView>();
    labelFromElement(*banner, element);
    const std::optional<std::string>& alignment = page->horizontalAlignment();
    banner->setImageTitleAlignment(alignment == "center" ? 1 : alignment == "right" ? 2 : 0);
    // Two different scales are in use: the banner counts left 0, center 1, right 2, while text
    // counts left 0, right 1, center 2. A "right" page therefore gives 2 above and 1 here, and the
    // values must not be swapped.
    const int32_t textAlignment = alignment == "center" ? 2 : alignment == "right" ? 1 : 0;

    // An image takes the place of the text: when the page has one, its title and subtitle are not
    // shown.
    if (page->image()) {
        auto image = GXImageControl::imageControl();
        image->setImage(imageOf(page->image()));
        banner->setImageView(image);
    } else {
        // The shadow is there to lift the text off a background picture; without one the value
        // stays null and withShadow changes nothing.
        const pf::Value shadow = page->backgroundImage() ? KRXFeedStandardTextShadow(0.3) : pf::Value();
        if (page->title())
            banner->setTitleView(
                text(page->title(), withShadow(GXTextAttributesForFontStyle(72, 6, white(1).get(), textAlignment, 1), shadow),
                     0.35f));
        if (page->subtitle())
            banner->setSubtitleView(text(
                page->subtitle(), withShadow(GXTextAttributesForFontStyle(23, 0, white(0.5).get(), textAlignment, 3), shadow)));
    }
    if (page->buttons()) {
        banner->setButtonsPanel(pf::make<KRXImageHeaderViewButtonsPanel>(headerButtons(page->buttons(), 220)));
    }
    if (page->decoratorImageURL()) {
        auto decorator = GXImageControl::imageControl();
        // The proxy may come back null. The decorator view is still handed to the banner, only
        // without a picture.
        if (auto proxy = imageProxyForURLString(pf::Value(*page->decoratorImageURL())))
            decorator->setImageProxy(pf::IRef<GXImageProxy>(proxy));
        banner->setDecoratorImage(decorator);
    }
    if (page->footer())
        banner->setFooterView(text(page->footer(), GXTextAttributesForFontStyle(23, 0, white(1).get(), 0, 3)));
    if (page->rating()) {
        auto rating = GXImageControl::imageControl();
        // The rating is drawn as a picture: the transformer turns the page's rating string into a
        // KRXImage.
        rating->setImage(movieRatingStringTransformer()->transformedValue(pf::Value(*page->rating())).objectValueAs<KRXImage>());
        banner->setRatingView(rating);
    }
    if (page->mediaBadges()) banner->setBadgesView(_mediaBadges(*page->mediaBadges()));
    if (page->summary())
        banner->setSummaryView(text(page->summary(), GXThemeInfo::sharedTheme()->multiLineMetadataLineAttributes()));

    // Without a background the banner itself is the result; with one it becomes an overlay inside
    // a KRXImageHeaderView. Callers therefore must not assume a single control type.
    if (!page->backgroundImage()) {
        banner->setPadding({0, 0, layoutHeight(6), 0});
        return banner;
    }
    // The edges run top, left, bottom, right. The top is 50 above an image and 32 above text; the
    // bottom drops from 35 to 15 when a footer already takes up room there.
    banner->setPadding({layoutHeight(page->image() ? 50 : 32), layoutWidth(96), layoutHeight(page->footer() ? 15 : 35),
                        layoutWidth(96)});
    banner->setSizesToFill(true);
    auto header = pf::make<KRXImageHeaderView>();
    header->setImage(insetImageOf(page->backgroundImage()));
    // The margins are zero because the banner's own padding, set above, already keeps its content
    // off the edges.
    header->addOverlay(KRXImageHeaderViewOverlay::overlayWithControlMargins(banner, {0, 0}));
    header->setShouldDisplayGradient(true);
    return header;
}
pf::Ref<GXControl> F::_bannerHeader(const pf::Value&) { return nullptr; }

pf::Ref<GXControl> F::_imageHeader(KRXFeedElement& element) { return imageHeader(element); }
pf::Ref<GXControl> F::_imageHeader(const pf::Value&) { return nullptr; }

pf::Ref<GXControl> F::_imageHeaderWithButtons(KRXFeedElement& element) {
    pf::Ref<GXControl> made = imageHeader(element);
    auto* header = dynamic_cast<KRXImageHeaderView*>(made.get());
    auto* page = dynamic_cast<KRXFeedImageHeaderWithButtonsElement*>(&element);
    // Covers both failures: a non-header element passes on the null from imageHeader, and a header
    // of another kind is returned as the plain image header, without buttons.
    if (!header || !page) return made;
    // The gradient is turned on for this kind under every template, not just the two that
    // imageHeader checks.
    header->setShouldDisplayGradient(true);
    header->setButtons(headerButtons(page->buttons(), 0));
    const auto overlays = header->overlays();
    // The overlay list is empty when the page has no title, and back() on an empty list is
    // undefined, hence the test first. With a title, the last overlay is the text panel, which
    // then speaks the image's label.
    if (!overlays.empty() && page->image() && page->image()->accessibilityLabel())
        overlays.back()->overlayControl()->setAccessibilityLabel(*page->image()->accessibilityLabel());
    return made;
}
pf::Ref<GXControl> F::_imageHeaderWithButtons(const pf::Value&) { return nullptr; }

pf::Ref<GXControl> F::_dynamicImageHeader(KRXFeedElement& element) {
    auto* page = dynamic_cast<KRXFeedHeaderElement*>(&element);
    if (!page) return nullptr;
    auto header = pf::make<KRXDynamicImageHeaderView>();
    header->setPreferredWidth(layoutWidth(1920));
    labelFromElement(*header, element);
    // A page that names no duration gets 0, and one that names no source gets an empty ID, so both
    // are set on every header.
    header->setUberImageCrossfadeDuration(page->uberImageCrossfadeDuration().value_or(0));
    header->setUberImageSourceID(page->uberImageSourceID().value_or(""));
    if (page->image()) header->setInitialUberImage(imageOf(page->image()));
    // The shadow depends on the page's own initial image, not on one that arrives later from the
    // source.
    const pf::Value shadow = page->image() ? KRXFeedStandardTextShadow(0.5) : pf::Value();
    if (page->title())
        header->setTitleView(
            text(page->title(), withShadow(GXTextAttributesForFontStyle(72, 6, white(1).get(), 0, 1), shadow), 0.35f));
    if (page->subtitle())
        header->setSubtitleView(
            text(page->subtitle(), withShadow(GXTextAttributesForFontStyle(23, 0, white(0.8).get(), 0, 3), shadow)));
    // The test is whether the page gives an offset, not whether it is nonzero: an offset of 0
    // still turns the gradient on.
    if (page->gradientVerticalOffet()) {
        header->setShouldDisplayGradient(true);
        header->setGradientVerticalOffset(*page->gradientVerticalOffet());
    }
    return header;
}
pf::Ref<GXControl> F::_dynamicImageHeader(const pf::Value&) { return nullptr; }

// Each divider kind has two makers that differ only in which dividerData overload reads the
// source; from there on the path is shared, so a change of looks belongs in the helpers.
pf::Ref<GXControl> F::_textDivider(KRXFeedElement& element) { return textDivider(dividerData(element)); }
pf::Ref<GXControl> F::_textDivider(const pf::Value& dictionary) { return textDivider(dividerData(dictionary)); }
pf::Ref<GXControl> F::_horizontalDivider(KRXFeedElement& element) { return horizontalDivider(dividerData(element)); }
pf::Ref<GXControl> F::_horizontalDivider(const pf::Value& dictionary) {
    return horizontalDivider(dividerData(dictionary));
}
pf::Ref<GXControl> F::_collectionDivider(KRXFeedElement& element) {
    // The numbers are font size and side inset; the small kind uses 19 and 57 in their place. Keep
    // the element and dictionary makers of a kind on the same pair.
    return collectionDivider(dividerData(element), 22, 64);
}
pf::Ref<GXControl> F::_collectionDivider(const pf::Value& dictionary) {
    return collectionDivider(dividerData(dictionary), 22, 64);
}
pf::Ref<GXControl> F::_smallCollectionDivider(KRXFeedElement& element) {
    return collectionDivider(dividerData(element), 19, 57);
}
pf::Ref<GXControl> F::_smallCollectionDivider(const pf::Value& dictionary) {
    return collectionDivider(dividerData(dictionary), 19, 57);
}
