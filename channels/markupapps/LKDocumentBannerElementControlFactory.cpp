/*
 * Turns a banner element into a header view and then decides what carries it: an image header with
 * the view as an overlay, or a plain box. The entry point first digs the reusable views out of the
 * current control, then fills them again from the element and measures the header, since both the
 * overlay margins and the box depend on that measured size. Lengths are worked out in screen
 * points and normalised only as they are handed to a control. When the banner has a lockup, the
 * finished control and a new stamp go into a container together.
 */
#include "channels/markupapps/LKDocumentBannerElementControlFactory.h"

#include "channels/markupapps/KRXAppControlConfigurationFactory.h"
#include "channels/markupapps/KRXAppControlFactory.h"
#include "channels/markupapps/KRXContainerView.h"
#include "channels/markupapps/KRXDocumentBannerConfiguration.h"
#include "channels/markupapps/KRXDocumentHeaderView.h"
#include "channels/markupapps/KRXLockupConfiguration.h"
#include "channels/markupapps/KRXStampView.h"
#include "channels/markupapps/LKImageElementImageConversion.h"
#include "channels/markupapps/LKTextElementStringConversion.h"
#include "platform/graphics/AttributedString.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/markupkit/LKElementNames.h"
#include "platform/services/KRXNormalization.h"
#include "platform/services/ResolutionNormalization.h"
#include "ui/controls/GXBoxControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/KRXImageHeaderView.h"

#include <algorithm>
#include <cmath>

