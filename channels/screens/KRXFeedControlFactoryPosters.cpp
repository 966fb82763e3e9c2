// The poster makers: each kind makes or refreshes a poster, runs the common set-up, sets its own
// geometry and finishes with the common step; and the preferred heights of the kinds whose height
// depends on the poster's data, so that grids and shelves size their rows before any poster is
// made.

#include "channels/pages/KRXFeedPosterElement.h"
#include "channels/pages/KRXFeedSnipeElement.h"
#include "channels/screens/GXAdornedPosterControl.h"
#include "channels/screens/GXPosterSuperShowcaseOverlayControl.h"
#include "channels/screens/KRXFeedOverlayElement.h"
#include "channels/screens/KRXFeedSuperShowcasePosterAdornmentElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXFeedMakerValues.h"
#include "channels/screens/KRXFeedVideoCacheMonitor.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXAutoScrollingTextControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXPillView.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/foundation/CollectionGXAdditions.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>
#include <iterator>
#include <optional>
#include <string>

namespace {

using F = KRXFeedControlFactory;

// What the heights depend on, from either form of a page.
struct PosterShape {
    // Just the facts that change a height. All start false, which is the plain poster without a
    // subtitle.
    bool featured = false, related = false, topShelf = false, hasSubtitle = false;
};

// Nothing comes back for an element that is no poster, and the height functions turn that into 0.
std::optional<PosterShape> shapeOf(KRXFeedElement& element) {
    auto* poster = dynamic_cast<KRXFeedPosterElement*>(&element);
    if (!poster) return std::nullopt;
    // An empty subtitle counts as none, so it reserves no second line.
    return PosterShape{poster->featured(), poster->related(), poster->topShelf(),
                       poster->subtitle() && !poster->subtitle()->empty()};
}

std::optional<PosterShape> shapeOf(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return std::nullopt;
    const pf::Value& subtitle = dictionary["subtitle"];
    // A subtitle that is not a string counts as none, as an empty one does.
    return PosterShape{dictionary["is-featured"].boolValue(), dictionary["related"].boolValue(),
                       dictionary["is-top-shelf"].boolValue(), subtitle.isString() && !subtitle.stringValue().empty()};
}

// A height of the 1920 x 1080 layout space in screen points, to a thousandth of a point: the
// registry keeps the whole points, and 378 must stay 252 at 720 lines (not 251.999…).
pf::Value layoutSpace(double height) {
    const double points = KRXNormToHeight(KRXNormFromHeight(height, kKRXReferenceResolution1080));
    return pf::Value(std::round(points * 1000) / 1000);
}
// Used for the featured and related sizes. It scales through the theme's own scaling and, unlike
// layoutSpace, does not round.
pf::Value scaled(double height) { return pf::Value(double(GXScaleHeightToScreen(float(height)))); }
// The answer for data that is no poster. It is an integer zero, where the real heights are
// floating-point values.
pf::Value none() { return pf::Value(int64_t(0)); }

// Depends on the template of the page being built, so a square poster's height must be asked for
// while that page is current.
bool inListScrollerSplit() {
    const std::optional<std::string>& name = F::currentTemplateName();
    return name == "list-scroller-split" || name == "listScrollerSplit";
}

// The first match wins: a featured poster is 107 high even if it is also related, and the subtitle
// counts only for a poster that is neither.
pf::Value movieHeight(const std::optional<PosterShape>& shape) {
    if (!shape) return none();
    if (shape->featured) return scaled(107);
    if (shape->related) return scaled(177);
    // The subtitle line takes 22 units: 378 with it, 356 without.
    return layoutSpace(shape->hasSubtitle ? 378 : 356);
}

pf::Value squareHeight(const std::optional<PosterShape>& shape) {
    if (!shape) return none();
    if (shape->featured) return scaled(107);
    if (shape->related) return scaled(177);
    // Square posters in the split list are 56 units taller, 433 against 377. kindGeometry gives
    // the same template its own title offset and reflection, so the two belong together.
    return layoutSpace(inListScrollerSplit() ? 433 : 377);
}

pf::Value sixteenByNineHeight(const std::optional<PosterShape>& shape) {
    if (!shape) return none();
    // Related and top-shelf posters are 35 units lower than the plain 298. Being featured makes no
    // difference for this shape.
    return layoutSpace(shape->related || shape->topShelf ? 263 : 298);
}

pf::Value fourByThreeHeight(const std::optional<PosterShape>& shape) {
    if (!shape) return none();
    // The same 35 units as for 16 by 9 separate the two heights, 335 and 300.
    return layoutSpace(shape->related || shape->topShelf ? 300 : 335);
}

}  // namespace

// These answer from the page data alone, and each shares its rule between the element and the
// dictionary form, so both forms of a page get equal row heights.
pf::Value F::_moviePosterHeight(KRXFeedElement& element) { return movieHeight(shapeOf(element)); }
pf::Value F::_moviePosterHeight(const pf::Value& dictionary) { return movieHeight(shapeOf(dictionary)); }
pf::Value F::_squarePosterHeight(KRXFeedElement& element) { return squareHeight(shapeOf(element)); }
pf::Value F::_squarePosterHeight(const pf::Value& dictionary) { return squareHeight(shapeOf(dictionary)); }
pf::Value F::_16By9PosterHeight(KRXFeedElement& element) { return sixteenByNineHeight(shapeOf(element)); }
pf::Value F::_16By9PosterHeight(const pf::Value& dictionary) { return sixteenByNineHeight(shapeOf(dictionary)); }
pf::Value F::_4By3PosterHeight(KRXFeedElement& element) { return fourByThreeHeight(shapeOf(element)); }
pf::Value F::_4By3PosterHeight(const pf::Value& dictionary) { return fourByThreeHeight(shapeOf(dictionary)); }

// Blur 5 of the layout space, black, no offset.
pf::Value KRXFeedStandardTextShadow(double alpha) {
    // The blur is scaled to the screen, 5 units becoming 3.333 points at 720 lines, while the
    // alpha is the caller's. With zero offset the shadow spreads evenly round the letters and
    // works on any side.
    return pf::Value::dictionary(
        {{GXShadowBlurAmountKey, KRXNormToHeight(KRXNormFromHeight(5, kKRXReferenceResolution1080))},
         {GXShadowColorKey, pf::Value(pf::Ref<pf::Object>(PFColor::colorWithRGBA(0, 0, 0, alpha)))},
         {GXShadowOffsetKey, pf::Value::dictionary({{"width", 0.0}, {"height", 0.0}})}});
}

