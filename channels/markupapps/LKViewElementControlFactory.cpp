/*
 * Picks a builder for an element by its class and lets it make a control or bring the current one
 * up to date. Simple elements are turned into controls here, with texts and images passing through
 * the shared conversions, while templates, lists, grids and carousels are handed to controllers
 * that read the element themselves. Nested elements go back through the shared control factory, so
 * they reach this table again by their own class. A builder answers null when it has nothing to
 * show, and callers must expect that.
 */
#include "channels/markupapps/LKViewElementControlFactory.h"

#include "channels/markupapps/KRXActivityIndicatorView.h"
#include "channels/markupapps/KRXAppButtonMakerInterface.h"
#include "channels/markupapps/KRXAppControlConfigurationFactory.h"
#include "channels/markupapps/KRXAppControlFactory.h"
#include "channels/markupapps/KRXAppEventDelegate.h"
#include "channels/markupapps/KRXAppKitColor.h"
#include "channels/markupapps/KRXAppLayoutNames.h"
#include "channels/markupapps/KRXAppPlayerViewController.h"
#include "channels/markupapps/KRXAppSlideShowViewController.h"
#include "channels/markupapps/KRXCarouselConfiguration.h"
#include "channels/markupapps/KRXCarouselControllers.h"
#include "channels/markupapps/KRXCollectionViewControllers.h"
#include "channels/markupapps/KRXListTemplateController.h"
#include "channels/markupapps/KRXMainTemplateController.h"
#include "channels/markupapps/KRXShowcaseTemplateController.h"
#include "channels/markupapps/KRXStackTemplateController.h"
#include "channels/markupapps/KRXElementClassTable.h"
#include "channels/markupapps/KRXHeaderConfiguration.h"
#include "channels/markupapps/KRXListItemLockupConfiguration.h"
#include "channels/markupapps/KRXLockupConfiguration.h"
#include "channels/markupapps/KRXShowcaseViews.h"
#include "channels/markupapps/LKDocumentBannerElementControlFactory.h"
#include "channels/markupapps/LKImageElementImageConversion.h"
#include "channels/markupapps/LKTextElementStringConversion.h"
#include "media/images/GXImageProxy.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/markupkit/URLLKAdditions.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXBoxControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXNavigationBar.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

using Element = pf::Ref<LKViewElement>;
using Control = pf::Ref<pf::Object>;

pf::Ref<LKTextElement> textOf(const LKViewElement& element, const char* property) {
    return pf::dynamicCast<LKTextElement>(element.elementForProperty(property));
}

std::string accessibilityOf(const pf::Ref<LKViewElement>& element) {
    return element ? element->accessibilityText() : std::string();
}

// The attributes given here are a fallback: a configuration with default attributes of its own
// replaces them. Null comes back for missing text, which the builders pass straight on to clear a
// label.
pf::Ref<pf::AttributedString> convert(const pf::Ref<LKTextElement>& text, const pf::Value& attributes,
                                      const pf::Ref<KRXTextConfiguration>& configuration = nullptr) {
    return toAttributedStringWithDefaultAttributesTextConfiguration(text.get(), attributes, configuration.get());
}

// Keeps the current control when it is of the wanted kind, which preserves its state across
// updates. A kept control also keeps each property that its builder does not set again.
template <typename T> pf::Ref<T> reuseOrMake(const Control& control) {
    if (auto same = pf::dynamicCast<T>(control)) return same;
    return pf::make<T>();
}

// The element travels as the control's object, so the one shared delegate can serve all controls.
// The delegate is held weakly, because the shared instance is owned elsewhere.
void setAppEventDelegate(GXControl& control, const Element& element) {
    control.setObject(pf::Value(element));
    control.setEventDelegate(pf::IWeak<GXEventDelegate>(KRXAppEventDelegate::sharedInstance().get()));
}

// The framework's alignment for a kit alignment: left 0, centre 2, right 1; none when unset.
std::optional<int32_t> frameworkAlignment(int64_t kitAlignment) {
    switch (kitAlignment) {
    case 1: return 0;
    case 2: return 2;
    case 3: return 1;
    default: return std::nullopt;
    }
}