namespace {

using Element = pf::Ref<LKViewElement>;
using Control = pf::Ref<pf::Object>;

// Fixed lengths in this code are written against the 1080 reference and pass through these two
// helpers, so they keep their proportion on other screen sizes.
double norm1080Width(double length) { return KRXNormFromWidth(length, kKRXReferenceResolution1080); }
double norm1080Height(double length) { return KRXNormFromHeight(length, kKRXReferenceResolution1080); }

pf::Size screenSize() {
    return pf::Size{pf::ResolutionNormalization::screenWidth(), pf::ResolutionNormalization::screenHeight()};
}

pf::Ref<LKTextElement> textOf(const LKViewElement& element, const char* property) {
    return pf::dynamicCast<LKTextElement>(element.elementForProperty(property));
}

// The single "image" property wins over the "images" list, and in the list the first entry that
// really is an image element is taken. Null means no background or no usable picture, which sends
// the banner down the box path.
pf::Ref<LKImageElement> backgroundImage(const LKViewElement& banner) {
    auto background = banner.elementForProperty("background");
    if (!background) return nullptr;
    if (auto image = pf::dynamicCast<LKImageElement>(background->elementForProperty("image"))) return image;
    for (const auto& image : background->elementsForProperty("images"))
        if (auto found = pf::dynamicCast<LKImageElement>(image)) return found;
    return nullptr;
}

// Looks at direct children only and stops at the first lockup, so a second lockup in the same
// banner gets no stamp.
pf::Ref<LKViewElement> lockupOf(const LKViewElement& banner) {
    for (const auto& child : banner.children())
        if (child->isKindOfClass(LKLockupElement::elementClass())) return child;
    return nullptr;
}

// Only the first span of the title's own text is set as a subscript.
void styleFirstSpan(pf::AttributedString& title, const LKTextElement& text) {
    for (const LKAttributeRun& run : text.text()) {
        if (!run.attributes.dictionaryValue().contains(LKTextElementAttributeSpan)) continue;
        // The run's positions come from the element's text, so they are clamped to the string
        // being styled. A run at 10 of length 5 over a title of 12 characters ends at 12 and
        // styles 2 characters.
        const size_t end = std::min(run.location + run.length, title.length());
        // An empty run, or one that starts past the end of the title, finishes the search; a later
        // span is not tried in its place.
        if (run.location >= end) return;
        for (const auto& [key, value] : KRXDocumentHeaderView::defaultSubscriptAttributes().dictionaryValue())
            title.addAttributeInRange(key, value, run.location, end - run.location);
        return;
    }
}

// The kept image header is filled again in full, so it follows a changed picture while its
// overlays stay attached.
pf::Ref<KRXImageHeaderView> makeImageHeader(const pf::Ref<KRXImageHeaderView>& current, const LKImageElement& image,
                                            const KRXDocumentBannerConfiguration& config) {
    auto header = current ? current : pf::make<KRXImageHeaderView>();
    pf::IRef<GXImageProxy> proxy;
    pf::Size size;
    // No placeholder is asked for and no image configuration is given; the header needs just the
    // proxy and the size to lay the picture out at.
    toImageProxyWithImageConfigurationImageProxyOutPlaceholderImageSize(image, nullptr, &proxy, nullptr, &size);
    header->setImageProxyPixelBoundsAlignmentRectInsets(proxy, size,
                                                        pf::EdgeInsets{0, 0, config.bannerBottomInset(), 0});
    header->setPreferredWidth(norm1080Width(1920));
    header->setShouldDisplayGradient(true);
    return header;
}

// Besides the header view this fills `boxSize` with its measured size, never wider than the screen
// less the overlay margin on both sides. Title and subtitle are set on each call, to null when the
// conversion yields nothing, so a kept view does not go on showing old text.
pf::Ref<KRXDocumentHeaderView> makeHeaderOverlay(const Control& current, const Element& banner,
                                                 const KRXDocumentBannerConfiguration& config, pf::Size* boxSize) {
    auto header = pf::dynamicCast<KRXDocumentHeaderView>(current);
    if (!header) header = pf::make<KRXDocumentHeaderView>();
    auto title = textOf(*banner, "title");
    auto attributedTitle = toAttributedStringWithDefaultAttributesTextConfiguration(
        title.get(), KRXDocumentHeaderView::defaultTitleAttributes(), config.titleConfiguration().get());
    // The conversion gives null for a title without text or with no line to take, so both are
    // tested. The span styling edits the string in place and is therefore done on a copy.
    if (attributedTitle && title) {
        attributedTitle = attributedTitle->copy();
        styleFirstSpan(*attributedTitle, *title);
    }
    header->setTitle(attributedTitle);
    header->setTitleAlignment(title && title->alignment() == 1 ? 1 : 0);
    header->setSubtitle(toAttributedStringWithDefaultAttributesTextConfiguration(
        textOf(*banner, "subtitle").get(), KRXDocumentHeaderView::defaultSubtitleAttributes(),
        config.subtitleConfiguration().get()));

    const auto buttons = banner->elementsForProperty("buttons");
    if (!buttons.empty()) {
        auto panel = pf::make<GXPanelControl>();
        panel->setPanelMode(0);
        panel->setHorizontalSpacing(12);
        KRXAppControlFactory* factory = KRXAppControlFactory::sharedInstance();
        for (const auto& button : buttons) {
            // Without a factory the panel stays empty and is dropped below.
            if (!factory) break;
            // Buttons are built with no current control, so they are new on each update. A result
            // that is not a GXControl cannot be a subview and is skipped.
            if (auto control = pf::dynamicCast<GXControl>(
                    factory->controlForElementUsingControlForceRefresh(button, nullptr, false)))
                panel->addSubview(control);
        }
        // A panel none of whose buttons made a control would take the focus with nothing to show.
        if (!panel->subviews().empty()) header->setButtonsPanelView(panel);
    }
    if (config.showsDivider()) {
        auto divider = pf::make<GXHorizontalDividerControl>();
        divider->setAlignmentFactor(0);
        header->setDivider(divider);
    }
    // The margin counts on both sides: a 1280-point screen with margins of 100 leaves 1080.
    const double width = screenSize().width - 2 * config.overlayMarginWidth();
    // Measuring has to wait until texts, buttons and divider are set. Only the width is then cut:
    // a fitted size of 1200 by 300 in a width of 1080 is reported as 1080 by 300.
    const pf::Size fitted = header->sizeThatFits(pf::Size{width, 0});
    *boxSize = pf::Size{std::min(fitted.width, width), fitted.height};
    return header;
}

// The lockup's configuration may be null, so each use of it is guarded and the stamp's own default
// text attributes then apply.
pf::Ref<KRXStampView> makeStamp(const Element& lockup) {
    auto stamp = pf::make<KRXStampView>();
    stamp->setTextLeftMargin(norm1080Width(88));
    auto config = KRXAppControlConfigurationFactory::sharedInstance()->lockupConfigurationForViewElement(lockup);
    if (auto image = pf::dynamicCast<LKImageElement>(lockup->elementForProperty("image"))) {
        pf::IRef<GXImageProxy> proxy;
        pf::Size size;
        toImageProxyWithImageConfigurationImageProxyOutPlaceholderImageSize(
            *image, config ? config->imageConfiguration().get() : nullptr, &proxy, nullptr, &size);
        stamp->setPreferredImageSize(KRXNormFromSize(size, kKRXReferenceResolutionScreen));
        stamp->setImageProxy(proxy);
        stamp->setImageURL(image->url());
    }
    stamp->setText(toAttributedStringWithDefaultAttributesTextConfiguration(
        textOf(*lockup, "title").get(), KRXStampView::defaultTextAttributes(),
        config ? config->titleConfiguration().get() : nullptr));
    // The stamp is measured after its image size and text are in place. Its frame starts at the
    // origin because the caller positions it later, from this width.
    const pf::Size size = stamp->sizeThatFits(pf::Size{});
    stamp->setFrame(pf::Rect(0, 0, size.width, size.height));
    return stamp;
}

}  // namespace