// MARK: Making and refreshing posters

namespace {

// What a poster reads, from either form of a page.
struct PosterData {
    // The page's own value. finalizePoster reads the video asset IDs out of it, and makeOrRefresh
    // logs it on a style mismatch.
    pf::Value object;
    KRXFeedPosterElement* element = nullptr;  // null for a dictionary
    bool featured = false, related = false, alwaysShowTitles = false, onlySubtitlesWhenFocused = false;
    // The defaults matter for dictionaries, which do not fill outline, adorned, reflection or
    // acceptsFocus: such posters have a border and a reflection, take the focus and are not
    // adorned.
    bool outline = true, topShelf = false, adorned = false, reflection = true, acceptsFocus = true;
    std::optional<std::string> title, subtitle, contentMode;
    std::string titleAlignment = "center";
    // Zero when the page gives none; both are passed to the poster as they are.
    int64_t ordinal = 0, badgeCount = 0;
    pf::Ref<GXURLImageProxy> artwork;
    // Kept as a spec, unlike the artwork, and loaded by the maker, since what happens without one
    // differs by kind: a placeholder, or nothing.
    pf::Value defaultImageSpec;
    // Null for dictionaries, which do not name these pictures.
    pf::Ref<GXURLImageProxy> uberImage, uberTitleImage, uberDecoratorImage;
    bool hideUberTitle = false, hideUberSubtitle = false;