// A loading template has no control of its own: the result is whatever its activity indicator
// builds, and the current control and the rebuild flag are passed on unchanged for it.
Control buildLoadingTemplate(const Element& element, const Control& control, bool rebuild) {
    KRXAppControlFactory* factory = KRXAppControlFactory::sharedInstance();
    if (!factory) return nullptr;
    return factory->controlForElementUsingControlForceRefresh(element->elementForProperty("activityIndicator"), control,
                                                              rebuild);
}

// A loading template's spinner: its prompt is the element's title, shown after the theme's delay.
Control buildActivityIndicator(const Element& element, const Control& control, bool) {
    auto indicator = reuseOrMake<KRXActivityIndicatorView>(control);
    // The prompt is new on each update even when the indicator is kept. Without a title it has no
    // text and an empty label.
    auto prompt = pf::make<GXWaitPromptControl>();
    auto title = textOf(*element, "title");
    prompt->setPrompt(convert(title, GXWaitPromptControl::themeAttributes()));
    prompt->setAccessibilityLabel(title ? title->accessibilityText() : std::string());
    indicator->setWaitPrompt(prompt);
    return indicator;
}

Control buildDialogTemplate(const Element& element, const Control& control, bool) {
    auto alert = reuseOrMake<GXAlertControl>(control);
    auto theme = GXThemeInfo::sharedTheme();
    // Type 1 in the markup selects alert type 2; any other value selects type 3.
    alert->setType(element->valueForProperty("type").intValue() == 1 ? 2 : 3);
    alert->setAttributedPrimaryText(convert(textOf(*element, "title"), theme->errorFailureReasonAttributes()));
    alert->setAttributedSecondaryText(convert(textOf(*element, "descriptionText"), theme->errorSuggestionAttributes()));
    return alert;
}

Control buildMenuBar(const Element& element, const Control& control, bool) {
    auto bar = pf::dynamicCast<KRXNavigationBar>(control);
    // A navigation bar of another style cannot be reused, so one with style 1 is made in its
    // place.
    if (!bar || bar->barStyle() != 1) bar = pf::make<KRXNavigationBar>(1);
    pf::Value items = pf::Value::array();
    if (auto collection = pf::dynamicCast<LKCollectionElement>(element)) {
        // Only the items of the first section are shown. An element that is no collection, or has
        // no sections, gives an empty bar, which also clears the items of a kept one.
        auto sections = collection->sections();
        if (!sections.empty())
            for (const auto& item : sections.front()->items()) items.append(pf::Value(item));
    }
    bar->setItems(items);
    // The bar holds elements and has their controls made on demand by this block. It captures
    // nothing and asks for the factory on each call, so it does not depend on this builder's
    // locals. An item whose control is not a GXControl yields null.
    bar->registerControlCreationBlock([](const pf::Value& item) -> pf::Ref<GXControl> {
        KRXAppControlFactory* factory = KRXAppControlFactory::sharedInstance();
        if (!factory) return nullptr;
        return pf::dynamicCast<GXControl>(
            factory->controlForElementUsingControlForceRefresh(item.objectValueAs<LKViewElement>(), nullptr, false));
    });
    return bar;
}

// A sized divider is wrapped in a box, so an earlier box is opened first to get at the divider to
// reuse. The box itself is always new.
Control buildDividerHeader(const Element& element, const Control& control,
                           const pf::Ref<KRXHeaderConfiguration>& config) {
    Control current = control;
    if (auto box = pf::dynamicCast<GXBoxControl>(control)) current = pf::Ref<pf::Object>(box->content());
    auto divider = reuseOrMake<GXHorizontalDividerControl>(current);
    // A missing separator reads as -1 and still draws the line; only 0 hides it.
    const int64_t separator = element->valueForProperty("separator").intValue(-1);
    divider->setDrawsLine(separator == -1 || separator != 0);
    auto title = textOf(*element, "title");
    divider->setAttributedLabel(convert(title, GXThemeInfo::sharedTheme()->dividerLabelAttributes(), config->titleConfiguration()));
    // The configuration's alignment holds unless the title sets one of its own. The framework
    // numbers then become a start offset: kit alignment 3 (right) turns into 1 and gives 1.0, kit
    // alignment 2 (centre) stays 2 and gives 0.5, and left gives 0.
    int32_t alignment = config->defaultTitleAlignment();
    if (title) alignment = frameworkAlignment(title->alignment()).value_or(alignment);
    divider->setStartOffsetText(alignment == 2 ? 0.5f : alignment == 1 ? 1.0f : 0.0f);

    pf::Ref<GXControl> shown = divider;
    const pf::Size size = config->size();
    // Without a size in both directions the bare divider is returned and no box is needed.
    if (size.width > 0 && size.height > 0) {
        auto box = pf::make<GXBoxControl>();
        box->setContent(divider);
        box->setContentSize(config->normalizedSize());
        box->setBounds(pf::Rect(0, 0, size.width, size.height));
        shown = box;
    }
    // The label goes on the outermost control, taken from the divider when the element has none.
    const std::string label = element->accessibilityText();
    shown->setAccessibilityLabel(label.empty() ? divider->accessibilityLabel() : label);
    return shown;
}