pf::Ref<pf::Object> makeDocumentBannerControlUsingControlForceRefresh(const Element& banner, const Control& control,
                                                                     bool) {
    Control current = control;
    // An earlier pass without a picture returned a box, so the header to reuse is the box's
    // content.
    if (auto box = pf::dynamicCast<GXBoxControl>(control)) current = pf::Ref<pf::Object>(box->content());
    auto config = KRXAppControlConfigurationFactory::sharedInstance()->documentHeaderConfigurationForViewElement(banner);
    // An empty configuration stands in here, which lets the code below use it without null checks.
    if (!config) config = pf::make<KRXDocumentBannerConfiguration>();

    auto currentImageHeader = pf::dynamicCast<KRXImageHeaderView>(current);
    Control currentHeader = current;
    if (currentImageHeader) {
        // The header view is looked for in the first overlay. With no overlay the value is null
        // and a new header is made.
        const auto overlays = currentImageHeader->overlays();
        currentHeader = overlays.empty() ? nullptr : pf::Ref<pf::Object>(overlays.front()->overlayControl());
    }
    auto image = backgroundImage(*banner);
    pf::Ref<KRXImageHeaderView> imageHeader;
    // When the picture is gone or the configuration forbids a banner, the header taken from the
    // old overlay moves into a box instead.
    if (image && config->allowsBanner()) imageHeader = makeImageHeader(currentImageHeader, *image, *config);

    const pf::Size screen = screenSize();
    pf::Size box;
    auto header = makeHeaderOverlay(currentHeader, banner, *config, &box);

    pf::Ref<GXControl> result;
    // The overlay is centred with a margin rounded up to a whole point. For a 1280 screen and a
    // width of 1079.9999, half the rest is 100.00005; taking off 0.0001 first makes it 100, where
    // a bare round-up would give 101.
    if (imageHeader) {
        // Lengths come back from 32-bit normalised values: a hair above a whole point is that point.
        const pf::Size margins{std::ceil((screen.width - box.width) / 2 - 1e-4), 0};
        // The test is by identity, so a header made just now is added, while a kept one is not
        // added twice.
        const bool present = [&] {
            for (const auto& overlay : imageHeader->overlays())
                if (overlay->overlayControl() == header.get()) return true;
            return false;
        }();
        // A kept image header already carries the kept header.
        if (!present)
            imageHeader->addOverlay(KRXImageHeaderViewOverlay::overlayWithControlMargins(
                header, KRXNormFromSize(margins, kKRXReferenceResolutionScreen)));
        // From here `box` is the size of the whole image header and no longer that of the header
        // view; the container's frame below relies on it.
        box = imageHeader->sizeThatFits(screen);
        result = imageHeader;
    } else {
        auto boxControl = pf::make<GXBoxControl>();
        // The box takes focus only if the header inside it does.
        boxControl->setAcceptsFocus(header->acceptsFocus());
        boxControl->setContent(header);
        boxControl->setContentSize(KRXNormFromSize(box, kKRXReferenceResolutionScreen));
        boxControl->setBounds(pf::Rect(0, 0, box.width, box.height));
        result = boxControl;
    }
    const std::string label = banner->accessibilityText();
    // The banner's own accessibility text wins; without it the header's label is spoken.
    result->setAccessibilityLabel(label.empty() ? header->accessibilityLabel() : label);

    auto lockup = lockupOf(*banner);
    if (!lockup) return result;
    auto stamp = makeStamp(lockup);
    auto container = pf::make<KRXContainerView>();
    // The frame must be set before the container copies the result's bounds. The flexible mask
    // then lets the result follow the container when it is resized.
    result->setFrame(pf::Rect(0, 0, box.width, box.height));
    result->setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
    container->setBounds(result->bounds());
    container->addSubview(result);
    container->addSubview(stamp);
    const double right = KRXNormToWidth(norm1080Width(100));
    const double bottom = KRXNormToHeight(norm1080Height(60));
    // The y value is simply the bottom margin, as it is measured from the lower edge. With a
    // 1280-point screen, a stamp 300 wide and a right margin of 60, x is 920.
    const pf::Point origin{screen.width - stamp->frame().size.width - right, bottom};
    container->setAbsoluteOriginForSubview(*stamp, KRXNormFromPoint(origin, kKRXReferenceResolutionScreen));
    return container;
}