    // An empty title counts as missing for layout and style choices, even though the optional
    // holds a value and setTitles still passes it on.
    bool hasTitle() const { return title && !title->empty(); }
    bool hasSubtitle() const { return subtitle && !subtitle->empty(); }
};




// Keeps null specs away from the image maker, so a missing picture becomes a null proxy.
pf::Ref<GXURLImageProxy> specProxy(const pf::Value& spec) {
    return spec.isNull() ? nullptr : imageProxyForImageSpec(spec);
}

// The same contract as the row data: nothing for an element that is no poster, which makes the
// makers answer null and the updaters return the control unchanged.
std::optional<PosterData> posterData(KRXFeedElement& element) {
    auto* poster = dynamic_cast<KRXFeedPosterElement*>(&element);
    if (!poster) return std::nullopt;
    PosterData data;
    data.object = pf::Value(pf::Ref<pf::Object>(poster));
    data.element = poster;
    data.featured = poster->featured();
    data.related = poster->related();
    data.alwaysShowTitles = poster->alwaysShowTitles();
    data.onlySubtitlesWhenFocused = poster->onlyShowSubtitlesWhenFocused();
    data.outline = poster->showOutline();
    data.topShelf = poster->topShelf();
    data.adorned = poster->adorned();
    data.reflection = poster->showReflection();
    data.acceptsFocus = poster->acceptsFocus();
    data.title = poster->title();
    data.subtitle = poster->subtitle();
    data.contentMode = poster->contentMode();
    data.titleAlignment = poster->titleAlignment();
    data.ordinal = poster->ordinal();
    data.badgeCount = poster->badgeCount();
    pf::Value artwork = KRXFeedImageURLSpec(poster->image());
    // The artwork's proxy is made here even for a refresh. setupPoster compares its URL with the
    // current one and drops the new proxy if they match.
    data.artwork = artwork.isNull() ? nullptr : imageProxyForURLString(artwork);
    data.defaultImageSpec = KRXFeedImageURLSpec(poster->defaultImage());
    data.uberImage = specProxy(KRXFeedImageURLSpec(poster->uberImage()));
    data.uberTitleImage = specProxy(KRXFeedImageURLSpec(poster->uberTitleImage()));
    data.uberDecoratorImage = specProxy(KRXFeedImageURLSpec(poster->uberDecoratorImage()));
    data.hideUberTitle = poster->hideUberTitle();
    data.hideUberSubtitle = poster->hideUberSubtitle();
    return data;
}

// Fields without a key here keep the defaults of PosterData, so a dictionary poster has no
// overlay, snipe, adornment or uber pictures.
std::optional<PosterData> posterData(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return std::nullopt;
    PosterData data;
    data.object = dictionary;
    data.featured = dictionary["is-featured"].boolValue();
    data.related = dictionary["related"].boolValue();
    data.alwaysShowTitles = dictionary["show-all-titles"].boolValue();
    data.onlySubtitlesWhenFocused = dictionary["show-all-titles-on-selection"].boolValue();
    data.topShelf = dictionary["is-top-shelf"].boolValue();
    data.title = KRXFeedStringForKey(dictionary, "title");
    data.subtitle = KRXFeedStringForKey(dictionary, "subtitle");
    data.contentMode = KRXFeedStringForKey(dictionary, "content-mode");
    data.ordinal = KRXFeedIntegerForKey(dictionary, "ordinal");
    data.badgeCount = KRXFeedIntegerForKey(dictionary, "number-badge-count");
    data.artwork = specProxy(dictionary["image"]);
    data.defaultImageSpec = dictionary["default-image"];
    return data;
}


// An empty text has no character at index 0 to ask, so it gives an empty dictionary, as a missing
// text does.
pf::Value attributesOf(const pf::AttributedString* text) {
    return text && !text->string().empty() ? text->attributesAtIndex(0) : pf::Value::dictionary();
}

void setTitles(GXPosterControl& poster, const PosterData& data) {
    const std::string* title = data.title ? &*data.title : nullptr;
    const std::string* subtitle = data.subtitle ? &*data.subtitle : nullptr;
    // Plain texts go in first, so that the poster gives them attributes of its own; the adorned
    // branch below reads those back and extends them. Null stands for an absent text.
    poster.setNonAttributedTitle(title);
    poster.setNonAttributedSubtitle(subtitle);
    // Adorned posters get a shadow on both texts. An empty text is skipped, having no attributes
    // to start from.
    if (!data.adorned) return;
    if (data.hasTitle())
        poster.setTitle(pf::make<pf::AttributedString>(
            *data.title, dictionaryByReplacingEntriesFromDictionary(attributesOf(poster.title()), KRXFeedStandardTextShadow())));
    if (data.hasSubtitle()) {
        pf::Value extra = KRXFeedStandardTextShadow();
        // The subtitle is also turned white, while the title keeps the colour the poster gave it.
        extra.setObjectForKey(pf::Value(pf::Ref<pf::Object>(pf::Ref<PFColor>(GXColorWhite()))), PFForegroundColorKey);
        poster.setSubtitle(pf::make<pf::AttributedString>(
            *data.subtitle, dictionaryByReplacingEntriesFromDictionary(attributesOf(poster.subtitle()), extra)));
    }
}


// A picture of the page as an image control, loading from its URL.
pf::Ref<GXImageControl> imageControlForURL(const pf::Value& url) {
    // Null comes out for a missing URL and for a URL that yields no proxy, so callers test the
    // control alone.
    if (url.isNull()) return nullptr;
    pf::Ref<GXURLImageProxy> proxy = imageProxyForURLString(url);
    if (!proxy) return nullptr;
    auto control = GXImageControl::imageControl();
    control->setImageProxy(pf::IRef<GXImageProxy>(proxy));
    return control;
}

// The fallback serves both an absent colour and one that cannot be read as a colour.
pf::Ref<PFColor> colorOr(const std::optional<std::string>& text, pf::Ref<PFColor> fallback) {
    if (text)
        if (pf::Ref<PFColor> color = GXCreateColorFromRGBAString(*text)) return color;
    return fallback;
}

// Builds a new overlay control on each call, so a refresh replaces the overlay as a whole instead
// of adjusting the old one.
void setupOverlay(GXPosterControl& poster, KRXFeedOverlayElement& overlay, bool superShowcase) {
    pf::Ref<GXPosterOverlayControl> control = superShowcase ? pf::make<GXPosterSuperShowcaseOverlayControl>()
                                                            : pf::make<GXPosterOverlayControl>();
    const std::string position = overlay.position().value_or("");
    // Top is 1, right 2, left 4, and 3 stands for everything else, a missing or unknown position
    // included.
    const int32_t positionCode = position == "top" ? 1 : position == "right" ? 2 : position == "left" ? 4 : 3;
    // These defaults, flow 3 with centred text, hold for an overlay at the left or right side
    // whatever text alignment the page asks for.
    int32_t flow = 3, alignment = 2;
    const std::string textAlignment = overlay.textAlignment().value_or("");
    if (position != "right" && position != "left") {
        // A custom size outranks the text alignment: it takes flow 4 and stays centred even if the
        // page says left.
        if (overlay.size() == "custom")
            flow = 4;
        else if (textAlignment == "left")
            flow = 1, alignment = 0;
        else if (textAlignment == "right")
            flow = 2, alignment = 1;
    }
    control->setOverlayFlowMode(flow);
    control->setCoverPercentage(overlay.sizeAsPercentage());
    control->setClipsToBounds(true);

    // Taken from the flow and not from the size, so a side overlay of custom size is styled like
    // an ordinary one.
    const bool custom = flow == 4;
    bool showSubtitle = true;
    if (overlay.title()) {
        // The page's colour wins. Otherwise the title is white, fully opaque for custom and
        // super-showcase overlays and at 0.9 for the rest.
        pf::Ref<PFColor> color =
            colorOr(overlay.titleColor(), PFColor::colorWithRGBA(1, 1, 1, custom || superShowcase ? 1.0 : 0.9));
        // The custom look is tested before the super-showcase one, so a custom overlay has size 23
        // in both kinds of poster; the others have 25 and 20.
        control->setTitleWithAttributes(
            *overlay.title(), GXTextAttributesForFontStyle(custom ? 23 : superShowcase ? 25 : 20, 0, color.get(),
                                                           alignment, custom ? 1 : 3));
        // A title leaves room for a subtitle only in a large or custom overlay. With size small
        // and both texts given, only the title shows; without a title the subtitle shows at any
        // size.
        if (overlay.size() != "large" && !custom) showSubtitle = false;
    }
    if (overlay.subtitle() && showSubtitle) {
        // The fallback colour is an opaque grey for custom overlays and a translucent white for
        // the others, fainter on a super-showcase poster.
        pf::Ref<PFColor> fallback = custom ? PFColor::colorWithRGBA(0.522, 0.522, 0.522, 1.0)
                                           : PFColor::colorWithRGBA(1, 1, 1, superShowcase ? 0.5 : 0.75);
        pf::Ref<PFColor> color = colorOr(overlay.subtitleColor(), fallback);
        control->setSubtitleWithAttributes(
            *overlay.subtitle(), GXTextAttributesForFontStyle(custom ? 18 : superShowcase ? 22 : 16,
                                                              superShowcase ? 0 : 1, color.get(), alignment, 3));
    }
    const pf::Value badgeURL = KRXFeedImageURLSpec(overlay.badge());
    // A small overlay on a super-showcase poster goes without its badge, even if the page names
    // one.
    if (pf::Ref<GXImageControl> badge = imageControlForURL(badgeURL); badge && !(superShowcase && overlay.size() == "small")) {
        control->setBadge(badge);
        control->setBadgeName(badgeURL.stringValue());
    }
    // The picture wins over the colour: the colour is used only when no background control could
    // be made. The name records whichever was used, the URL or the colour's text.
    const pf::Value backgroundURL = KRXFeedImageURLSpec(overlay.backgroundImage());
    if (pf::Ref<GXImageControl> background = imageControlForURL(backgroundURL)) {
        control->setBackgroundImage(background);
        control->setBackgroundName(backgroundURL.stringValue());
    } else if (overlay.backgroundColor()) {
        control->setBackgroundColor(GXCreateColorFromRGBAString(*overlay.backgroundColor()));
        control->setBackgroundName(*overlay.backgroundColor());
    }
    const pf::Value imageURL = KRXFeedImageURLSpec(overlay.image());
    if (pf::Ref<GXImageControl> image = imageControlForURL(imageURL)) {
        control->setImage(image);
        control->setImageName(imageURL.stringValue());
    }
    // Handed over once it is complete, so the poster does not receive a half-filled overlay.
    poster.setImageOverlayWithPosition(control, positionCode);
}

pf::Ref<GXTextControl> adornmentText(const std::optional<std::string>& text, float size, int style, double alpha,
                                     int lineBreak) {
    // An absent text gives null, which setupAdornment passes on, so the poster hears about
    // adornments that are gone.
    if (!text) return nullptr;
    auto control = GXTextControl::textControl();
    // The shadow entries are laid over the font attributes, so the font, colour and alignment stay
    // and a shadow entry wins on a clash.
    pf::Value attributes = dictionaryByReplacingEntriesFromDictionary(
        GXTextAttributesForFontStyle(size, style, PFColor::colorWithRGBA(1, 1, 1, alpha).get(), 0, lineBreak),
        KRXFeedStandardTextShadow());
    control->setTextWithAttributes(*text, attributes);
    return control;
}

// Sets a picture directly, where imageControlForURL sets a proxy that loads it from its URL.
pf::Ref<GXImageControl> adornmentImage(const pf::Ref<KRXFeedImageElement>& image) {
    const pf::Value url = KRXFeedImageURLSpec(image);
    if (url.isNull()) return nullptr;
    auto control = GXImageControl::imageControl();
    control->setImage(imageForImageSpec(url));
    return control;
}

// The codes are 0 left, 1 right, 2 centre and 3 justified. An absent name matches none of them and
// takes the fallback, as an unknown one does.
int64_t feedTextAlignment(const std::optional<std::string>& name, int64_t fallback) {
    if (name == "left") return 0;
    if (name == "right") return 1;
    if (name == "center") return 2;
    if (name == "justified") return 3;
    return fallback;
}

// Calls each setter even when its part is missing, so a refreshed poster does not keep parts of
// the earlier adornment.
void setupAdornment(GXAdornedPosterControl& poster, KRXFeedSuperShowcasePosterAdornmentElement& adornment) {
    pf::Ref<GXTextControl> slug = adornmentText(adornment.slug(), 14.87f, 6, 0.6, 3);
    // The slug keeps its size of 14.87 however long it is; the title below may shrink instead.
    if (slug) slug->setAdjustsFontSizeToFitWidth(false);
    poster.setSlugAdornment(slug);
    pf::Ref<GXTextControl> title = adornmentText(adornment.title(), 35.2f, 2, 1.0, 1);
    if (title) {
        title->setAdjustsFontSizeToFitWidth(true);
        // The title may shrink to 0.52 of its size, from 35.2 down to about 18.3, and no further.
        // A shrunken title is centred vertically in its space.
        title->setMinimumScaleFactor(0.52f);
        title->setVerticallyCenterAdjustedText(true);
    }
    poster.setTitleAdornment(title);
    poster.setTitleImageAdornment(adornmentImage(adornment.titleImage()));
    pf::Ref<GXTextControl> body = adornmentText(adornment.body(), 14.87f, 0, 0.8, 1);
    if (body) {
        body->setAdjustsFontSizeToFitWidth(true);
        // A minimum scale of 1 leaves no room to shrink, so the body stays at 14.87 although
        // fitting is switched on. The action text below is set up the same way at 19.
        body->setMinimumScaleFactor(1.0f);
    }
    poster.setBodyAdornment(body);
    poster.setLogoImageAdornment(adornmentImage(adornment.logoImage()));
    pf::Ref<GXTextControl> action = adornmentText(adornment.actionText(), 19, 6, 1.0, 1);
    if (action) {
        action->setAdjustsFontSizeToFitWidth(true);
        action->setMinimumScaleFactor(1.0f);
    }
    poster.setActionTextAdornment(action);
    // Left-aligned when the page says nothing or names an unknown alignment.
    poster.setActionTextAlignment(feedTextAlignment(adornment.actionTextAlignment(), 0));
    const std::string justification = adornment.justification().value_or("");
    // Anything but top or bottom, a missing value included, is the middle.
    poster.setJustification(justification == "top" ? 0 : justification == "bottom" ? 2 : 1);
}

void setupSnipe(GXPosterControl& poster, KRXFeedSnipeElement& snipe) {
    auto pill = pf::make<KRXPillView>();
    pill->setTitle(snipe.title().value_or(""));
    // A title colour that is missing or cannot be read leaves the pill's own colour in place.
    if (snipe.titleColor())
        if (pf::Ref<PFColor> color = GXCreateColorFromRGBAString(*snipe.titleColor())) pill->setTitleColor(color);
    // Positions outside 0 to 3 are dropped, and the pill keeps the position it was made with.
    if (snipe.position() >= 0 && snipe.position() <= 3) pill->setPosition(snipe.position());
    // A token's place in this table is the colour code given to the pill: black-grad is 0, grey20
    // is 3, yellow-grad is 11. Reordering the table or inserting in the middle changes colours.
    static const char* const tokens[] = {"black-grad", "blue-grad",   "gold-grad", "grey20",   "grey80",    "lightblue-grad",
                                         "orange-grad", "red",        "red-grad",  "turquoise", "white-grad", "yellow-grad"};
    // No match means no call, so an unknown token leaves the pill's colour as it was made.
    for (int32_t color = 0; color < int32_t(std::size(tokens)); ++color)
        if (snipe.backgroundColorToken() == tokens[color]) pill->setColor(color);
    poster.setPillView(pill);
}

// The steps every kind shares.
void setupPoster(GXPosterControl& poster, const PosterData& data, bool superShowcase = false) {
    // Runs before the kind's own settings, several of which override values set here, such as the
    // title offset, the border width and the image cache. Only left and centre exist for titles:
    // any alignment other than left becomes 2.
    poster.setTitleAlignment(data.titleAlignment == "left" ? 0 : 2);
    setTitles(poster, data);
    poster.setTitleWidthScale(data.alwaysShowTitles ? 1.0 : 1.2);
    poster.setAlwaysShowTitles(data.alwaysShowTitles);
    poster.setOnlyShowSubtitlesWhenFocused(data.onlySubtitlesWhenFocused);
    // With an outline the poster's present width is written back, which changes nothing; without
    // one the border goes to 0. Showcase and user posters set a fixed width afterwards.
    poster.setPosterBorderWidth(data.outline ? poster.posterBorderWidth() : 0);
    poster.setNumberBadgeValue(data.badgeCount);
    // The same artwork again is not loaded again.
    auto* current = dynamic_cast<GXURLImageProxy*>(poster.imageProxy().get());
    // A current proxy that is not a URL proxy counts as different and is replaced. Missing artwork
    // passes null, so the old picture does not stay on a refreshed poster.
    if (!current || !data.artwork || current->url().absoluteString() != data.artwork->url().absoluteString())
        poster.setImageProxy(data.artwork ? pf::IRef<GXImageProxy>(data.artwork) : nullptr);
    // Switches the cache on and never off. makeOrRefresh turns it off again for adorned posters,
    // so that step must come later.
    if (!data.topShelf && !data.featured) poster.setEnableDecoratedImageCache(true);
    // Must come before makeOrRefresh asks the poster for cropAndFill to decide whether it needs an
    // aspect ratio.
    if (data.contentMode == "fill") poster.setCropAndFill(true);
    // A poster may have no title control, hence the test. The flag is passed either way, so a
    // refreshed poster that left the top shelf loses the mask.
    if (poster.titleControl()) poster.titleControl()->setUseAlphaFadeMask(data.topShelf);
    // A starting value, set afresh on each call. Kinds and cases that give no offset of their own
    // keep it, and the related movie poster adds to it.
    poster.setTitleVerticalOffset(data.related ? 0.0205 : 0.04);
    if (data.element) {
        if (data.element->overlay()) setupOverlay(poster, *data.element->overlay(), superShowcase);
        // Takes both halves: a control able to carry adornments and an element that has one.
        // Either alone is skipped silently.
        if (auto* adorned = dynamic_cast<GXAdornedPosterControl*>(&poster); adorned && data.element->adornment())
            setupAdornment(*adorned, *data.element->adornment());
        if (data.element->snipe()) setupSnipe(poster, *data.element->snipe());
    }
    poster.setOrdinal(int32_t(data.ordinal));
    // Focus is switched on here whatever the page says; a poster that must refuse it is dealt with
    // in finalizePoster.
    poster.setAcceptsFocus(true);
    if (!data.reflection) poster.setReflectionGradientFactor(0);
    // Under this setting the poster loads and lays out without animation. The layout is requested
    // at the end, after the common values have been set.
    if (KRXFeedControlFactory::config().posterLoadsWithoutAnimations) {
        poster.setIgnoreLoadAndDisplayOnDemandDisableAnimations(true);
        poster.setNeedsLayoutWithoutAnimations();
    }
}

void finalizePoster(GXPosterControl& poster, const PosterData& data, bool update) {
    // Has to be the last word on focus, because setupPoster and the showcase and user makers all
    // switch it on. The cursor is told to avoid the poster as well.
    if (data.element && !data.acceptsFocus) {
        poster.setAvoidsCursor(true);
        poster.setAcceptsFocus(false);
    }
    if (update) {
        // Observers get the poster itself as the notification's object. Returning here also keeps
        // a refresh from attaching a second monitor.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXFeedControlFactoryItemWasUpdated, &poster);
        return;
    }
    // Only posters made from a dictionary follow the video cache; without a monitor for its asset
    // IDs the poster is left as it is.
    if (data.element) return;
    auto monitor =
        KRXFeedVideoCacheMonitor::initWithPosterAssetIDs(&poster, KRXFeedVideoCacheMonitor::assetIDsOfDictionary(data.object));
    if (monitor) monitor->attachToControl();
}

// Absent texts are passed as pointers to an empty string, not as null. That string lives only
// until this function returns.
pf::Ref<GXPosterControl> makeButton(const PosterData& data, bool twoLine) {
    const std::string empty;
    const std::string* title = data.title ? &*data.title : &empty;
    const std::string* subtitle = data.subtitle ? &*data.subtitle : &empty;
    pf::IRef<GXImageProxy> proxy = data.artwork ? pf::IRef<GXImageProxy>(data.artwork) : nullptr;
    return twoLine ? GXPosterControl::twoLinePosterButtonWithImageProxyTitleSubtitle(proxy, title, subtitle)
                   : GXPosterControl::posterButtonWithImageProxyTitle(proxy, title);
}

// An absent value means leave what is set, and 0 is a real setting. Hence a reflection amount of 0
// removes the reflection, while a missing one keeps the poster's own.
void geometry(GXPosterControl& poster, std::optional<double> titleOffset, std::optional<double> amount,
              std::optional<double> baseline) {
    if (titleOffset) poster.setTitleVerticalOffset(*titleOffset);
    if (amount) poster.setReflectionAmount(*amount);
    if (baseline) poster.setReflectionBaseline(*baseline);
}

// The title again in the theme's poster title attributes.
void resetTitle(GXPosterControl& poster, bool wordWrap) {
    // The text is copied out before the title is replaced, and a missing title becomes an empty
    // one. The new attributes take the place of those setTitles left.
    const std::string text = poster.title() ? poster.title()->string() : std::string();
    poster.setTitle(pf::make<pf::AttributedString>(
        text, GXThemeInfo::sharedTheme()->normalPosterTitleTextAttributesWithWordWrap(wordWrap)));
}

// The shapes that share makeOrRefresh. Showcase and user posters have makers of their own and no
// kind.
enum class Kind { Movie, Square, SixteenByNine, FourByThree, Golden };

// Width over height: 1.78 for 16 by 9, 1.33 for 4 by 3, 0.67 for the 2 by 3 movie poster. It
// matters only for posters that crop and fill.
float cropAspect(Kind kind) {
    switch (kind) {
    case Kind::Movie: return 0.67f;
    case Kind::Square: return 1.0f;
    case Kind::SixteenByNine: return 1.78f;
    case Kind::FourByThree: return 1.33f;
    case Kind::Golden: return 1.6f;
    }
    return 1.0f;
}

// Only movie and square posters have a separate featured picture; the other shapes use one
// placeholder for all their cases.
pf::Ref<KRXImage> placeholder(Kind kind, const PosterData& data) {
    auto theme = GXThemeInfo::sharedTheme();
    switch (kind) {
    case Kind::Movie:
        return data.featured ? theme->storeRentalFeaturedPlaceholderImage() : theme->storeRentalPlaceholderImage();
    case Kind::Square:
        return data.featured ? theme->tvShowFeaturedPlaceholderImage() : theme->tvShowPlaceholderImage();
    case Kind::SixteenByNine: return theme->videoClipPlaceholderImage();
    case Kind::FourByThree: return theme->fourByThreePlaceholderImage();
    case Kind::Golden: return theme->goldenPlaceholderImage();
    }
    return nullptr;
}

// In each kind the first matching case wins, so the order of the tests is the order of precedence.
// It must follow setupPoster, whose title offset it replaces or builds on.
void kindGeometry(Kind kind, GXPosterControl& poster, const PosterData& data) {
    switch (kind) {
    case Kind::Movie:
        // The template outranks the poster's own flags: even a featured poster gets these values
        // in an action collection.
        if (KRXFeedInTemplate({"action-collection"}))
            geometry(poster, 0.04, 0.15, 0);
        else if (data.featured)
            geometry(poster, std::nullopt, 0, std::nullopt);
        else if (data.topShelf)
            geometry(poster, std::nullopt, 0.1, 0.073);
        else if (data.related && data.hasSubtitle()) {
            // The title is kept from wrapping here, while the plain poster with a subtitle below
            // lets it wrap.
            resetTitle(poster, false);
            // Builds on the related offset from setupPoster: 0.0205 + 0.055 gives 0.0755. Because
            // setupPoster resets the offset first, repeated refreshes do not add up.
            geometry(poster, poster.titleVerticalOffset() + 0.055, 0.16, 0.07);
        } else if (data.related)
            geometry(poster, std::nullopt, 0.175, std::nullopt);
        else if (data.hasSubtitle()) {
            // The deeper title offset, 0.174 against 0.129 without a subtitle, goes with the
            // taller 378-unit row that movieHeight reserves.
            resetTitle(poster, true);
            geometry(poster, 0.174, 0.146, 0.151);
        } else
            geometry(poster, 0.129, 0.159, 0.093);
        break;
    case Kind::Square:
        // A featured square poster loses its reflection and keeps the title offset from
        // setupPoster.
        if (data.featured)
            geometry(poster, std::nullopt, 0, std::nullopt);
        else if (data.topShelf)
            geometry(poster, 0.04, 0.1, 0.073);
        else if (data.related)
            geometry(poster, 0.05, 0.23, std::nullopt);
        else if (KRXFeedInTemplate({"list-scroller-split", "listScrollerSplit"}))
            geometry(poster, 0.173, 0.184, 0.081);
        else
            geometry(poster, 0.184, 0.23, 0.093);
        break;
    case Kind::SixteenByNine:
        // The top shelf is tested before related, so a poster that is both gets the smaller
        // reflection, 0.1 and not 0.31.
        if (data.topShelf)
            geometry(poster, 0.1, 0.1, 0.073);
        else if (data.related)
            geometry(poster, 0.1, 0.31, std::nullopt);
        else
            geometry(poster, 0.206, 0.273, 0.117);
        break;
    case Kind::FourByThree:
        // There is no top-shelf case for this shape: such a poster takes the plain values unless
        // it is also related.
        if (data.related)
            geometry(poster, 0.05, 0.17, std::nullopt);
        else
            geometry(poster, 0.194, 0.251, 0.105);
        break;
    case Kind::Golden:
        // Outside a shelf list a golden poster keeps what setupPoster gave it.
        if (!KRXFeedInTemplate({"shelf-list", "shelfList"})) break;
        // The title is dressed like the text of a menu row, replacing the attributes from
        // setTitles.
        if (data.hasTitle())
            poster.setTitle(pf::make<pf::AttributedString>(*data.title, GXThemeInfo::sharedTheme()->menuItemTextAttributes()));
        if (data.hasSubtitle()) {
            // These entries switch the shadow off and set the size to 19; the subtitle's remaining
            // attributes are read back from the poster and kept.
            pf::Value extra = pf::Value::dictionary({{GXShadowOffsetKey, pf::Value::dictionary({{"width", 0.0}, {"height", 0.0}})},
                                                     {GXShadowBlurAmountKey, 0.0},
                                                     {GXFontPointSizeKey, 19.0}});
            poster.setSubtitle(pf::make<pf::AttributedString>(
                *data.subtitle, dictionaryByReplacingEntriesFromDictionary(attributesOf(poster.subtitle()), extra)));
            poster.setSubtitleVerticalOffset(0.0048);
        }
        if (data.hasTitle()) {
            // A subtitle moves the title offset from 0.16 to 0.213. A poster without a title keeps
            // its offset and reflection.
            poster.setTitleVerticalOffset(data.hasSubtitle() ? 0.213 : 0.16);
            poster.setReflectionAmount(0.15);
        }
        // Overrides the page's own choice, which setupPoster has already applied.
        poster.setAlwaysShowTitles(true);
        break;
    }
}

// The style the kind makes, and so the one a refresh must find.
int32_t styleFor(const PosterData& data) { return data.related || data.topShelf ? 1 : 2; }

// A null control asks for a new poster, a given one for a refresh. Unusable data returns what was
// passed in: null when making, the unchanged control when refreshing.
pf::Ref<GXControl> makeOrRefresh(Kind kind, GXControl* existing, const std::optional<PosterData>& data) {
    if (!data) return pf::Ref<GXControl>(existing);
    pf::Ref<GXPosterControl> poster(dynamic_cast<GXPosterControl*>(existing));
    // A control that is no poster is returned as it is; without this test it would be taken for a
    // request to make a new one.
    if (existing && !poster) return pf::Ref<GXControl>(existing);
    // Has to be noted before a poster is made, since the pointer is set in both cases afterwards.
    const bool update = bool(poster);
    if (!poster) {
        switch (kind) {
        case Kind::Movie:
            // A movie poster has two lines only if there is a subtitle to show, whatever its
            // flags.
            poster = makeButton(*data, data->hasSubtitle());
            // The break mode is for the plain poster alone, the one that is not in an action
            // collection, featured, on the top shelf or related. These are the cases kindGeometry
            // tests first, so keep the two in step.
            if (!data->topShelf && !data->related && !data->featured && !KRXFeedInTemplate({"action-collection"}))
                poster->setTitleBreakMode(1);
            break;
        case Kind::Square:
        case Kind::SixteenByNine:
        case Kind::FourByThree:
            // For these shapes the flags decide, not the texts: a plain poster is made with two
            // lines even when it has no subtitle.
            poster = makeButton(*data, styleFor(*data) == 2);
            if (styleFor(*data) == 2) poster->setTitleBreakMode(1);
            break;
        case Kind::Golden:
            // A subtitle is needed for two lines. An element must have a title as well, while a
            // dictionary with just a subtitle gets two lines too.
            poster = makeButton(*data, (data->hasTitle() || !data->element) && data->hasSubtitle());
            break;
        }
    } else if (kind != Kind::Movie && kind != Kind::Golden && poster->posterStyle() != styleFor(*data)) {
        _KRXLog(3, kKRXFeedParserLog, "Changing the poster style during an update is not supported update data:%@",
                data->object.description());
    }
    // Common values first, the kind's geometry after them; the other way round, setupPoster would
    // overwrite the kind's title offset.
    setupPoster(*poster, *data);
    // Asks the poster and not the data, so one that was already cropping before a refresh gets its
    // ratio again.
    if (poster->cropAndFill()) poster->setCropAspectRatio(cropAspect(kind));
    kindGeometry(kind, *poster, *data);

    pf::Ref<KRXImage> defaultImage = data->defaultImageSpec.isNull() ? nullptr : imageForImageSpec(data->defaultImageSpec, true);
    // The placeholder covers both a page that names no default image and one whose image could not
    // be loaded.
    poster->setDefaultImage(defaultImage ? defaultImage : placeholder(kind, *data));
    // The uber pictures are passed on even when null, so a refresh drops those the new data no
    // longer names.
    poster->setUberImageProxy(data->uberImage ? pf::IRef<GXImageProxy>(data->uberImage) : nullptr);
    poster->setUberTitleImageProxy(data->uberTitleImage ? pf::IRef<GXImageProxy>(data->uberTitleImage) : nullptr);
    poster->setUberDecoratorImageProxy(data->uberDecoratorImage ? pf::IRef<GXImageProxy>(data->uberDecoratorImage)
                                                                : nullptr);
    poster->setHideUberTitle(data->hideUberTitle);
    poster->setHideUberSubtitle(data->hideUberSubtitle);
    // Movie posters off the top shelf lose the gradient whatever the page says about reflections;
    // their reflection amount still comes from kindGeometry.
    if (kind == Kind::Movie && !data->topShelf) poster->setReflectionGradientFactor(0);
    if (data->adorned) {
        // Undoes the cache setupPoster may have switched on, so the order matters. An adorned
        // poster is also marked as not opaque.
        poster->setEnableDecoratedImageCache(false);
        poster->setPosterIsOpaque(false);
    }
    // A golden poster finishes as a new one, so a refresh from a dictionary gets a monitor of its
    // own that starts from the new title, and the old monitor goes with its old title.
    finalizePoster(*poster, *data, update && kind != Kind::Golden);
    return poster;
}

// Showcase and super-showcase posters: one-line buttons with the showcase's reflection and border.
pf::Ref<GXControl> configureCommonShowcasePoster(GXControl* existing, const std::optional<PosterData>& data,
                                                 bool superShowcase) {
    if (!data) return pf::Ref<GXControl>(existing);
    pf::Ref<GXPosterControl> poster(dynamic_cast<GXPosterControl*>(existing));
    if (existing && !poster) return pf::Ref<GXControl>(existing);
    const bool update = bool(poster);
    // Only a refresh from an element sets the label here, and an element without one clears the
    // old label to an empty text.
    if (update && data->element) poster->setAccessibilityLabel(data->element->accessibilityLabel().value_or(""));
    if (!poster) {
        if (superShowcase) {
            // The adorned control is built directly and not through makeButton, so its style and
            // artwork are set by hand. It is also the type setupPoster looks for before adding an
            // adornment.
            poster = pf::make<GXAdornedPosterControl>();
            poster->setPosterStyle(1);
            // setupPoster then finds the same URL in place and does not set the artwork a second
            // time.
            poster->setImageProxy(data->artwork ? pf::IRef<GXImageProxy>(data->artwork) : nullptr);
            poster->setDrawsFakeAntialiasTopLine(true);
        } else {
            poster = makeButton(*data, false);
        }
    }
    setupPoster(*poster, *data, superShowcase);
    // A super-showcase poster has no reflection; the ordinary showcase poster has 0.175.
    poster->setReflectionAmount(superShowcase ? 0 : 0.175);
    poster->setAcceptsFocus(true);
    // Comes after setupPoster on purpose: showcase posters have a border of 1 even where the page
    // switches the outline off.
    poster->setPosterBorderWidth(1.0f);
    poster->setDrawsFakeAntialiasTopLine(true);
    // Unconditional, so showcase posters on the top shelf or featured ones use the cache too,
    // which setupPoster alone would not give them.
    poster->setEnableDecoratedImageCache(true);
    // There is no theme placeholder for showcase posters: without a default image from the page
    // the poster keeps what it has.
    if (!data->defaultImageSpec.isNull()) poster->setDefaultImage(imageForImageSpec(data->defaultImageSpec, true));
    // Last, so that an element which refuses the focus overrides the switch a few lines up.
    finalizePoster(*poster, *data, update);
    return poster;
}

// The cloud account's user: a round two-line poster.
pf::Ref<GXControl> userPoster(GXControl* existing, const std::optional<PosterData>& data) {
    if (!data) return pf::Ref<GXControl>(existing);
    pf::Ref<GXPosterControl> poster(dynamic_cast<GXPosterControl*>(existing));
    if (existing && !poster) return pf::Ref<GXControl>(existing);
    const bool update = bool(poster);
    if (update && data->element) poster->setAccessibilityLabel(data->element->accessibilityLabel().value_or(""));
    // Always made with two lines, whether or not the data has a subtitle.
    if (!poster) poster = makeButton(*data, true);
    setupPoster(*poster, *data);
    poster->setReflectionAmount(0.2);
    poster->setReflectionBaseline(0.081);
    poster->setAcceptsFocus(true);
    // The round poster has no border, whatever the page's outline says, and its cursor is round to
    // match. These settings must follow setupPoster, which sets the width from the outline.
    poster->setPosterBorderWidth(0);
    poster->setDrawsFakeAntialiasTopLine(false);
    poster->setEnableDecoratedImageCache(true);
    poster->setUsesRoundCursor(true);
    pf::Ref<KRXImage> own = data->defaultImageSpec.isNull() ? nullptr : imageForImageSpec(data->defaultImageSpec, true);
    // The theme's user picture covers a missing default image as well as one that could not be
    // loaded.
    poster->setDefaultImage(own ? own : GXThemeInfo::sharedTheme()->parvelUserPlaceholderImage());
    finalizePoster(*poster, *data, update);
    return poster;
}

}  // namespace