// The configuration's line count, or the text's own when the configuration leaves it open.
int32_t linesFor(const pf::Ref<KRXTextConfiguration>& configuration, const pf::Ref<LKTextElement>& text) {
    // The configuration must not be null here. With -1 configured, a text that allows 3 lines
    // gives 3 and a missing text gives 0; a configured 0 stays 0 whatever the text says.
    if (configuration->maxLines() >= 0) return configuration->maxLines();
    return text ? int32_t(text->maxLines()) : 0;
}

Control buildShowcaseHeader(const Element& element, const Control& control,
                            const pf::Ref<KRXHeaderConfiguration>& config) {
    auto view = reuseOrMake<KRXShowcaseDescriptionView>(control);
    auto description = textOf(*element, "descriptionText");
    view->setTitle(convert(textOf(*element, "title"), KRXShowcaseDescriptionView::defaultTitleAttributes(),
                           config->titleConfiguration()));
    view->setDescriptionStr(
        convert(description, KRXShowcaseDescriptionView::defaultDescriptionAttributes(), config->descriptionConfiguration()));
    // The line count is set on the view separately, because the converted string carries only
    // attributes and does not limit its lines.
    view->setMaxDescriptionLines(linesFor(config->descriptionConfiguration(), description));
    return view;
}

Control buildHeader(const Element& element, const Control& control, bool) {
    auto config = KRXAppControlConfigurationFactory::sharedInstance()->headerConfigurationForViewElement(element);
    // Only the first allowed layout is considered. A header without a configuration, without
    // layouts or with an unknown layout has no control.
    if (!config || config->allowedLayouts().empty()) return nullptr;
    const std::string& layout = config->allowedLayouts().front();
    if (layout == KRXAppHeaderLayoutDivider) return buildDividerHeader(element, control, config);
    if (layout == KRXAppHeaderLayoutShowcase) return buildShowcaseHeader(element, control, config);
    if (layout != KRXAppHeaderLayoutMain) return nullptr;
    auto header = reuseOrMake<GXHeaderControl>(control);
    auto theme = GXThemeInfo::sharedTheme();
    header->setAttributedTitle(convert(textOf(*element, "title"), theme->menuTitleTextAttributes(), config->titleConfiguration()));
    header->setAttributedSubtitle(
        convert(textOf(*element, "subtitle"), theme->menuTitleSubtextAttributes(), config->subtitleConfiguration()));
    header->setAccessibilityLabel(element->accessibilityText());
    return header;
}

// The lockup's own text, else its picture's and title's, a pause, and what is said after them.
std::string lockupLabel(const LKViewElement& lockup, const pf::Ref<LKViewElement>& image,
                        const pf::Ref<LKViewElement>& title, const pf::Ref<LKViewElement>& after) {
    // Text given on the lockup replaces the whole composed label. Otherwise a picture "Cover", a
    // title "Song" and a subtitle "Artist" are joined as Cover, Song, pause, Artist, with empty
    // parts left out. The pause is added even when nothing follows it.
    std::string label = lockup.accessibilityText();
    if (!label.empty()) return label;
    std::vector<std::string> parts;
    for (std::string part : {accessibilityOf(image), accessibilityOf(title)})
        if (!part.empty()) parts.push_back(part);
    parts.push_back(KRXAppSpeechPause);
    if (std::string part = accessibilityOf(after); !part.empty()) parts.push_back(part);
    return GXAXJoinLabels(parts);
}