// The makers pass null for the existing control and so always ask for a new poster; data that
// describes no poster gives a null control.
pf::Ref<GXControl> F::_showcasePoster(KRXFeedElement& element) {
    return configureCommonShowcasePoster(nullptr, posterData(element), false);
}
pf::Ref<GXControl> F::_showcasePoster(const pf::Value& dictionary) {
    return configureCommonShowcasePoster(nullptr, posterData(dictionary), false);
}
// The updaters hand in the control and get the same one back, refreshed if it is a poster and the
// data fits, and untouched otherwise.
pf::Ref<GXControl> F::_showcasePosterUpdate(GXControl& control, KRXFeedElement& element) {
    return configureCommonShowcasePoster(&control, posterData(element), false);
}
pf::Ref<GXControl> F::_showcasePosterUpdate(GXControl& control, const pf::Value& dictionary) {
    return configureCommonShowcasePoster(&control, posterData(dictionary), false);
}
pf::Ref<GXControl> F::_superShowcasePoster(KRXFeedElement& element) {
    return configureCommonShowcasePoster(nullptr, posterData(element), true);
}
pf::Ref<GXControl> F::_superShowcasePoster(const pf::Value& dictionary) {
    return configureCommonShowcasePoster(nullptr, posterData(dictionary), true);
}
// A refresh adds an adornment only if the control was made by the super-showcase maker, since no
// other maker here creates an adorned control.
pf::Ref<GXControl> F::_superShowcasePosterUpdate(GXControl& control, KRXFeedElement& element) {
    return configureCommonShowcasePoster(&control, posterData(element), true);
}
pf::Ref<GXControl> F::_superShowcasePosterUpdate(GXControl& control, const pf::Value& dictionary) {
    return configureCommonShowcasePoster(&control, posterData(dictionary), true);
}
pf::Ref<GXControl> F::_ParvelUserPoster(KRXFeedElement& element) { return userPoster(nullptr, posterData(element)); }
pf::Ref<GXControl> F::_ParvelUserPoster(const pf::Value& dictionary) { return userPoster(nullptr, posterData(dictionary)); }
pf::Ref<GXControl> F::_ParvelUserPosterUpdate(GXControl& control, KRXFeedElement& element) {
    return userPoster(&control, posterData(element));
}
pf::Ref<GXControl> F::_ParvelUserPosterUpdate(GXControl& control, const pf::Value& dictionary) {
    return userPoster(&control, posterData(dictionary));
}