Control buildPosterLockup(const Element& element, const pf::Ref<KRXLockupConfiguration>& config) {
    auto theme = GXThemeInfo::sharedTheme();
    auto title = textOf(*element, "title");
    auto subtitle = textOf(*element, "subtitle");
    const int32_t titleLines = linesFor(config->titleConfiguration(), title);
    // The poster gets its second line unless the configuration sets the subtitle to 0 lines and
    // the element has no subtitle that allows any. An open count of -1 is not 0, so it makes a
    // two-line poster even without a subtitle.
    const bool twoLine = config->subtitleConfiguration()->maxLines() != 0 || (subtitle && subtitle->maxLines() != 0);
    const pf::Value titleAttributes =
        twoLine ? theme->twoLinePosterTitleTextAttributes() : theme->normalPosterTitleTextAttributesWithWordWrap(false);
    // The poster starts out with nulls because its texts and image are set below, once they have
    // been converted.
    auto poster = twoLine ? GXPosterControl::twoLinePosterButtonWithImageProxyTitleSubtitle(nullptr, nullptr, nullptr)
                          : GXPosterControl::posterButtonWithImageProxyTitle(nullptr, nullptr);
    poster->setTitle(convert(title, titleAttributes, config->titleConfiguration()));
    // The break mode is changed only for titles of more than one line; a single-line title keeps
    // the poster's own.
    if (titleLines > 1) poster->setTitleBreakMode(1);
    poster->setSubtitle(convert(subtitle, theme->twoLinePosterSubtitleTextAttributes(), config->subtitleConfiguration()));
    poster->setTitleVerticalOffset(config->titleOffset());
    poster->setReflectionAmount(config->reflectionAmount());
    poster->setReflectionBaseline(config->reflectionBaseline());

    auto image = pf::dynamicCast<LKImageElement>(element->elementForProperty("image"));
    if (image) {
        pf::IRef<GXImageProxy> proxy;
        pf::Ref<KRXImage> placeholder;
        // Both proxy and placeholder are wanted here, but no size, because nothing in this builder
        // lays the picture out by its own measure.
        toImageProxyWithImageConfigurationImageProxyOutPlaceholderImageSize(*image, config->imageConfiguration().get(),
                                                                            &proxy, &placeholder, nullptr);
        poster->setImageProxy(proxy);
        poster->setDefaultImage(placeholder);
        if (auto border = KRXAppColorFromKitColor(image->valueForProperty("borderColor"))) poster->setPosterBorderColor(border);
        if (image->valueForProperty("fill").intValue() == 1) poster->setCropAndFill(true);
        // Reflection has to be asked for by the image: without "reflect" the gradient factor is 0,
        // whatever amount the configuration set above.
        if (!image->boolForProperty("reflect")) poster->setReflectionGradientFactor(0);
    }
    if (title) {
        if (auto alignment = frameworkAlignment(title->alignment())) poster->setTitleAlignment(*alignment);
    }
    if (auto ordinal = textOf(*element, "ordinal")) {
        // An ordinal that is not a whole number is left out rather than shown as some default.
        if (auto number = lk::parseInteger(ordinal->string())) poster->setOrdinal(int32_t(*number));
    }
    // The sense is reversed between markup and control. Only a value that parses as true limits
    // titles to focus; one that does not parse counts as false and keeps them shown.
    poster->setAlwaysShowTitles(!lk::parseBoolean(element->attributeValueForName("showTitlesOnFocus").value_or("")).value_or(false));
    poster->setAccessibilityLabel(lockupLabel(*element, image, title, subtitle));
    setAppEventDelegate(*poster, element);
    return poster;
}

// Unlike a poster, a tile can be kept across updates. Its size comes from the configuration, so it
// does not depend on the picture having arrived.
Control buildTileLockup(const Element& element, const Control& control, const pf::Ref<KRXLockupConfiguration>& config) {
    auto tile = reuseOrMake<GXAsyncImageControl>(control);
    auto image = pf::dynamicCast<LKImageElement>(element->elementForProperty("image"));
    if (image) {
        pf::IRef<GXImageProxy> proxy;
        pf::Ref<KRXImage> placeholder;
        toImageProxyWithImageConfigurationImageProxyOutPlaceholderImageSize(*image, config->imageConfiguration().get(),
                                                                            &proxy, &placeholder, nullptr);
        tile->setImageProxy(proxy);
        tile->setDefaultImage(placeholder);
    }
    tile->setUseLoadingSpinner(false);
    tile->setUseLoadFailureImage(false);
    tile->setPreferredImageSize(config->imageConfiguration()->normalizedPreferredSize());
    tile->setAcceptsFocus(true);
    auto title = textOf(*element, "title");
    tile->setMaxTitleLines(linesFor(config->titleConfiguration(), title));
    // The title offset is a fraction of the bounding box height, rounded down to a whole point
    // before it is normalised: a height of 250 and an offset of 0.05 give 12.5, so 12.
    const double offset = std::floor(config->boundingBoxHeight() * config->titleOffset());
    tile->setDisplaysTitleOnlyOnFocus(
        lk::parseBoolean(element->attributeValueForName("showTitlesOnFocus").value_or("")).value_or(false));
    tile->setTitleUnderImageBaseline(true);
    tile->setTitleInsetWidthOffsetHeight(
        convert(title, GXThemeInfo::sharedTheme()->normalPosterTitleTextAttributesWithWordWrap(false), config->titleConfiguration()),
        0, float(KRXNormFromHeight(offset, kKRXReferenceResolutionScreen)));
    setAppEventDelegate(*tile, element);
    std::string label = element->accessibilityText();
    // The fallback label joins picture and title directly, without the speech pause that posters
    // get.
    if (label.empty()) label = GXAXJoinLabels(accessibilityOf(image), accessibilityOf(title));
    tile->setAccessibilityLabel(label);
    return tile;
}

// The outer view may be kept, but its image view and description view are made again on each
// update, so nothing set on the old ones carries over.
Control buildShowcaseLockup(const Element& element, const Control& control,
                            const pf::Ref<KRXLockupConfiguration>& config) {
    auto showcase = reuseOrMake<KRXShowcaseView>(control);
    auto description = textOf(*element, "descriptionText");
    auto image = pf::dynamicCast<LKImageElement>(element->elementForProperty("image"));
    auto imageView = pf::make<GXAsyncImageControl>();
    if (image) {
        pf::IRef<GXImageProxy> proxy;
        // Neither a configuration nor a placeholder is passed, since the default image below fills
        // the place until the picture is there.
        toImageProxyWithImageConfigurationImageProxyOutPlaceholderImageSize(*image, nullptr, &proxy, nullptr, nullptr);
        imageView->setImageProxy(proxy);
    }
    imageView->setUseLoadingSpinner(false);
    imageView->setUseLoadFailureImage(false);
    imageView->setPreferredImageSize(config->imageConfiguration()->normalizedPreferredSize());
    imageView->setDefaultImage(
        KRXResourceImageProxy::imageProxyWithImageNameImageType("Placeholder1x1", "png")->imageForImageSize(GXImageSizeDefault));
    imageView->setDefaultImageContentMode(0);
    showcase->setImageView(imageView);

    auto view = pf::make<KRXShowcaseDescriptionView>();
    view->setTitle(convert(textOf(*element, "title"), KRXShowcaseDescriptionView::defaultTitleAttributes(),
                           config->titleConfiguration()));
    // The lockup's subtitle configuration governs the description here, for the line count as well
    // as the attributes. In a showcase header the description has a configuration of its own.
    view->setMaxDescriptionLines(linesFor(config->subtitleConfiguration(), description));
    view->setDescriptionStr(
        convert(description, KRXShowcaseDescriptionView::defaultDescriptionAttributes(), config->subtitleConfiguration()));
    showcase->setDescriptionView(view);
    showcase->setAccessibilityLabel(lockupLabel(*element, image, textOf(*element, "title"), description));
    return showcase;
}

Control buildLockup(const Element& element, const Control& control, bool) {
    auto config = KRXAppControlConfigurationFactory::sharedInstance()->lockupConfigurationForViewElement(element);
    // Without a configuration the layout is unknown and no control can be chosen; a layout that
    // none of the tests below names also ends in null.
    if (!config) return nullptr;
    // Posters are made afresh each time; a banner shows its lockup as a stamp of its own.
    if (config->layout() == KRXAppLockupLayoutPoster) return buildPosterLockup(element, config);
    if (config->layout() == KRXAppLockupLayoutTile) return buildTileLockup(element, control, config);
    if (config->layout() == KRXAppLockupLayoutShowcase) return buildShowcaseLockup(element, control, config);
    return nullptr;
}