// From here on the makers and updaters differ only in the kind they pass; the element and
// dictionary forms meet in PosterData before any poster is touched.
pf::Ref<GXControl> F::_moviePoster(KRXFeedElement& element) { return makeOrRefresh(Kind::Movie, nullptr, posterData(element)); }
pf::Ref<GXControl> F::_moviePoster(const pf::Value& dictionary) {
    return makeOrRefresh(Kind::Movie, nullptr, posterData(dictionary));
}
pf::Ref<GXControl> F::_moviePosterUpdate(GXControl& control, KRXFeedElement& element) {
    return makeOrRefresh(Kind::Movie, &control, posterData(element));
}
pf::Ref<GXControl> F::_moviePosterUpdate(GXControl& control, const pf::Value& dictionary) {
    return makeOrRefresh(Kind::Movie, &control, posterData(dictionary));
}
pf::Ref<GXControl> F::_squarePoster(KRXFeedElement& element) {
    return makeOrRefresh(Kind::Square, nullptr, posterData(element));
}
pf::Ref<GXControl> F::_squarePoster(const pf::Value& dictionary) {
    return makeOrRefresh(Kind::Square, nullptr, posterData(dictionary));
}
// The related and top-shelf flags should match those the poster was made with, as its style is
// fixed then and a refresh does not change it. The same holds for the 16 by 9 and 4 by 3 updaters.
pf::Ref<GXControl> F::_squarePosterUpdate(GXControl& control, KRXFeedElement& element) {
    return makeOrRefresh(Kind::Square, &control, posterData(element));
}
pf::Ref<GXControl> F::_squarePosterUpdate(GXControl& control, const pf::Value& dictionary) {
    return makeOrRefresh(Kind::Square, &control, posterData(dictionary));
}
pf::Ref<GXControl> F::_16By9Poster(KRXFeedElement& element) {
    return makeOrRefresh(Kind::SixteenByNine, nullptr, posterData(element));
}
pf::Ref<GXControl> F::_16By9Poster(const pf::Value& dictionary) {
    return makeOrRefresh(Kind::SixteenByNine, nullptr, posterData(dictionary));
}
pf::Ref<GXControl> F::_16By9PosterUpdate(GXControl& control, KRXFeedElement& element) {
    return makeOrRefresh(Kind::SixteenByNine, &control, posterData(element));
}
pf::Ref<GXControl> F::_16By9PosterUpdate(GXControl& control, const pf::Value& dictionary) {
    return makeOrRefresh(Kind::SixteenByNine, &control, posterData(dictionary));
}
pf::Ref<GXControl> F::_4By3Poster(KRXFeedElement& element) {
    return makeOrRefresh(Kind::FourByThree, nullptr, posterData(element));
}
pf::Ref<GXControl> F::_4By3Poster(const pf::Value& dictionary) {
    return makeOrRefresh(Kind::FourByThree, nullptr, posterData(dictionary));
}
pf::Ref<GXControl> F::_4By3PosterUpdate(GXControl& control, KRXFeedElement& element) {
    return makeOrRefresh(Kind::FourByThree, &control, posterData(element));
}
pf::Ref<GXControl> F::_4By3PosterUpdate(GXControl& control, const pf::Value& dictionary) {
    return makeOrRefresh(Kind::FourByThree, &control, posterData(dictionary));
}
pf::Ref<GXControl> F::_goldenRatioPoster(KRXFeedElement& element) {
    return makeOrRefresh(Kind::Golden, nullptr, posterData(element));
}
pf::Ref<GXControl> F::_goldenRatioPoster(const pf::Value& dictionary) {
    return makeOrRefresh(Kind::Golden, nullptr, posterData(dictionary));
}
// Unlike the other updaters, this one finishes without posting the item-updated notification,
// because golden posters are finalized as new ones.
pf::Ref<GXControl> F::_goldenRatioPosterUpdate(GXControl& control, KRXFeedElement& element) {
    return makeOrRefresh(Kind::Golden, &control, posterData(element));
}
pf::Ref<GXControl> F::_goldenRatioPosterUpdate(GXControl& control, const pf::Value& dictionary) {
    return makeOrRefresh(Kind::Golden, &control, posterData(dictionary));
}