// The current control is ignored, so each update yields a new text control.
Control buildMenuItem(const Element& element, const Control&, bool) {
    auto text = pf::make<GXTextControl>();
    // These are base attributes: a colour or alignment on the title replaces the entries here, and
    // a title allowed more than one line wraps by words instead of being cut at its end.
    const pf::Value attributes = pf::Value::dictionary({
        {GXFontPointSizeKey, 21},
        {GXFontNameKey, GXFontNameForStyle(0)},
        {GXLineBreakModeKey, kGXStoredLineBreakTruncateTail},
        {GXTextAlignmentKey, kGXStoredTextAlignmentCenter},
        {PFForegroundColorKey, pf::Ref<PFColor>(GXColorWhite())},
        {GXShadowOffsetKey, pf::Value::dictionary({{"width", 0.0}, {"height", 0.0}})},
    });
    text->setAttributedString(convert(textOf(*element, "title"), attributes));
    text->setAcceptsFocus(true);
    setAppEventDelegate(*text, element);
    return text;
}

// Pairs the name in a decoration image's resource URL with the number GXMenuItem takes for that
// accessory. The name must match exactly; one that is not listed adds no accessory.
struct AccessoryRow {
    std::string_view resource;
    int32_t type;
};

constexpr AccessoryRow kAccessories[] = {
    {"arrow", 1}, {"shuffle", 2}, {"refresh", 3}, {"paired", 4}, {"lock", 5}, {"video", 10}, {"audio", 16}, {"cloud", 18},
};

Control buildListItemLockup(const Element& element, const Control& control, bool) {
    auto item = reuseOrMake<GXMenuItem>(control);
    auto theme = GXThemeInfo::sharedTheme();
    auto config = KRXAppControlConfigurationFactory::sharedInstance()->listItemLockupConfigurationForViewElement(element);
    const auto images = element->elementsForProperty("images");
    auto title = textOf(*element, "title");
    // Items with images get the bold title attributes. The presence of entries decides this, even
    // if the first one turns out not to be an image element.
    item->setAttributedText(
        convert(title, images.empty() ? theme->menuItemTextAttributes() : theme->menuItemBoldTextAttributes()));
    item->setDetailedAttributedText(convert(textOf(*element, "subtitle"), theme->menuItemDetailedTextAttributes()));
    item->setRightJustifiedAttributedText(convert(textOf(*element, "decorationLabel"), theme->menuItemRightTextAttributes()));

    // Only the first entry is used as the picture, and it is skipped if it is no image element.
    if (auto image = images.empty() ? nullptr : pf::dynamicCast<LKImageElement>(images.front())) {
        pf::IRef<GXImageProxy> proxy;
        pf::Ref<KRXImage> placeholder;
        pf::Size size;
        toImageProxyWithImageConfigurationImageProxyOutPlaceholderImageSize(
            *image, config ? config->imageConfiguration().get() : nullptr, &proxy, &placeholder, &size);
        item->setImageProxyShouldCropAndFill(proxy, image->valueForProperty("fill").intValue() == 1);
        item->setDefaultImageContentMode(0);
        item->setDefaultImage(KRXResourceImageProxy::imageProxyWithImageNameImageType("Placeholder1x1", "png")
                                  ->imageForImageSize(GXImageSizeDefault));
        // The element's placeholder is used just for its shape, as the default image is already
        // set to the square one. It takes precedence over the picture's size: a placeholder of 160
        // by 90 gives a ratio of about 1.78. The height checks keep the division away from zero.
        if (placeholder) {
            const pf::Rect bounds = placeholder->pixelBounds();
            if (bounds.size.height > 0) item->setImageAspectRatio(float(bounds.size.width / bounds.size.height));
        } else if (size.width > 0 && size.height > 0) {
            item->setImageAspectRatio(float(size.width / size.height));
        }
    }

    // A kept item still has the accessories of its last update, so they are removed first;
    // otherwise they would pile up with each pass.
    item->removeAllAccessories();
    for (const auto& decoration : element->elementsForProperty("decorationImages")) {
        auto image = pf::dynamicCast<LKImageElement>(decoration);
        // Decorations are recognised by resource name alone, so images with ordinary URLs are
        // passed over.
        if (!image || !krx_isResourceURL(image->url())) continue;
        const std::string name = krx_resourceName(image->url());
        for (const auto& row : kAccessories)
            if (row.resource == name) item->addAccessoryOfType(row.type);
    }
    if (title) item->setIconTintColor(KRXAppColorFromKitColor(title->valueForProperty("color")));
    // Without a configuration no measure is forced on the item. The bounding box gives the height
    // of the whole row, and the content height is the part the picture is centred in.
    if (config) {
        const double contentHeight = config->contentHeight();
        const double imageHeight = config->imageConfiguration()->preferredSize().height;
        item->setForcedHeight(float(config->boundingBoxHeight()));
        item->setForcedContentHeight(float(contentHeight));
        item->setImageHeight(float(imageHeight));
        // Centres the picture in whole points, rounding down: content of 80 and a picture of 61
        // leave 19, so the inset is 9. A picture taller than the content gets 0 instead of a
        // negative inset.
        if (imageHeight > 0) item->setImageInset(float(std::max(0.0, std::floor((contentHeight - imageHeight) / 2))));
    }
    item->setForceCenteredIconLayout(true);
    item->setIconsTrailText(true);
    setAppEventDelegate(*item, element);
    return item;
}

Control buildButton(const Element& element, const Control& control, bool) {
    KRXAppButtonMakerInterface* maker = KRXAppButtonMakerInterface::shared();
    // Buttons come from a maker that is installed separately. With none installed, or when it
    // returns nothing, the element has no control.
    if (!maker) return nullptr;
    auto current = pf::dynamicCast<GXControl>(control);
    // The maker decides whether the current control is one of its buttons, as the concrete class
    // is not known here. The text is also set through the maker for the same reason.
    pf::Ref<GXControl> button = current && maker->isButton(*current) ? current : maker->makeButton();
    if (!button) return nullptr;
    maker->setAttributedText(*button, convert(textOf(*element, "text"), maker->defaultTextAttributes()));
    setAppEventDelegate(*button, element);
    return button;
}

// A controller of the class given, reused when the current control is one, updated with the
// element.
template <typename T> Control updatedController(const Element& element, const Control& control) {
    // A new controller and a kept one take the same path: both are updated with the element before
    // being returned, so the caller never gets an unfilled one.
    auto controller = reuseOrMake<T>(control);
    controller->updateWithViewElement(element);
    return controller;
}

Control buildGrid(const Element& element, const Control& control, bool) {
    // The paging flag selects the controller class, and the current controller is kept only if it
    // fits that class. Changing the flag can therefore replace the controller along with its
    // state.
    if (element->boolForProperty("isPaged")) return updatedController<KRXPagedGridViewController>(element, control);
    return updatedController<KRXGridViewController>(element, control);
}

// Stack and gallery templates share one screen.
Control buildStackTemplate(const Element& element, const Control& control, bool) {
    return updatedController<KRXStackTemplateController>(element, control);
}

Control buildMainTemplate(const Element& element, const Control& control, bool) {
    return updatedController<KRXMainTemplateController>(element, control);
}

Control buildShowcaseTemplate(const Element& element, const Control& control, bool) {
    return updatedController<KRXShowcaseTemplateController>(element, control);
}

Control buildPlaylist(const Element& element, const Control& control, bool) {
    return updatedController<KRXAppPlayerViewController>(element, control);
}

Control buildSlideshow(const Element& element, const Control& control, bool) {
    return updatedController<KRXAppSlideShowViewController>(element, control);
}

Control buildShelf(const Element& element, const Control& control, bool) {
    return updatedController<KRXShelfViewController>(element, control);
}

// The list template and the list refresh fully when the factory rebuilds or made them just now.
template <typename T> Control refreshedController(const Element& element, const Control& control, bool rebuild) {
    auto controller = pf::dynamicCast<T>(control);
    // Whether the controller is new must be noted before it is made, since the pointer is set
    // afterwards. A new one is refreshed fully even when `rebuild` is false; a kept one only when
    // it is true.
    const bool made = !controller;
    if (made) controller = pf::make<T>();
    controller->updateWithViewElementForceRefresh(element, rebuild || made);
    return controller;
}

Control buildListTemplate(const Element& element, const Control& control, bool rebuild) {
    return refreshedController<KRXListTemplateController>(element, control, rebuild);
}

Control buildList(const Element& element, const Control& control, bool rebuild) {
    return refreshedController<KRXListViewController>(element, control, rebuild);
}

// The carousel keeps the layout of its current controller while that is still allowed, else
// takes the first allowed one; a carousel outside a showcase or stack template has none.
Control buildCarousel(const Element& element, const Control& control, bool) {
    auto config = KRXAppControlConfigurationFactory::sharedInstance()->carouselConfigurationForViewElement(element);
    if (!config || config->allowedLayouts().empty()) return nullptr;
    const auto& allowed = config->allowedLayouts();
    std::string layout;
    // The class of the current controller is the only record of the layout in use. A control of
    // any other class leaves the name empty, which leads to the first allowed layout.
    if (pf::dynamicCast<KRXCarouselViewController>(control)) layout = KRXAppCarouselLayoutOriginal;
    else if (pf::dynamicCast<KRXOneupViewController>(control)) layout = KRXAppCarouselLayoutOneup;
    else if (pf::dynamicCast<KRXCoverflowViewController>(control)) layout = KRXAppCarouselLayoutCoverflow;
    // With coverflow and oneup allowed and a oneup controller current, oneup stays although
    // coverflow comes first. If only coverflow is allowed, the carousel changes to it.
    if (layout.empty() || std::find(allowed.begin(), allowed.end(), layout) == allowed.end()) layout = allowed.front();
    if (layout == KRXAppCarouselLayoutOriginal) return updatedController<KRXCarouselViewController>(element, control);
    if (layout == KRXAppCarouselLayoutCoverflow) return updatedController<KRXCoverflowViewController>(element, control);
    // The oneup controller is handled apart because its update also takes the transition from the
    // configuration.
    if (layout == KRXAppCarouselLayoutOneup) {
        auto oneup = reuseOrMake<KRXOneupViewController>(control);
        oneup->updateWithViewElementTransitionMode(element, config->oneupTransition());
        return oneup;
    }
    return nullptr;
}

// The class is held as a function to call, so the table can be a compile-time constant and the
// class objects are fetched only at lookup. All builders share one signature, which is why some
// leave the control or the flag unnamed.
struct BuilderRow {
    const LKViewElementClass& (*elementClass)();
    Control (*build)(const Element& element, const Control& control, bool rebuild);
};

// To support another element, add its class and builder here; both functions below read this
// table, so they cannot disagree about what is covered.
constexpr BuilderRow kBuilders[] = {
    {&LKLoadingTemplate::elementClass, &buildLoadingTemplate},
    {&LKDialogTemplate::elementClass, &buildDialogTemplate},
    {&LKMenuBarElement::elementClass, &buildMenuBar},
    {&LKDocumentBannerElement::elementClass, &makeDocumentBannerControlUsingControlForceRefresh},
    {&LKHeaderElement::elementClass, &buildHeader},
    {&LKLockupElement::elementClass, &buildLockup},
    {&LKMenuItemElement::elementClass, &buildMenuItem},
    {&LKListItemLockupElement::elementClass, &buildListItemLockup},
    {&LKButtonElement::elementClass, &buildButton},
    {&LKGridElement::elementClass, &buildGrid},
    {&LKShelfElement::elementClass, &buildShelf},
    {&LKListTemplate::elementClass, &buildListTemplate},
    {&LKListElement::elementClass, &buildList},
    {&LKStackTemplate::elementClass, &buildStackTemplate},
    {&LKGalleryTemplate::elementClass, &buildStackTemplate},
    {&LKMainTemplate::elementClass, &buildMainTemplate},
    {&LKCarouselElement::elementClass, &buildCarousel},
    {&LKShowcaseTemplate::elementClass, &buildShowcaseTemplate},
    {&LKPlaylistElement::elementClass, &buildPlaylist},
    {&LKSlideshowElement::elementClass, &buildSlideshow},
    {&LKActivityIndicatorElement::elementClass, &buildActivityIndicator},
};

}  // namespace

// Tells whether a class has a builder without running it. A true answer does not promise a
// control, as a builder may still return null, for instance for a header without a layout.
bool hasControlBuilder(const LKViewElement& element) {
    return KRXRowForElementClass(kBuilders, element.viewElementClass()) != nullptr;
}

pf::Ref<pf::Object> makeControlUsingControlForceRefresh(const pf::Ref<LKViewElement>& element,
                                                        const pf::Ref<pf::Object>& control, bool rebuild) {
    // A null element and a class without a row both give null. The current control and the flag go
    // to the builder untouched, and it alone decides what is reused.
    const BuilderRow* row = element ? KRXRowForElementClass(kBuilders, element->viewElementClass()) : nullptr;
    return row ? row->build(element, control, rebuild) : nullptr;
}
